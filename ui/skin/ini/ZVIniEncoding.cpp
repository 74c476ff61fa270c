/*
 * File and text helpers shared by the INI readers and writer. ReadWholeFile wraps
 * ZVReadRegularFile's bounded read. Convert runs iconv over a whole buffer, and DecodeUtf16 and
 * DecodeGb18030 are fixed uses of it, while Utf16Length counts the units of UTF-8 text. On the
 * writing side, ExpandTilde, MakeFolders and WriteFileAtomically are called in that order to
 * resolve a path, create its folder and replace the file.
 */
#include "ZVIniEncoding.h"

#include "base/ZVRegularFile.h"
#include "base/ZVUtf8.h"

#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace zvini {

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit) {
  bytes.clear();
  // Opened without blocking and taken only when it is a regular file; read
  // to one byte past the limit whatever the file says its size is.
  ZVFileBytes file = ZVReadRegularFile(path, limit);
  // On any failure bytes stays cleared.
  if (file.status != ZVReadStatus::Ok) return false;
  bytes = std::move(file.bytes);
  return true;
}

bool IsValidUtf8(std::string_view bytes) { return ZVUtf8Units(bytes).has_value(); }

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Lead bytes are counted, plus one extra for each four-byte lead: "a" counts 1, the pair C3 A9
    // counts 1, and a sequence led by F0 counts 2.
    if ((c & 0xC0) != 0x80) ++units;  // one unit per code point ...
    if (c >= 0xF0) ++units;           // ... two above the basic plane
  }
  return units;
}

bool Convert(std::string_view bytes, const char* from, const char* to, std::string& out) {
  out.clear();
  iconv_t cd = ::iconv_open(to, from);
  // iconv_open reports failure with (iconv_t)-1, for example for an encoding name the library does
  // not know.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char buffer[4096];
  bool ok = true;
  // Converts the input, then flushes any pending shift state; E2BIG only
  // means the buffer is full.
  for (bool flushing = false;;) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r =
        flushing ? ::iconv(cd, nullptr, nullptr, &dst, &dstLeft) : ::iconv(cd, &in, &inLeft, &dst, &dstLeft);
    // Output converted before an error is appended now, so an E2BIG round loses nothing; on any
    // other failure out is cleared at the end.
    out.append(buffer, sizeof buffer - dstLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      ok = false;  // EILSEQ or EINVAL: an invalid or cut-off sequence
      break;
    }
    if (flushing) break;
    // With the input used up, one more pass with null input flushes the converter; that pass may
    // also hit E2BIG and repeat.
    if (inLeft == 0) flushing = true;
  }
  ::iconv_close(cd);
  if (!ok) out.clear();
  return ok;
}

bool DecodeUtf16(std::string_view bytes, std::string& utf8) {
  const char* from = "UTF-16BE";
  // Without a recognised mark the bytes are read as big-endian; a leading FE FF is dropped and
  // big-endian is kept.
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
      from = "UTF-16LE";
      bytes.remove_prefix(2);
    } else if (b0 == 0xFE && b1 == 0xFF) {
      bytes.remove_prefix(2);
    }
  }
  return Convert(bytes, from, "UTF-8", utf8);
}

bool DecodeGb18030(std::string_view bytes, std::string& utf8) { return Convert(bytes, "GB18030", "UTF-8", utf8); }

std::string ExpandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const size_t slash = path.find('/');
  const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  std::string home;
  if (user.empty()) {
    // HOME is used only for a bare "~", and only when it is set and not empty; otherwise the
    // password database is asked.
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != 0) home = h;
  }
  if (home.empty()) {
    // If the entry does not fit in this buffer, the lookup fails and the path is returned
    // unchanged.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (user.empty()) {
      ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found);
    } else {
      ::getpwnam_r(user.c_str(), &pw, buf.data(), buf.size(), &found);
    }
    if (found == nullptr || found->pw_dir == nullptr) return path;
    home = found->pw_dir;
  }
  // "~/a" gives the home folder followed by "/a"; "~" alone gives the home folder.
  return slash == std::string::npos ? home : home + path.substr(slash);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  struct stat st {};
  // An existing path counts only when it is a folder; a file in the way makes this false.
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    // Each prefix that ends before a "/" is created, then the whole path: "a/b/c" makes "a", "a/b"
    // and "a/b/c". Starting at 1 keeps an absolute path from trying the empty prefix.
    if (pos != folder.size() && folder[pos] != '/') continue;
    const std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST when a non-folder holds the name, so this final stat decides.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  const auto fail = [&](const char* what, int err) {
    if (error != nullptr) *error = std::string(what) + ": " + std::strerror(err);
    return false;
  };
  const size_t slash = path.rfind('/');
  // "b.ini" is written in ".", "/b.ini" in "/", and "a/b.ini" in "a".
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return fail("no file name", EISDIR);
  // The side file shares the target's folder so that the rename below stays within one file system
  // and replaces the target in one step; mkostemp fills in the six X's and creates the file with
  // mode 0600.
  std::string side = folder + "/." + name + ".XXXXXX";
  const int fd = ::mkostemp(side.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create the side file", errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress, so it is reported as EIO instead of being retried
    // forever.
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(side.c_str());
      return fail("cannot write the side file", err);
    }
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so the renamed file's bytes are on disk first.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(side.c_str());
    return fail("cannot flush the side file", err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(side.c_str());
    return fail("cannot close the side file", err);
  }
  if (::rename(side.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(side.c_str());
    return fail("cannot replace the file", err);
  }
  return true;
}

}  // namespace zvini
