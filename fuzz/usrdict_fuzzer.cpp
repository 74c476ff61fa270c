// The user dictionary from outside bytes, through the engine's own load
// path: the bytes become the user's ruzu_usr_v1.bin (or the old-format
// ruzu_usr.bin the engine converts, or the side copy ruzu_usr_v1.bin.zvbak
// an interrupted save leaves, read when there is no data file), either as
// the whole file or as the content of a file with a correct check block, so
// that the reader past the digest is reached. The first byte picks the form.
// The loaded dictionary is then queried and taught a word, and saved as a
// session would when the first byte asks for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/t_fileBuffer.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_usrDictEntity.h"
#include "fuzz_support.h"

namespace {

constexpr const char16_t* kBlock = u"/tmp/com.zevra.inputmethod.jx/mem_user_dict";

std::string UserFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput/"; }

std::basic_string<unsigned char> Pys(std::initializer_list<int16_t> ids) {
  std::basic_string<unsigned char> out;
  out.push_back(static_cast<unsigned char>(2 * ids.size()));
  out.push_back(0);
  for (int16_t id : ids) {
    out.push_back(static_cast<unsigned char>(id & 0xFF));
    out.push_back(static_cast<unsigned char>((id >> 8) & 0xFF));
  }
  return out;
}

// The content, its check block and the block's length, as the engine's
// writer lays them out (written directly: the writer's sync per input would
// slow the run down to a few inputs a second).
bool WriteChecked(const std::string& path, const uint8_t* data, size_t size) {
  t_fileBufferHeader header;
  header.Calc(data, size);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bytes.append(reinterpret_cast<const char*>(header.GetHeaderData()), header.GetHeaderSize());
  const uint32_t blockSize = header.GetHeaderSize();
  bytes.append(reinterpret_cast<const char*>(&blockSize), sizeof blockSize);
  return jxfuzz::WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jxfuzz::PrivateRoot();
  t_error err;
  if (!t_memSharable_t<t_lockerMemSharable>::Init(err) || !t_versionReg::Create(err)) {
    std::fprintf(stderr, "cannot set up the shared blocks\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool checked = (data[0] & 1) == 0;
  const bool oldFormat = (data[0] & 2) != 0;
  const bool save = (data[0] & 4) != 0;
  const bool sideCopy = !oldFormat && (data[0] & 8) != 0;
  std::error_code ec;
  std::filesystem::remove_all(UserFolder(), ec);
  std::filesystem::create_directories(UserFolder(), ec);
  const std::string path = UserFolder() + (oldFormat  ? "ruzu_usr.bin"
                                           : sideCopy ? "ruzu_usr_v1.bin.zvbak"
                                                      : "ruzu_usr_v1.bin");
  if (checked ? !WriteChecked(path, data + 1, size - 1) : !jxfuzz::WriteFile(path, data + 1, size - 1)) std::abort();

  auto entity = std::make_unique<t_usrDictEntity>(kBlock, nullptr, t_versionReg::vrUserDict);
  t_error err;
  t_lockerMemSharable lock;
  if (!entity->Create(err, lock)) std::abort();
  if (!entity->CheckVersion(err, false)) return 0;
  if (!lock.Lock(err)) std::abort();
  (void)entity->GetWordNum(lock);
  (void)entity->GetAvgFreq(lock);
  const auto niHao = Pys({200, 100});
  for (const auto& pys : {Pys({1}), Pys({300}), niHao}) {
    bool longer = false;
    const int32_t pos = entity->MatchPrefix(lock, pys.data(), longer);
    if (pos < 0) continue;
    int32_t ids[64];
    uint16_t flags[64];
    int32_t freqs[64];
    const int n = entity->GetWord(lock, t_usrFreqer(), pos, ids, flags, freqs, 64);
    for (int i = 0; i < n; ++i) (void)entity->GetWordLstr(lock, ids[i]);
    (void)entity->GetPysLstr(lock, pos);
  }
  (void)entity->Add(err, lock, niHao.data(), u"你好", 0);
  lock.Unlock();
  if (save) (void)entity->Save(err);
  return 0;
}
