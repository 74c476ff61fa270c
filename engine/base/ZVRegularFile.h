// Reading files that come from outside (downloads, imports, skins, pictures,
// notices' paths) without letting them block or flood the reader. A file is
// opened with O_NONBLOCK and O_NOCTTY, so a FIFO or a terminal never holds
// the open, and is then accepted only when fstat says it is a regular file.
// Reads stop one byte past the cap whatever the file reports as its size, so
// a file that grows while it is read, or a size that lies, cannot take more
// than the cap. Every count is 64-bit. Shared by the engine and the programs
// (it is on the engine's front door).
#pragma once

#include <cstdint>
#include <string>

enum class ZVReadStatus {
  Ok,
  Missing,     // no such file, or a path component is missing
  NotRegular,  // a folder, FIFO, socket or device
  TooLarge,    // more bytes than the cap
  Unreadable,  // any other open or read error (errno is kept)
};

struct ZVFileBytes {
  ZVReadStatus status = ZVReadStatus::Unreadable;
  std::string bytes;  // the whole file when status is Ok, else empty
  int error = 0;      // errno of the failed call, 0 when none
};

// Reads the whole regular file at path (UTF-8 or local bytes), at most
// maxBytes of it; a longer file is TooLarge and nothing is returned.
ZVFileBytes ZVReadRegularFile(const std::string& path, std::uint64_t maxBytes);

// Opens the regular file at path for reading and clears O_NONBLOCK again,
// for callers that stream it (and count what they read against their own
// cap). Returns the descriptor (close-on-exec), or -1 with *status set.
int ZVOpenRegularFile(const std::string& path, ZVReadStatus* status, int* error = nullptr);

// True when path names a regular file (following links), checked without
// opening it.
bool ZVIsRegularFile(const std::string& path);

// Test hook: when set, called with the path of every open that
// ZVOpenRegularFile (and so ZVReadRegularFile and the engine's own file
// reads) makes, on the opening thread. Null, the default, for none.
using ZVOpenObserverForTesting = void (*)(const std::string& path);
void ZVSetOpenObserverForTesting(ZVOpenObserverForTesting observer);

// A short English reason for logs and errors: "no such file", "not a
// regular file", "larger than the limit", or strerror of the error.
std::string ZVReadStatusText(ZVReadStatus status, int error = 0);
