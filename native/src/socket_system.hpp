#pragma once

// The socket calls the static server needs beyond Asio, behind one interface; each platform has its
// own implementation file (src/posix/, src/windows/).
// Sockets travel as int: a Windows SOCKET is a kernel handle, and those have 32 significant bits.

#include <cstdint>
#include <vector>

#include "zarvok/native/system_files.hpp"

namespace zarvok {

// Closes a listener that was never adopted (or was given back). Negative handles are ignored.
void closeListener(int listener);

// Keeps a peer that hung up from ending the process (SIGPIPE) while this thread sends to it.
void blockBrokenPipeSignal();

enum class SpanProgress { Sent, SocketFull, Failed };

// Sends some of a file's span to a non-blocking socket, advancing `offset` and `remain`: straight from
// the file where the system can, else through `buffer`.
SpanProgress sendFileSpan(int socket, const FileHandle& file, std::uint64_t& offset, std::uint64_t& remain,
                          std::vector<char>& buffer);

}  // namespace zarvok
