#include "anim_bytes.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace jxanim {

FileRead ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileRead::kMissing;
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) return FileRead::kTooLarge;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return FileRead::kMissing;
  // Read to the end whatever the size said: the file may have changed.
  uint8_t buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    if (n == 0) break;
    if (bytes.size() + n > kMaxFileBytes) {
      bytes.clear();
      return FileRead::kTooLarge;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (std::ferror(file.get())) {
    bytes.clear();
    return FileRead::kMissing;
  }
  return FileRead::kOk;
}

}  // namespace jxanim
