// Windows of other processes: a real second program (corv_window_peer) on the same device.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/device.h"
#include "base/socket_address.h"
#include "base/unicode.h"
#include "platform/window/window_fixture.h"
#include "window/message_loop.h"
#include "window/window_protocol.h"
#include "window/window_registry.h"
#include "window/window_system.h"

// posix_spawn passes this on, so the peer gets the environment as it stands at that moment. The
// long path test depends on it: it changes CORV_DEVICE before it calls start_peer.
extern char** environ;

namespace corv::testing {
namespace {

// The peer is a separate program that acts on these numbers, so both sides must agree on them.
// PeerAdd, for one, is answered with wparam + lparam.
constexpr UINT PeerAdd = WM_APP + 1;
constexpr UINT PeerDie = WM_APP + 2;
constexpr UINT PeerPosted = WM_APP + 3;
constexpr UINT PeerAskBack = WM_APP + 4;
constexpr UINT PeerSentBack = WM_APP + 5;
constexpr UINT PeerPostedBack = WM_APP + 6;
constexpr int PeerDieExitCode = 3;

// A positive peer_ stands for a child that has not been waited for. wait_for_peer sets it back to
// 0 once it has collected the child, since the system may then give the id to another process and
// the destructor must not kill that one.
class CrossProcessTest : public WindowTest {
 protected:
  ~CrossProcessTest() override {
    if (peer_ > 0) {
      ::kill(peer_, SIGKILL);
      ::waitpid(peer_, nullptr, 0);
    }
  }

  // Starts the peer and waits until its window can be found.
  HWND start_peer(const char* mode = nullptr) {
    record_ = device_.folder() / "peer.record";
    // argv wants writable char pointers, so program, record and mode_text are local strings that
    // must outlive the posix_spawn call. Without a mode the peer gets one argument, the path of
    // its record.
    std::string program = CORV_WINDOW_PEER;
    std::string record = record_.string();
    std::vector<char*> argv = {program.data(), record.data()};
    std::string mode_text = mode != nullptr ? mode : "";
    if (mode != nullptr) argv.push_back(mode_text.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&peer_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return nullptr;
    }
    HWND found = nullptr;
    pump_until([&] { return (found = FindWindowW(u"PeerClass", u"PeerTitle")) != nullptr; });
    return found;
  }

  // Waits for the peer to end and returns its exit code (-1 if it had to be killed).
  int wait_for_peer(double seconds = 10) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // With WNOHANG, waitpid gives 0 while the child runs. Pumping between looks keeps this
    // program's own windows answering, which a blocking wait would not do.
    while (::waitpid(peer_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(peer_, SIGKILL);
        ::waitpid(peer_, &status, 0);
        peer_ = 0;
        return -1;
      }
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    peer_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Reads the file afresh at each call, so a test can poll it while the peer is still running. A
  // file that does not exist yet gives an empty list.
  std::vector<std::string> peer_record() const {
    std::ifstream in(record_);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // Builds a line as the peer writes it, in decimal. WM_APP is 0x8000, so posted(PeerPosted, 1,
  // -1) gives "32771 1 -1"; the minus sign survives because LPARAM is signed.
  static std::string posted(UINT message, WPARAM wparam, LPARAM lparam) {
    return std::to_string(message) + " " + std::to_string(wparam) + " " + std::to_string(lparam);
  }

  pid_t peer_ = 0;
  std::filesystem::path record_;
};

TEST_F(CrossProcessTest, FindsTheWindowOfAnotherProcessByClassAndTitle) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(window::handle_process(peer), peer_);
  // The low bit of the handle is clear, which leaves it free as the flag that
  // SetForegroundWindowReachesAnotherProcess sets with | 1.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(peer) & 1, 0u);
  EXPECT_TRUE(IsWindow(peer));
  struct Lookup {
    const WCHAR* class_name;
    const WCHAR* title;
    bool found;
  };
  // The class name matches whatever its case, the title must match in its exact case, and a null
  // stands for any.
  const Lookup lookups[] = {{u"peerclass", u"PeerTitle", true},
                            {nullptr, u"PeerTitle", true},
                            {u"PeerClass", u"peertitle", false},
                            {u"PeerClass", u"Other", false},
                            {u"OtherClass", nullptr, false}};
  for (const Lookup& lookup : lookups) {
    HWND found = FindWindowW(lookup.class_name, lookup.title);
    EXPECT_EQ(found != nullptr, lookup.found)
        << (lookup.class_name ? to_utf8(lookup.class_name) : "(any)") << " / "
        << (lookup.title ? to_utf8(lookup.title) : "(any)");
  }
  EXPECT_EQ(FindWindowW(u"PeerClass", u"PeerTitle"), peer);
}

TEST_F(CrossProcessTest, PostedMessagesArriveInOrderAndSendReturnsTheResult) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  for (WPARAM number = 1; number <= 3; ++number) {
    ASSERT_TRUE(PostMessageW(peer, PeerPosted, number, -static_cast<LPARAM>(number)));
  }
  EXPECT_EQ(SendMessageW(peer, PeerAdd, 40, 2), 42);
  EXPECT_EQ(SendMessageW(peer, PeerAdd, 1, -1), 0);
  ASSERT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
  EXPECT_EQ(wait_for_peer(), 0);
  EXPECT_EQ(peer_record(),
            (std::vector<std::string>{posted(PeerPosted, 1, -1), posted(PeerPosted, 2, -2),
                                      posted(PeerPosted, 3, -3), posted(WM_CLOSE, 0, 0), "quit"}));
  // An ended process leaves nothing to find.
  EXPECT_EQ(FindWindowW(u"PeerClass", nullptr), nullptr);
  EXPECT_FALSE(PostMessageW(peer, PeerPosted, 0, 0));
}

TEST_F(CrossProcessTest, APostFromAProcessThatEndsAtOnceStillArrives) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  // As a second start of a program does: find, bring forward, post, end.
  pid_t passing = ::fork();
  if (passing == 0) {
    HWND found = FindWindowW(u"PeerClass", u"PeerTitle");
    bool done =
        found != nullptr && SetForegroundWindow(found) && PostMessageW(found, PeerPosted, 7, 8);
    // _exit skips destructors and exit handlers. Without it the child would go on running the
    // test, and its ~CrossProcessTest would kill the peer through its own copy of peer_.
    _exit(done ? 0 : 1);
  }
  ASSERT_GT(passing, 0);
  int status = -1;
  ASSERT_EQ(::waitpid(passing, &status, 0), passing);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Our own connection is another road: let the passing post land before we close.
  EXPECT_TRUE(pump_until([&] { return !peer_record().empty(); }));
  ASSERT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
  EXPECT_EQ(wait_for_peer(), 0);
  EXPECT_EQ(peer_record(),
            (std::vector<std::string>{posted(PeerPosted, 7, 8), posted(WM_CLOSE, 0, 0), "quit"}));
}

TEST_F(CrossProcessTest, WhileSendingItServesSentMessagesButNotPostedOnes) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  HWND asker = make_window(u"Asker");
  // The answer our window gives to the peer's nested send. The 101 expected from the outer send is
  // one more, so the peer must have had this 100 before it answered.
  answers[PeerSentBack] = 100;
  seen.clear();
  // The peer posts to us, then sends to us, while we wait for its answer.
  EXPECT_EQ(SendMessageW(peer, PeerAskBack, reinterpret_cast<WPARAM>(asker), 0), 101);
  // The posted message came first yet is missing here: while SendMessageW waits, it runs what is
  // sent to us and leaves posts in the queue until the pump below.
  expect_sequence({{asker, PeerSentBack, 20u}});
  pump();
  expect_sequence({{asker, PeerPostedBack}});
  EXPECT_EQ(seen.size(), 0u);
}

TEST_F(CrossProcessTest, SendToAProcessThatDiesReturnsZero) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  // No answer will come, so the wait has to end with the peer's connection and not hang.
  EXPECT_EQ(SendMessageW(peer, PeerDie, 0, 0), 0);
  EXPECT_EQ(wait_for_peer(), PeerDieExitCode);
  EXPECT_EQ(SendMessageW(peer, PeerAdd, 1, 2), 0);
  EXPECT_FALSE(PostMessageW(peer, PeerPosted, 0, 0));
  EXPECT_FALSE(IsWindow(peer));
  // Its stale entry is cleaned away by the next look.
  EXPECT_EQ(FindWindowW(u"PeerClass", nullptr), nullptr);
  EXPECT_FALSE(std::filesystem::exists(
      window::windows_folder() / (std::to_string(window::handle_process(peer)) + ".windows")));
}

TEST_F(CrossProcessTest, MessagesCarryingPointersDoNotCross) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  // A text pointer of this process would be garbage there: the peer must refuse it.
  EXPECT_EQ(SendMessageW(peer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Hijacked")), 0);
  // 0x1234 stands where the buffer to fill would be. If the peer took this message it would write
  // up to 100 characters to an address that means nothing there, hence the check below that it
  // still answers.
  EXPECT_EQ(SendMessageW(peer, WM_GETTEXT, 100, 0x1234), 0);
  EXPECT_EQ(SendMessageW(peer, PeerAdd, 2, 3), 5) << "the peer must still be alive";
  EXPECT_EQ(FindWindowW(u"PeerClass", u"PeerTitle"), peer);
}

TEST_F(CrossProcessTest, SetForegroundWindowReachesAnotherProcess) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  // The peer makes its dialog just after the window start_peer waited for.
  HWND dialog = nullptr;
  ASSERT_TRUE(pump_until([&] {
    dialog = FindWindowW(u"PeerClass", u"PeerDialog");
    return dialog != nullptr;
  }));
  HWND mine = make_window(u"Mine", WS_VISIBLE);
  EXPECT_EQ(GetForegroundWindow(), mine);

  ASSERT_TRUE(SetForegroundWindow(peer));
  EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == peer; }));
  ASSERT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(peer) | 1)));
  EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == dialog; }))
      << "the low bit brings the peer's dialog to the front";
}

// Opens every folder on the way to the socket to other users, as a careless setup might;
// the user id check is then all that keeps a stranger out.
void open_path_to_socket(const std::filesystem::path& device) {
  // Passing through a folder takes just its search bit, which 0711 gives to others. Connecting to
  // a Unix socket on Linux also takes write permission on the socket file, hence 0666 below.
  for (const std::filesystem::path& folder : {device, device / "run", device / "run" / "windows"}) {
    ::chmod(folder.c_str(), 0711);
  }
  ::chmod((window::windows_folder() / std::to_string(::getpid())).c_str(), 0666);
}

TEST_F(CrossProcessTest, AConnectionFromAnotherUserIsRefused) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to connect from a child that becomes user 65534 (nobody)";
  }
  HWND window = make_window(u"Guarded");
  ASSERT_NE(window, nullptr);
  open_path_to_socket(device_.folder());
  // The address is worked out before the fork because building paths and strings may allocate
  // memory, which is not async-signal-safe in the child.
  sockaddr_un address{};
  socklen_t address_length =
      socket_address_for(window::windows_folder() / std::to_string(::getpid()), address);
  seen.clear();

  pid_t stranger = ::fork();
  // The child drops its group before its user, as setgid needs the privilege that setuid gives
  // away. Its exit code tells the parent which step failed.
  if (stranger == 0) {
    // Only async-signal-safe calls from here on: this is a fork of a test program.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(10);
    int connection = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), address_length) != 0)
      _exit(11);
    window_protocol::Packet post{window_protocol::PacketKind::Post, WM_APP + 9,
                                 reinterpret_cast<uintptr_t>(window), 1, 2};
    window_protocol::Packet send = post;
    send.kind = window_protocol::PacketKind::Send;
    // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would end the
    // child without its exit code. The result of the second send does not matter, since the
    // listener may have closed already.
    if (::send(connection, &post, sizeof post, MSG_NOSIGNAL) != sizeof post) _exit(12);
    (void)::send(connection, &send, sizeof send, MSG_NOSIGNAL);
    // The listener closes the connection without an answer.
    window_protocol::Packet reply{};
    // recv gives 0 for an orderly close and -1 for a reset; both count as refused. Received bytes
    // make it 13.
    _exit(::recv(connection, &reply, sizeof reply, 0) > 0 ? 13 : 0);
  }
  ASSERT_GT(stranger, 0);
  int status = -1;
  // The child waits for this very process to handle its connection, so the parent has to keep
  // pumping. A blocking waitpid here could leave the two waiting for each other.
  EXPECT_TRUE(pump_until([&] { return ::waitpid(stranger, &status, WNOHANG) == stranger; }));
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "10: no setuid, 11: no connection, 12: no send, "
                                       "13: an answer came";
  EXPECT_TRUE(pump_until([&] { return !log_lines("window.peer.refused").empty(); }));
  pump();
  for (const SeenMessage& message : seen) {
    EXPECT_NE(message.message, WM_APP + 9) << "a stranger's message was delivered";
  }
  EXPECT_NE(log_lines("window.peer.refused").front().find("\"peer_uid\":65534"), std::string::npos);
}

// /proc/<pid>/status: how often the process gave up the processor of its own accord, which
// is how often it woke from its wait.
long voluntary_switches(pid_t process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // Matching at position 0 passes over nonvoluntary_ctxt_switches, which contains the same
    // words. With a count of 42, the part after the colon is a tab and "42", and stol skips the
    // tab.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return -1;
}

TEST_F(CrossProcessTest, APeerThatNeverReadsItsAnswersIsDroppedAndTheProgramGoesOn) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  sockaddr_un address{};
  socklen_t length = socket_address_for(
      window::windows_folder() / std::to_string(window::handle_process(peer)), address);
  // The socket is used directly, since SendMessageW would read the answers. It is non-blocking, so
  // a full queue shows as EAGAIN and the loop can watch its deadline.
  int flooder = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(flooder, reinterpret_cast<sockaddr*>(&address), length), 0);
  window_protocol::Packet request{window_protocol::PacketKind::Send, PeerAdd,
                                  reinterpret_cast<uintptr_t>(peer), 1, 2};
  // More requests than the connection holds answers for; none is read. The peer drops
  // the connection once it cannot answer, which ends the sending early.
  int sent = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sent < 20000 && std::chrono::steady_clock::now() < until) {
    if (::send(flooder, &request, sizeof request, MSG_NOSIGNAL) == sizeof request) {
      ++sent;
    } else if (errno == EAGAIN) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      break;  // dropped already
    }
  }
  EXPECT_GT(sent, 100);

  EXPECT_EQ(SendMessageW(peer, PeerAdd, 40, 2), 42) << "the peer still answers others";
  // The flooder's connection ends once what was sent to it is read.
  bool closed = false;
  until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!closed && std::chrono::steady_clock::now() < until) {
    window_protocol::Packet answer{};
    // Answers queued before the drop come out first, so a positive result just goes round again.
    // The end shows as 0 or as an error other than EAGAIN.
    ssize_t got = ::recv(flooder, &answer, sizeof answer, 0);
    if (got == 0 || (got < 0 && errno != EAGAIN)) closed = true;
    if (got < 0 && errno == EAGAIN) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(flooder);
  EXPECT_TRUE(closed);
}

TEST_F(CrossProcessTest, APeerFloodingPostsIsHeldToItsQuotaAndOthersStillGetThrough) {
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  HWND asker = make_window(u"Asker");
  sockaddr_un address{};
  socklen_t length =
      socket_address_for(window::windows_folder() / std::to_string(::getpid()), address);
  int flooder = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(flooder, reinterpret_cast<sockaddr*>(&address), length), 0);
  window_protocol::Packet post{window_protocol::PacketKind::Post, PeerPosted,
                               reinterpret_cast<uintptr_t>(asker), 1, 2};
  // Posts that nobody takes from the queue: read off the socket, never dispatched.
  auto flood = [&](size_t count) {
    // This thread is both flooder and reader. When the socket is full nobody else empties it, so
    // serve_descriptors has to run here or the loop would never move on. A post counts once the
    // socket has accepted it.
    for (size_t sent = 0; sent < count;) {
      if (::send(flooder, &post, sizeof post, MSG_NOSIGNAL) == sizeof post) {
        ++sent;
      } else if (errno == EAGAIN) {
        window::serve_descriptors(0);
      } else {
        ADD_FAILURE() << "the flooding connection broke: " << std::strerror(errno);
        return;
      }
    }
    window::serve_descriptors(0);
  };
  flood(window::PostedQuotaPerPeer + 5000);
  EXPECT_EQ(window::posted_count(), window::PostedQuotaPerPeer);

  // Another peer's post is still queued beside the full quota.
  ASSERT_TRUE(PostMessageW(peer, PeerAskBack, reinterpret_cast<WPARAM>(asker), 0));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (window::posted_count() == window::PostedQuotaPerPeer &&
         std::chrono::steady_clock::now() < until) {
    window::serve_descriptors(10);
  }
  // Another 1000 from the sender that is already at its quota change nothing; the one above the
  // quota is the peer's PeerPostedBack.
  flood(1000);
  EXPECT_EQ(window::posted_count(), window::PostedQuotaPerPeer + 1);
  ::close(flooder);
  seen.clear();
  pump();
  size_t back = 0;
  for (const SeenMessage& message : seen) back += message.message == PeerPostedBack ? 1 : 0;
  EXPECT_EQ(back, 1u);
  EXPECT_EQ(window::posted_count(), 0u);
}

TEST_F(CrossProcessTest, ADeviceWithALongPathStillConnectsItsPrograms) {
  // A Unix socket address on Linux holds a path of 108 bytes at most, and the folder name of 120
  // letters alone goes beyond that. The path therefore cannot go into the address as it is.
  std::filesystem::path long_device =
      device_.folder() / std::string(120, 'd') / "a device with a long path";
  ASSERT_GT(long_device.string().size(), 150u);
  ::setenv("CORV_DEVICE", long_device.c_str(), 1);
  ensure_device_folder();
  HWND peer = start_peer();
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(SendMessageW(peer, PeerAdd, 40, 2), 42);
  HWND window = make_window(u"Asker");
  ASSERT_NE(window, nullptr);
  PostMessageW(peer, PeerAskBack, reinterpret_cast<WPARAM>(window), 0);
  EXPECT_TRUE(pump_until([] { return !seen.empty(); })) << "the peer reached us back";
}

TEST_F(CrossProcessTest, AnIdleProgramWakesOnlyForItsTimer) {
  HWND peer = start_peer("idle");
  ASSERT_NE(peer, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = voluntary_switches(peer_);
  ASSERT_GE(before, 0);
  size_t ticks_before = peer_record().size();
  constexpr int Seconds = 10;
  std::this_thread::sleep_for(std::chrono::seconds(Seconds));
  long wakes = voluntary_switches(peer_) - before;
  size_t ticks = peer_record().size() - ticks_before;
  // About one wake a second for the 1-second timer; generous bounds either way.
  EXPECT_GE(ticks, static_cast<size_t>(Seconds / 2)) << "the timer must really tick";
  // In 10 seconds at least 5 ticks and fewer than 20 wakes are wanted. A peer with 10 ticks and 11
  // wakes passes; one that polled every 100 ms would wake about 100 times and fail.
  EXPECT_LT(wakes, 2 * Seconds) << wakes << " wakes in " << Seconds << " s";
}

}  // namespace
}  // namespace corv::testing
