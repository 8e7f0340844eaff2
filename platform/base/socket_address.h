// Where a socket of the device listens. A Unix socket's path must fit in 108 bytes, so a
// device folder with a longer path would leave the programs without their sockets: such a
// socket gets an abstract name instead, made from its path, which needs no file and fits
// whatever the path. Both sides check the peer's user id either way.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>

namespace corv {

// Fills address for the socket at path (a file in run/ when that fits, else the abstract
// name of that path) and returns the length to give bind, connect and sendto.
socklen_t socket_address_for(const std::filesystem::path& path, sockaddr_un& address);

}  // namespace corv
