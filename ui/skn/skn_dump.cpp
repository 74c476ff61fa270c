// Dump tools over a skin's compound document. Names in the document decide
// where files go, so every name is checked before it becomes part of a path,
// and the directory walks keep their own work list with fixed bounds: a
// crafted directory whose links lead back to an ancestor ends the walk
// instead of the stack.
#include "ui/skn/skn_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

#include "platform/limits/JXSafeName.h"
#include "ui/skn/skn_api.h"

namespace {

// Bounds of a directory walk: levels below its start, and names met in all.
constexpr int kMaxWalkDepth = 32;
constexpr std::size_t kMaxWalkNames = 65536;
constexpr unsigned long kCopyChunk = 4096;
constexpr unsigned long kDumpLine = 16;

// Whether a name taken from the document stays inside the folder it is
// written to.
bool IsSafeName(const std::string& name) { return JXIsSafeName(name, JXNameKind::FileName); }

// One directory being walked: its path in the document, the matching output
// path, its names and the next one to take.
struct Frame {
  int level;
  std::string path;
  std::string out;
  std::vector<std::string> names;
  std::size_t next = 0;
};

// Walks the tree below `path` in listing order, each entry before the
// entries below it. `visitEntry(level, source, target, name)` handles one
// entry and returns whether to descend into it (when it is a directory).
template <typename Visit>
void Walk(POLE::Storage* storage, int level, const std::string& path, const std::string& out, Visit visitEntry) {
  std::size_t budget = kMaxWalkNames;
  std::vector<Frame> stack;
  auto push = [&](int frameLevel, const std::string& dirPath, const std::string& dirOut) {
    std::list<std::string> names = storage->entries(dirPath);
    Frame frame{frameLevel, dirPath, dirOut, {}, 0};
    frame.names.assign(std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
    stack.push_back(std::move(frame));
  };
  push(level, path, out);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.names.size() || budget == 0) {
      stack.pop_back();
      continue;
    }
    --budget;
    const std::string name = top.names[top.next++];
    const int entryLevel = top.level;
    const std::string source = top.path + name;
    const std::string target = top.out + name;
    const bool descend = visitEntry(entryLevel, source, target, name);
    if (descend && static_cast<int>(stack.size()) <= kMaxWalkDepth && storage->isDirectory(source)) {
      push(entryLevel + 1, source + "/", target + "/");
    }
  }
}

// Writes all of `size` bytes, passing over interruptions.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void CopyStream(POLE::Storage* storage, const std::string& streamPath, const std::string& filePath) {
  POLE::Stream stream(storage, streamPath);
  if (stream.fail()) return;
  const int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  unsigned char buffer[kCopyChunk];
  for (;;) {
    unsigned long got = stream.read(buffer, kCopyChunk);
    if (got > kCopyChunk) got = kCopyChunk;
    if (!WriteAll(fd, buffer, got) || got < kCopyChunk) break;
  }
  ::close(fd);
}

}  // namespace

void extract(POLE::Storage* storage, const std::string& streamPath, const std::string& filePath) {
  if (storage == nullptr) return;
  try {
    CopyStream(storage, streamPath, filePath);
  } catch (...) {
  }
}

void extractResource(POLE::Storage* storage, const std::string& dirPath, const std::string& outPath) {
  if (storage == nullptr) return;
  try {
    Walk(storage, 0, dirPath, outPath,
         [storage](int, const std::string& source, const std::string& target, const std::string& name) {
           if (!IsSafeName(name)) return false;
           if (storage->isDirectory(source)) return true;
           CopyStream(storage, source, target);
           return false;
         });
  } catch (...) {
  }
}

void visit(int level, POLE::Storage* storage, const std::string& path) {
  if (storage == nullptr) return;
  try {
    Walk(storage, level, path, std::string(),
         [storage](int entryLevel, const std::string& source, const std::string&, const std::string& name) {
           std::string line(static_cast<std::size_t>(entryLevel > 0 ? entryLevel : 0) * 4, ' ');
           line += name;
           POLE::Stream stream(storage, source);
           if (!stream.fail()) line += "  (" + std::to_string(stream.size()) + ")";
           line += '\n';
           std::fwrite(line.data(), 1, line.size(), stdout);
           return true;
         });
  } catch (...) {
  }
}

void dump(POLE::Storage* storage, const std::string& streamPath) {
  if (storage == nullptr) return;
  try {
    POLE::Stream stream(storage, streamPath);
    if (stream.fail()) return;
    unsigned char bytes[kDumpLine];
    for (;;) {
      unsigned long got = stream.read(bytes, kDumpLine);
      if (got > kDumpLine) got = kDumpLine;
      std::string line;
      char hex[4];
      for (unsigned long i = 0; i < got; ++i) {
        std::snprintf(hex, sizeof hex, "%02x ", bytes[i]);
        line += hex;
      }
      line += "    ";
      for (unsigned long i = 0; i < got; ++i)
        line += bytes[i] >= 32 && bytes[i] <= 127 ? static_cast<char>(bytes[i]) : '.';
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      if (got < kDumpLine) break;
    }
  } catch (...) {
  }
}

extern "C" bool SKN_DumpSknFile(const char* sknPath, const char* outDir) {
  if (sknPath == nullptr || outDir == nullptr) return false;
  try {
    POLE::Storage storage(sknPath);
    storage.open();
    if (storage.result() != POLE::Storage::Ok) return false;
    extractResource(&storage, "/", std::string(outDir) + "/");
    return true;
  } catch (...) {
    return false;
  }
}

// Unpacks the package into a scratch file of a fresh name in the output
// folder (created exclusively, 0600), dumps that and removes it. A fixed
// name would overwrite, then delete, a file of that name already there.
extern "C" bool SKN_DumpJpysFile(const char* jpysPath, const char* outDir) {
  if (jpysPath == nullptr || outDir == nullptr) return false;
  unsigned char* image = nullptr;
  int size = 0;
  if (!SKN_UnzipJpysToBuffer(jpysPath, &image, &size)) return false;
  SknBytesPtr owned(image);
  try {
    std::string scratch = std::string(outDir) + "/.skn-unpack-XXXXXX";
    const int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = WriteAll(fd, owned.get(), size > 0 ? static_cast<std::size_t>(size) : 0);
    if (::close(fd) != 0) written = false;
    owned.reset();
    const bool dumped = written && SKN_DumpSknFile(scratch.c_str(), outDir);
    ::unlink(scratch.c_str());
    return dumped;
  } catch (...) {
    return false;
  }
}
