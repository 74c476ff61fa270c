// The skin-package interface: records and the C functions over jpys
// packages and skn images.
#include "skn/skn_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "skn/pole.h"
#include "skn/skin_xml.h"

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

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The whole file; false when it cannot be read or is longer than a 32-bit
// length can say.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& out) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= UINT32_MAX;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file that shrank while being read keeps what was there.
    out.resize(done);
  }
  ::close(fd);
  return ok;
}

// Inflates a package held in memory. The image must inflate to exactly the
// declared size, which must fit the int size output.
bool UnpackJpys(const unsigned char* package, size_t length, unsigned char** image, int* size) {
  if (length < kJpysHeaderSize || std::memcmp(package, "SYPJ", 4) != 0) return false;
  const uint32_t declared = ReadU32(package + 8);
  if (declared > static_cast<uint32_t>(INT_MAX)) return false;
  // Deflate expands at most 1032 times, so a larger declared size cannot be
  // met by this body: refused before anything of that size is allocated.
  const uint64_t body = length - kJpysHeaderSize;
  if (declared > kMaxInflateRatio * (body + 1)) return false;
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

// Replaces the file at `path` with `size` bytes: a side file in the same
// folder (0600), flushed to disk, then renamed over the target.
bool ReplaceFile(const char* path, const unsigned char* data, size_t size) {
  const std::string target(path);
  const size_t slash = target.rfind('/');
  std::string side = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".skn-XXXXXX";
  const int fd = ::mkostemp(side.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(side.c_str(), path) == 0;
  if (!ok) ::unlink(side.c_str());
  return ok;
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
    std::vector<unsigned char> package;
    if (!ReadWholeFile(jpysPath, package)) return false;
    return UnpackJpys(package.data(), package.size(), image, size);
  } catch (...) {
    return false;
  }
}

bool SKN_UnzipJpysToFile(const char* jpysPath, const char* sknPath) {
  if (jpysPath == nullptr || sknPath == nullptr) return false;
  unsigned char* image = nullptr;
  int size = 0;
  if (!SKN_UnzipJpysToBuffer(jpysPath, &image, &size)) return false;
  bool ok = false;
  try {
    ok = ReplaceFile(sknPath, image, static_cast<size_t>(size));
  } catch (...) {
    ok = false;
  }
  std::free(image);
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
