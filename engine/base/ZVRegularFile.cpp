/*
 * Opens outside files without blocking on FIFOs or terminals, accepts only what fstat reports as
 * regular, and restores blocking mode for streaming callers. The whole-file reader builds on that
 * opener and enforces a byte cap while reading. Outcomes travel as a ZVReadStatus plus the saved
 * errno, which the text helper turns into a log phrase. A process-wide observer pointer, when set,
 * sees each path just before it is opened.
 */
#include "base/ZVRegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Atomic because tests set it while any thread may be opening files.
std::atomic<ZVOpenObserverForTesting> g_openObserver{nullptr};

ZVReadStatus StatusOfOpenError(int error) {
  // ENOTDIR means a component of the path is a file, so it counts as missing.
  if (error == ENOENT || error == ENOTDIR) return ZVReadStatus::Missing;
  // O_NONBLOCK on a FIFO with no writer succeeds; ENXIO comes from sockets
  // and devices with nothing behind them.
  if (error == ENXIO || error == EISDIR) return ZVReadStatus::NotRegular;
  return ZVReadStatus::Unreadable;
}

}  // namespace

int ZVOpenRegularFile(const std::string& path, ZVReadStatus* status, int* error) {
  // Lets callers pass no error slot while the code below writes through it unconditionally.
  int unused = 0;
  if (!error) error = &unused;
  *error = 0;
  // An embedded NUL would cut the C string short and open a different path.
  if (path.empty() || path.find('\0') != std::string::npos) {
    *status = ZVReadStatus::Missing;
    *error = ENOENT;
    return -1;
  }
  if (ZVOpenObserverForTesting observer = g_openObserver.load()) observer(path);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno;
    *status = StatusOfOpenError(*error);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = errno;
    ::close(fd);
    *status = ZVReadStatus::Unreadable;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    *status = ZVReadStatus::NotRegular;
    return -1;
  }
  // Regular files never block; clear the flag so streaming callers see
  // ordinary reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *status = ZVReadStatus::Ok;
  return fd;
}

ZVFileBytes ZVReadRegularFile(const std::string& path, std::uint64_t maxBytes) {
  ZVFileBytes out;
  const int fd = ZVOpenRegularFile(path, &out.status, &out.error);
  if (fd < 0) return out;

  struct stat st {};
  std::uint64_t hint = 0;
  // A failed fstat or a reported size of zero leaves hint at 0, so only the loop enforces the cap.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) hint = static_cast<std::uint64_t>(st.st_size);
  if (hint > maxBytes) {
    ::close(fd);
    out.status = ZVReadStatus::TooLarge;
    return out;
  }
  // The reported size is only a hint: read until end of file or one byte
  // past the cap, whichever comes first.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(hint));
  char chunk[64 * 1024];
  std::uint64_t total = 0;
  for (;;) {
    // With maxBytes 10 and total 10, room is 1: a one-byte read makes total 11, which is TooLarge,
    // while end of file at 10 is Ok.
    const std::uint64_t room = maxBytes - total + 1;  // one byte past the cap
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, sizeof chunk));
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = errno;
      ::close(fd);
      out.status = ZVReadStatus::Unreadable;
      return out;
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > maxBytes) {
      ::close(fd);
      out.status = ZVReadStatus::TooLarge;
      return out;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out.bytes = std::move(bytes);
  out.status = ZVReadStatus::Ok;
  return out;
}

void ZVSetOpenObserverForTesting(ZVOpenObserverForTesting observer) { g_openObserver.store(observer); }

bool ZVIsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ZVReadStatusText(ZVReadStatus status, int error) {
  switch (status) {
    case ZVReadStatus::Ok:
      return "ok";
    case ZVReadStatus::Missing:
      return "no such file";
    case ZVReadStatus::NotRegular:
      return "not a regular file";
    case ZVReadStatus::TooLarge:
      return "larger than the limit";
    case ZVReadStatus::Unreadable:
      break;
  }
  // An Unreadable status with errno 0 gets a fixed phrase instead of strerror.
  return error ? std::string(std::strerror(error)) : std::string("cannot be read");
}
