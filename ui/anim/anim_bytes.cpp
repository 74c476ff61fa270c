#include "anim_bytes.h"

#include "base/ZVRegularFile.h"

namespace jxanim {

FileRead ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // A regular file only, opened without blocking, read to one byte past the
  // limit whatever its size said.
  const ZVFileBytes file = ZVReadRegularFile(path, kMaxFileBytes);
  if (file.status == ZVReadStatus::TooLarge) return FileRead::kTooLarge;
  if (file.status != ZVReadStatus::Ok) return FileRead::kMissing;
  bytes.assign(file.bytes.begin(), file.bytes.end());
  return FileRead::kOk;
}

}  // namespace jxanim
