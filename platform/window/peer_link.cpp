#include "window/peer_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "base/device_log.h"
#include "base/socket_address.h"
#include "window/message_loop.h"
#include "window/window_protocol.h"
#include "window/window_registry.h"
#include "window/window_system.h"

namespace corv::window {
namespace fs = std::filesystem;
using window_protocol::Packet;
using window_protocol::PacketKind;

namespace {

constexpr int ListenBacklog = 16;

struct Connection {
  int descriptor = -1;
  uint64_t serial = 0;  // tells a connection from a later one that reuses its descriptor
};

struct PeerLink {
  pid_t process = 0;  // whose descriptors these are (a forked child drops its copies)
  int listener = -1;
  pid_t owner = 0;  // the process that listens (a forked child does not)
  fs::path folder;  // the windows folder it listens in
  uint64_t next_serial = 1;
  std::map<int, uint64_t> incoming;      // accepted connections: descriptor, serial
  std::map<pid_t, Connection> outgoing;  // our connections to other processes
};

// Never destroyed: the exit handler below may run after static destructors.
PeerLink& link() {
  static PeerLink* instance = new PeerLink;
  pid_t self = current_process();
  if (instance->process != self) {
    // A forked child: the descriptors are its parent's connections; its own copies go,
    // without touching the epoll set the two still share.
    if (instance->listener >= 0) ::close(instance->listener);
    for (auto& [descriptor, serial] : instance->incoming) ::close(descriptor);
    for (auto& [process, connection] : instance->outgoing) ::close(connection.descriptor);
    instance->listener = -1;
    instance->incoming.clear();
    instance->outgoing.clear();
    instance->owner = 0;
    instance->process = self;
  }
  return *instance;
}

// A process that ends normally takes its socket and list with it; after a crash the next
// reader finds the lock free and cleans up.
void remove_files_at_exit() {
  PeerLink& state = link();
  if (state.listener < 0 || state.owner != ::getpid()) return;
  ::unlink((state.folder / std::to_string(state.owner)).c_str());
  remove_process_entry();
}

// Only processes of our own user may talk to our windows, and we to theirs.
bool peer_is_our_user(int descriptor, const char* side) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  bool known = ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
  if (known && credentials.uid == ::getuid()) return true;
  LogLine("window.peer.refused")
      .add("side", side)
      .add("peer_pid", known ? int64_t{credentials.pid} : int64_t{-1})
      .add("peer_uid", known ? int64_t{credentials.uid} : int64_t{-1})
      .write();
  return false;
}

// A peer that sends requests and does not read the answers fills its connection; after this
// long without room for one answer it is dropped, so it cannot stop this process.
constexpr int kAnswerWaitMilliseconds = 500;

// wait_ms: how long to wait for room when the connection is full; -1 waits as long as it
// takes.
bool send_packet(int descriptor, const Packet& packet, int wait_ms = -1) {
  for (;;) {
    ssize_t sent = ::send(descriptor, &packet, sizeof packet, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(sizeof packet)) return true;
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{descriptor, POLLOUT, 0};
      int ready = ::poll(&writable, 1, wait_ms);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    return false;
  }
}

void close_incoming(int descriptor) {
  PeerLink& state = link();
  if (state.incoming.erase(descriptor) == 0) return;
  unwatch_descriptor(descriptor);
  ::close(descriptor);
}

DisplayRequestHandler display_request_handler = nullptr;

void reply(int descriptor, uint64_t serial, const Packet& packet, LRESULT result) {
  // The sender may have died while the request ran.
  auto still = link().incoming.find(descriptor);
  if (still == link().incoming.end() || still->second != serial) return;
  Packet answer{PacketKind::Reply, packet.message, packet.window, 0, result};
  if (!send_packet(descriptor, answer, kAnswerWaitMilliseconds)) close_incoming(descriptor);
}

void handle_packet(int descriptor, uint64_t serial, const Packet& packet) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(packet.window));
  bool ours = find_window(window) != nullptr && window_protocol::carries_no_pointer(packet.message);
  auto lparam =
      static_cast<LPARAM>(window_protocol::crossing_lparam(packet.message, packet.lparam));
  // The programs' own messages between processes are the road of an alarm: log them.
  if (ours && packet.message >= WM_APP && packet.message <= 0xBFFF &&
      (packet.kind == PacketKind::Post || packet.kind == PacketKind::Send)) {
    LogLine("window.receive")
        .add("message", static_cast<int64_t>(packet.message))
        .add("wparam", static_cast<int64_t>(packet.wparam))
        .add("kind", packet.kind == PacketKind::Post ? "post" : "send")
        .write();
  }
  switch (packet.kind) {
    case PacketKind::Post:
      // Past the peer's quota the post is dropped, as a full queue refuses it.
      if (ours) {
        (void)enqueue_posted_from(serial, masked(window), packet.message,
                                  static_cast<WPARAM>(packet.wparam), lparam);
      }
      return;
    case PacketKind::Send: {
      LRESULT result = ours ? call_window_procedure(masked(window), packet.message,
                                                    static_cast<WPARAM>(packet.wparam), lparam)
                            : 0;
      // The sender may have died while the procedure ran.
      auto still = link().incoming.find(descriptor);
      if (still == link().incoming.end() || still->second != serial) return;
      Packet reply{PacketKind::Reply, packet.message, packet.window, 0, result};
      if (!send_packet(descriptor, reply, kAnswerWaitMilliseconds)) close_incoming(descriptor);
      return;
    }
    case PacketKind::SetForeground:
      if (!is_foreign(window)) set_foreground_local(masked(window), handle_low_bit(window));
      return;
    case PacketKind::Display:
      reply(descriptor, serial, packet,
            display_request_handler != nullptr
                ? display_request_handler(packet.message, packet.wparam, packet.lparam)
                : 0);
      return;
    case PacketKind::Reply:
      return;  // a Reply never comes this way
  }
}

// Reads every packet waiting on an accepted connection; a Send runs its window procedure,
// which may re-enter the loop and read further packets of the same connection.
void serve_connection(int descriptor) {
  PeerLink& state = link();
  for (;;) {
    auto found = state.incoming.find(descriptor);
    if (found == state.incoming.end()) return;
    uint64_t serial = found->second;
    Packet packet{};
    ssize_t got = ::recv(descriptor, &packet, sizeof packet, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof packet)) {
      close_incoming(descriptor);  // the sender is gone, or spoke nonsense
      return;
    }
    handle_packet(descriptor, serial, packet);
  }
}

void accept_connections() {
  PeerLink& state = link();
  for (;;) {
    int descriptor = ::accept4(state.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!peer_is_our_user(descriptor, "listener")) {
      ::close(descriptor);
      continue;
    }
    state.incoming[descriptor] = state.next_serial++;
    watch_descriptor(descriptor, [descriptor] { serve_connection(descriptor); });
  }
}

void drop_outgoing(pid_t process, uint64_t serial) {
  PeerLink& state = link();
  auto found = state.outgoing.find(process);
  if (found == state.outgoing.end() || found->second.serial != serial) return;
  ::close(found->second.descriptor);
  state.outgoing.erase(found);
}

// Our connection to another process, made on first use.
const Connection* connection_to(pid_t process) {
  PeerLink& state = link();
  if (auto found = state.outgoing.find(process); found != state.outgoing.end()) {
    return &found->second;
  }
  sockaddr_un address{};
  socklen_t length = socket_address_for(windows_folder() / std::to_string(process), address);
  int descriptor = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return nullptr;
  if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      !peer_is_our_user(descriptor, "connector")) {
    ::close(descriptor);
    return nullptr;
  }
  Connection& made = state.outgoing[process];
  made = Connection{descriptor, state.next_serial++};
  return &made;
}

// Sends one packet to a process; a connection that broke since its last use (the process
// ended) is made again once.
std::optional<Connection> deliver(pid_t process, const Packet& packet) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Connection* connection = connection_to(process);
    if (connection == nullptr) return std::nullopt;
    Connection used = *connection;
    if (send_packet(used.descriptor, packet)) return used;
    drop_outgoing(process, used.serial);
  }
  return std::nullopt;
}

}  // namespace

bool ensure_listening() {
  PeerLink& state = link();
  pid_t self = current_process();
  fs::path folder = windows_folder();
  if (state.listener >= 0 && state.owner == self && state.folder == folder) return true;
  // Another device (a test's next one) or a forked child: start afresh.
  stop_listening();
  if (!claim_process_entry()) return false;
  fs::path path = folder / std::to_string(self);
  sockaddr_un address{};
  socklen_t length = socket_address_for(path, address);
  bool named_file = address.sun_path[0] != 0;
  if (named_file) ::unlink(path.c_str());
  int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      (named_file && ::chmod(path.c_str(), 0600) != 0) || ::listen(listener, ListenBacklog) != 0) {
    LogLine("window.socket.failed")
        .add("path", path.string())
        .add("reason", std::strerror(errno))
        .write();
    if (listener >= 0) ::close(listener);
    return false;
  }
  state.listener = listener;
  state.owner = self;
  state.folder = folder;
  watch_descriptor(listener, accept_connections);
  static bool exit_handler_set = false;
  if (!exit_handler_set) {
    std::atexit(remove_files_at_exit);
    exit_handler_set = true;
  }
  return true;
}

void stop_listening() {
  PeerLink& state = link();
  bool ours = state.owner == ::getpid();
  if (state.listener >= 0) {
    if (ours) {
      unwatch_descriptor(state.listener);
      ::unlink((state.folder / std::to_string(state.owner)).c_str());
    }
    ::close(state.listener);
  }
  state.listener = -1;
  for (auto& [descriptor, serial] : state.incoming) {
    if (ours) unwatch_descriptor(descriptor);
    ::close(descriptor);
  }
  state.incoming.clear();
  for (auto& [process, connection] : state.outgoing) ::close(connection.descriptor);
  state.outgoing.clear();
  if (ours) remove_process_entry();
  state.owner = 0;
}

void handle_peer_packet(int descriptor, uint64_t serial, const Packet& packet) {
  handle_packet(descriptor, serial, packet);
}

BOOL post_to_process(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Packet packet{PacketKind::Post, message, handle_value(window), wparam, lparam};
  return deliver(handle_process(window), packet) ? TRUE : FALSE;
}

BOOL set_foreground_in_process(HWND window) {
  Packet packet{PacketKind::SetForeground, 0, reinterpret_cast<uintptr_t>(window), 0, 0};
  return deliver(handle_process(window), packet) ? TRUE : FALSE;
}

namespace {

// Sends a packet that is answered with a Reply and waits for it.
LRESULT exchange(pid_t process, const Packet& packet) {
  std::optional<Connection> connection = deliver(process, packet);
  if (!connection) return 0;
  int loop = loop_descriptor();
  for (;;) {
    // A handler run meanwhile may have found the connection broken and closed it.
    auto current = link().outgoing.find(process);
    if (current == link().outgoing.end() || current->second.serial != connection->serial) {
      return 0;
    }
    pollfd waits[2] = {{connection->descriptor, POLLIN, 0}, {loop, POLLIN, 0}};
    int ready = ::poll(waits, loop >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      drop_outgoing(process, connection->serial);
      return 0;
    }
    if (waits[0].revents != 0) {
      Packet reply{};
      ssize_t got = ::recv(connection->descriptor, &reply, sizeof reply, MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (got != static_cast<ssize_t>(sizeof reply)) {
        drop_outgoing(process, connection->serial);  // the receiver died
        return 0;
      }
      if (reply.kind == PacketKind::Reply) return static_cast<LRESULT>(reply.lparam);
      continue;
    }
    // Messages sent to our own windows are served while we wait; posted ones only queue.
    if (loop >= 0 && waits[1].revents != 0) serve_descriptors(0);
  }
}

}  // namespace

LRESULT send_to_process(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Packet packet{PacketKind::Send, message, handle_value(window), wparam, lparam};
  return exchange(handle_process(window), packet);
}

LRESULT request_display(pid_t process, uint32_t request, uint64_t wparam, int64_t lparam) {
  Packet packet{PacketKind::Display, request, 0, wparam, lparam};
  return exchange(process, packet);
}

void set_display_request_handler(DisplayRequestHandler handler) {
  display_request_handler = handler;
}

}  // namespace corv::window
