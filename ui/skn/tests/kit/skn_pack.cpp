// The skn and jpys wrappers of the skin fixture kit.
#include "ui/skn/tests/kit/skn_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace sknkit {

namespace {

// Wraps a compound document in the two containers the skin reader takes, and moves fixture bytes
// to and from disk. WrapSkn writes a zero-filled fixed prefix that declares the trailing and
// document sizes, then appends the document and the trailing bytes. WrapJpys deflates a finished
// skn image behind a 12-byte header and can damage or shorten the body for refusal tests. The
// prefix length must equal the reader's own, because the reader checks the file length against 276
// + A + B.
constexpr std::size_t kSknPrefix = 276;

// Writes little-endian, low byte first, so 0x00020001 becomes 01 00 02 00; the caller must already
// have sized `bytes` to hold offset + 4.
void Put32(Bytes& bytes, std::size_t offset, uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes WrapSkn(const Bytes& document, const Bytes& trailing) {
  // Zero-filled so that bytes 16 to 275 of the prefix stay zero.
  Bytes out(kSknPrefix, 0);
  std::memcpy(out.data(), "FSPJ", 4);
  Put32(out, 4, 0x00020001u);  // not read by the reader; any value will do
  Put32(out, 8, static_cast<uint32_t>(trailing.size()));
  Put32(out, 12, static_cast<uint32_t>(document.size()));
  // The total length is exactly 276 + B + A; the reader refuses a file that is even one byte
  // longer or shorter.
  out.resize(kSknPrefix + document.size() + trailing.size());
  std::copy(document.begin(), document.end(), out.begin() + kSknPrefix);
  std::copy(trailing.begin(), trailing.end(), out.begin() + static_cast<std::ptrdiff_t>(kSknPrefix + document.size()));
  return out;
}

Bytes WrapJpys(const Bytes& skn, const JpysOptions& options) {
  // compressBound gives the worst-case deflated size, so compress2 cannot run out of room; it then
  // overwrites bodySize with the real length.
  uLongf bodySize = compressBound(static_cast<uLong>(skn.size()));
  Bytes body(bodySize);
  if (compress2(body.data(), &bodySize, skn.data(), static_cast<uLong>(skn.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  body.resize(bodySize);
  // With a body of 20 bytes, mid is 10 and bytes 10 to 13 are flipped; the `i + 4` bound keeps the
  // last four bytes, the Adler-32 trailer, untouched.
  if (options.corruptBody && body.size() > 6) {
    // Past the two-byte zlib header; the Adler-32 trailer catches any change
    // that still inflates.
    const std::size_t mid = body.size() / 2;
    for (std::size_t i = mid; i < mid + 4 && i + 4 < body.size(); ++i) body[i] ^= 0xA5;
  }
  // Runs after the corruption, so both kinds of damage can apply together; a 100-byte body keeps
  // 50.
  if (options.truncateBody) body.resize(body.size() / 2);

  Bytes out(12, 0);
  std::memcpy(out.data(), "SYPJ", 4);
  Put32(out, 4, options.valueAt4);
  // By default this is the length of the uncompressed skn image, not of the body.
  Put32(out, 8, options.overrideDeclaredSize ? options.declaredSize : static_cast<uint32_t>(skn.size()));
  out.resize(12 + body.size());
  std::copy(body.begin(), body.end(), out.begin() + 12);
  return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  // The mode only applies when the file is created, so the fchmod also sets 0600 on a file that
  // already existed; O_TRUNC drops its old contents.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failing close also makes the whole write fail.
  if (::close(fd) != 0) ok = false;
  return ok;
}

Bytes ReadFile(const std::string& path) {
  Bytes out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A read error discards what was already read, so callers see the same empty result as for a
      // missing file (or for an empty one).
      out.clear();
      break;
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

}  // namespace sknkit
