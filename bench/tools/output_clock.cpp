// When each piece of the sound output reached the outside: reads a FIFO that SDL's disk
// driver writes (across every opening of the output), copies what it reads to a file and
// notes, for each read, the host's wall-clock time and how many bytes had come by then.
//   corv-bench-output-clock FIFO DATA-FILE TIMES-FILE
// Ends on SIGTERM or SIGINT, after the last read, and when its parent ends. TIMES-FILE lines:
// "MILLISECONDS BYTES", milliseconds since the epoch with a fraction.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

double now_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FIFO DATA-FILE TIMES-FILE\n", argv[0]);
    return 2;
  }
  std::signal(SIGTERM, stop);
  std::signal(SIGINT, stop);
  // Ends with the benchmark that started it, however that ends.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Read and write, so that the writer's closing and opening again never ends the reading.
  int fifo = open(argv[1], O_RDWR | O_NONBLOCK | O_CLOEXEC);
  std::FILE* data = std::fopen(argv[2], "wb");
  std::FILE* times = std::fopen(argv[3], "w");
  if (fifo < 0 || data == nullptr || times == nullptr) {
    std::perror("output clock");
    return 1;
  }
  static char block[1 << 16];
  long long total = 0;
  while (stopping == 0) {
    pollfd watched{fifo, POLLIN, 0};
    if (poll(&watched, 1, 100) <= 0) continue;
    ssize_t got = 0;
    while ((got = read(fifo, block, sizeof block)) > 0) {
      double at = now_ms();
      std::fwrite(block, 1, static_cast<size_t>(got), data);
      total += got;
      std::fprintf(times, "%.3f %lld\n", at, total);
    }
  }
  std::fclose(data);
  std::fclose(times);
  close(fifo);
  return 0;
}
