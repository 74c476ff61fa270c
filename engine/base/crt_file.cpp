// Wide-path file access, console input, the log line and time functions of
// the 16-bit runtime. Paths reach the C library as UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "base/ZVRegularFile.h"
#include "base/crt.h"
#include "base/crt_format.h"

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Utf8Text = std::unique_ptr<char, FreeDeleter>;
using WideText = std::unique_ptr<char16_t, FreeDeleter>;

Utf8Text ToUtf8(const char16_t* s) { return Utf8Text(crt_wcstr2cstr(s)); }

}  // namespace

// Every file goes through a non-blocking open and is accepted only when it
// is a regular file: a FIFO, socket or device put where the engine keeps a
// file would otherwise hold the open (or the first read) for good. Such a
// file fails to open, as an unreadable one does.
FILE* crt__wfopen(const char16_t* path, const char16_t* mode) {
  Utf8Text narrowPath = ToUtf8(path);
  Utf8Text narrowMode = ToUtf8(mode);
  if (!narrowPath || !narrowMode || narrowPath.get()[0] == 0) return nullptr;
  const char* m = narrowMode.get();
  int fd;
  if (m[0] != 'w' && m[0] != 'a') {
    ZVReadStatus status = ZVReadStatus::Unreadable;
    int error = 0;
    fd = ZVOpenRegularFile(narrowPath.get(), &status, &error);
    if (fd < 0) {
      errno = error != 0 ? error : EINVAL;
      return nullptr;
    }
  } else {
    // What the engine writes is the user's alone: a new file is made 0600
    // and an existing regular one loses the access of group and others.
    int flags = (std::strchr(m, '+') != nullptr ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    flags |= m[0] == 'w' ? O_TRUNC : O_APPEND;
    do {
      fd = ::open(narrowPath.get(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      errno = EINVAL;
      return nullptr;
    }
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd, st.st_mode & 0700);
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags >= 0) ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  }
  FILE* f = ::fdopen(fd, m);
  if (f == nullptr) ::close(fd);
  return f;
}

int crt__wfopen_s(FILE** out, const char16_t* path, const char16_t* mode) {
  FILE* f = crt__wfopen(path, mode);
  if (out != nullptr) *out = f;
  return 0;
}

int crt_wstat(const char16_t* path, struct stat* st) {
  Utf8Text narrowPath = ToUtf8(path);
  if (!narrowPath || narrowPath.get()[0] == 0) return -1;
  return stat(narrowPath.get(), st);
}

size_t crt_fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  return std::fwrite(data, size, count, stream);
}

int crt_rewind(FILE* stream) { return std::fseek(stream, 0, SEEK_SET); }

char16_t crt_getch() {
  int b = std::getchar();
  if (b == EOF) return 0xFFFF;
  unsigned char bytes[5] = {static_cast<unsigned char>(b), 0, 0, 0, 0};
  size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  for (size_t i = 1; i < len; ++i) {
    int next = std::getchar();
    if (next == EOF) break;
    bytes[i] = static_cast<unsigned char>(next);
  }
  WideText wide(crt_cstr2wcstr(reinterpret_cast<const char*>(bytes)));
  if (!wide || wide.get()[0] == 0) return 0xFFFD;
  return wide.get()[0];
}

char16_t* crt__getws_s(char16_t* buffer, size_t units) {
  if (buffer == nullptr || units == 0) return buffer;
  std::vector<char> line(3 * units + 2);
  if (std::fgets(line.data(), static_cast<int>(line.size()), stdin) == nullptr) return buffer;
  if (char* lf = std::strchr(line.data(), '\n')) *lf = 0;
  WideText wide(crt_cstr2wcstr(line.data()));
  crt_wcscpy_s(buffer, units, wide ? wide.get() : u"");
  return buffer;
}

void crt_log(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  va_list countArgs;
  va_copy(countArgs, args);
  int n = crt__vscwprintf(format, countArgs);
  va_end(countArgs);
  std::vector<char16_t> text(n > 0 ? static_cast<size_t>(n) + 1 : 1);
  crt_vswprintf(text.data(), text.size(), format, args);
  va_end(args);
  Utf8Text narrow = ToUtf8(text.data());
  std::fprintf(stderr, "%s\n", narrow ? narrow.get() : "");
}

void crt__tzset() { tzset(); }

int32_t crt__time32(int32_t* out) {
  auto now = static_cast<int32_t>(std::time(nullptr));
  if (out != nullptr) *out = now;
  return now;
}

int crt__get_timezone(long* out) {
  tzset();
  if (out != nullptr) *out = timezone;
  return 0;
}

int crt_localtime_s(struct tm* out, const time_t* t) {
  return (out != nullptr && t != nullptr && localtime_r(t, out) != nullptr) ? 0 : -1;
}

int crt_gmtime_s(struct tm* out, const time_t* t) {
  return (out != nullptr && t != nullptr && gmtime_r(t, out) != nullptr) ? 0 : -1;
}

size_t crt_wcsftime(char16_t* out, size_t size, const char16_t* format, const struct tm* t) {
  Utf8Text narrowFormat = ToUtf8(format);
  if (!narrowFormat || t == nullptr) return 0;
  char result[256];
  size_t n = std::strftime(result, sizeof(result), narrowFormat.get(), t);
  if (n == 0) result[0] = 0;
  WideText wide(crt_cstr2wcstr(result));
  if (out != nullptr && size > 0) crt_wcscpy_s(out, size, wide ? wide.get() : u"");
  return n;
}
