// The skin-package interface: records and the C functions over jpys
// packages and skn images.
#include "ui/skn/skn_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/ZVRegularFile.h"
#include "platform/limits/JXSkinPackageLimits.h"
#include "ui/skn/pole.h"
#include "ui/skn/skin_xml.h"

void SKN_FreeImage(SKN_IMAGE_BUFFER& image) {
  std::free(image.name);
  std::free(image.data);
  image = SKN_IMAGE_BUFFER();
}

void SKN_FreeFont(SKN_FONT& font) {
  std::free(font.chName);
  std::free(font.enName);
  font.chName = nullptr;
  font.enName = nullptr;
}

SKN_CTRL_PROPE::~SKN_CTRL_PROPE() {
  std::free(name);
  SKN_FreeImage(image);
}

SKN_DIALOG_CTRL_PROPE::~SKN_DIALOG_CTRL_PROPE() {
  SKN_FreeFont(compFont);
  SKN_FreeFont(candFont);
}

SKN_BUTTON_CTRL_PROPE::~SKN_BUTTON_CTRL_PROPE() { std::free(tips); }

SKN_PICFRAME_CTRL_PROPE::~SKN_PICFRAME_CTRL_PROPE() {
  SKN_FreeImage(mask);
  SKN_FreeImage(defaultPic);
}

namespace {

constexpr size_t kJpysHeaderSize = 12;
constexpr uint64_t kMaxInflateRatio = 1032;
// Packages are inflated in pieces of this size when they are streamed.
constexpr size_t kInflateChunk = 64 * 1024;

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The declared unpacked size of a package whose header is `header` and whose
// body is `body` bytes long; false when the header is not a jpys header, or
// the size is above the skin limit or cannot come out of such a body
// (deflate expands at most 1032 times). Checked before anything of that
// size is allocated or written.
bool DeclaredSize(const unsigned char* header, uint64_t body, uint32_t* declared) {
  if (std::memcmp(header, "SYPJ", 4) != 0) return false;
  const uint32_t size = ReadU32(header + 8);
  if (size > static_cast<uint64_t>(jxlimits::kMaxSkinImageBytes)) return false;
  if (size > kMaxInflateRatio * (body + 1)) return false;
  *declared = size;
  return true;
}

// Inflates a package held in memory. The image must inflate to exactly the
// declared size.
bool UnpackJpys(const unsigned char* package, size_t length, unsigned char** image, int* size) {
  uint32_t declared = 0;
  if (length < kJpysHeaderSize || !DeclaredSize(package, length - kJpysHeaderSize, &declared)) return false;
  auto* out = static_cast<unsigned char*>(std::malloc(declared == 0 ? 1 : declared));
  if (out == nullptr) return false;
  uLongf produced = declared;
  const int rc = ::uncompress(out, &produced, package + kJpysHeaderSize, static_cast<uLong>(length - kJpysHeaderSize));
  if (rc != Z_OK || produced != declared) {
    std::free(out);
    return false;
  }
  *image = out;
  *size = static_cast<int>(declared);
  return true;
}

// Reads up to `size` bytes: the count read, short only at the end of the
// file; -1 on a read error.
ssize_t ReadSome(int fd, unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A side file in the folder of `path` (0600) for content that replaces it.
int OpenSideFile(const char* path, std::string* side) {
  const std::string target(path);
  const size_t slash = target.rfind('/');
  *side = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".skn-XXXXXX";
  return ::mkostemp(side->data(), O_CLOEXEC);
}

// Finishes a side file: flushed to disk and renamed over `path` when `ok`;
// removed otherwise.
bool FinishSideFile(int fd, const std::string& side, const char* path, bool ok) {
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(side.c_str(), path) == 0;
  if (!ok) ::unlink(side.c_str());
  return ok;
}

// Inflates the package open at `in` into `out` a piece at a time, so neither
// the package nor the image is ever held whole: at most the declared size
// (itself within the skin limit) is written, and the body must inflate to
// exactly that size and end there.
bool StreamJpys(int in, uint64_t packageSize, int out) {
  unsigned char header[kJpysHeaderSize];
  if (packageSize < kJpysHeaderSize || ReadSome(in, header, sizeof header) != static_cast<ssize_t>(sizeof header))
    return false;
  uint32_t declared = 0;
  if (!DeclaredSize(header, packageSize - kJpysHeaderSize, &declared)) return false;
  z_stream z{};
  if (::inflateInit(&z) != Z_OK) return false;
  std::vector<unsigned char> input(kInflateChunk), output(kInflateChunk);
  uint64_t produced = 0;
  // Only the body the file had when it was opened is read.
  uint64_t body = packageSize - kJpysHeaderSize;
  int rc = Z_OK;
  bool ok = true;
  while (ok && rc != Z_STREAM_END) {
    const ssize_t got = ReadSome(in, input.data(), static_cast<size_t>(std::min<uint64_t>(input.size(), body)));
    if (got <= 0) {
      ok = false;  // the body ended (or failed) before the stream did
      break;
    }
    body -= static_cast<uint64_t>(got);
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(got);
    while (ok && z.avail_in > 0 && rc != Z_STREAM_END) {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      rc = ::inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        ok = false;
        break;
      }
      const size_t n = output.size() - z.avail_out;
      produced += n;
      if (produced > declared || !WriteAll(out, output.data(), n)) ok = false;
    }
  }
  ::inflateEnd(&z);
  return ok && rc == Z_STREAM_END && produced == declared;
}

// Reads the requested records from an opened document. On false nothing
// was built and the outputs are untouched; on true each given output holds
// its record or null.
bool ExtractFromStorage(POLE::Storage& storage, SKN_CONTROL** control, SKN_INFO** info) {
  if (!storage.open()) return false;
  SKN_CONTROL* tree = nullptr;
  SKN_INFO* record = nullptr;
  try {
    if (control != nullptr) tree = parseSkinControlXML(&storage);
    if (info != nullptr) record = parseSkinInfoXML(&storage);
  } catch (...) {
    SKN_ReleaseControl(tree);
    SKN_ReleaseInfo(record);
    return false;
  }
  if (tree == nullptr && record == nullptr) return false;
  if (control != nullptr) *control = tree;
  if (info != nullptr) *info = record;
  return true;
}

}  // namespace

extern "C" {

bool SKN_UnzipJpysToBuffer(const char* jpysPath, unsigned char** image, int* size) {
  if (jpysPath == nullptr || image == nullptr || size == nullptr) return false;
  try {
    // Opened without blocking and taken only when it is a regular file, so a
    // FIFO or a device named like a package is refused at once.
    const ZVFileBytes package = ZVReadRegularFile(jpysPath, jxlimits::kMaxSkinPackageBytes);
    if (package.status != ZVReadStatus::Ok) return false;
    return UnpackJpys(reinterpret_cast<const unsigned char*>(package.bytes.data()), package.bytes.size(), image, size);
  } catch (...) {
    return false;
  }
}

bool SKN_UnzipJpysToFile(const char* jpysPath, const char* sknPath) {
  if (jpysPath == nullptr || sknPath == nullptr) return false;
  ZVReadStatus status = ZVReadStatus::Unreadable;
  const int in = ZVOpenRegularFile(jpysPath, &status);
  if (in < 0) return false;
  bool ok = false;
  try {
    struct stat st {};
    if (::fstat(in, &st) == 0 && st.st_size >= 0 && st.st_size <= jxlimits::kMaxSkinPackageBytes) {
      std::string side;
      const int out = OpenSideFile(sknPath, &side);
      if (out >= 0) ok = FinishSideFile(out, side, sknPath, StreamJpys(in, static_cast<uint64_t>(st.st_size), out));
    }
  } catch (...) {
    ok = false;
  }
  ::close(in);
  return ok;
}

bool SKN_ExtractFromSknFile(const char* sknPath, SKN_CONTROL** control, SKN_INFO** info) {
  if (sknPath == nullptr || (control == nullptr && info == nullptr)) return false;
  try {
    POLE::Storage storage(sknPath);
    return ExtractFromStorage(storage, control, info);
  } catch (...) {
    return false;
  }
}

bool SKN_ExtractFromSknBuffer(const unsigned char* image, int size, SKN_CONTROL** control, SKN_INFO** info) {
  if (image == nullptr || size <= 0 || (control == nullptr && info == nullptr)) return false;
  try {
    POLE::Storage storage(image, static_cast<std::size_t>(size));
    return ExtractFromStorage(storage, control, info);
  } catch (...) {
    return false;
  }
}

bool SKN_ReleaseControl(SKN_CONTROL* control) {
  // Iterative, so no tree depth can exhaust the stack.
  std::vector<SKN_CONTROL*> pending;
  SKN_CONTROL* node = control;
  while (node != nullptr) {
    delete node->prope;
    node->prope = nullptr;
    const int count = node->childCount < 0 ? 0 : (node->childCount > 10 ? 10 : node->childCount);
    for (int i = 0; i < count; ++i) {
      if (node->children[i] == nullptr) continue;
      try {
        pending.push_back(node->children[i]);
      } catch (...) {
        // No room to defer the child: release its subtree now.
        SKN_ReleaseControl(node->children[i]);
      }
    }
    delete node;
    node = nullptr;
    if (!pending.empty()) {
      node = pending.back();
      pending.pop_back();
    }
  }
  return true;
}

bool SKN_ReleaseInfo(SKN_INFO* info) {
  if (info == nullptr) return true;
  for (char* text : {info->version, info->guid, info->name, info->description, info->style, info->time, info->author,
                     info->account, info->email, info->blog})
    std::free(text);
  delete info;
  return true;
}

}  // extern "C"
