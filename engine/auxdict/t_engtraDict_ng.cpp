/*
 * Loads the English translation file whole into a named memory block and looks words up in it.
 * CBAsyncLoad reads the file named by GetCurrentFileName into the block from AllocateBuffer, and
 * fails when CheckImage refuses it. GetWordData rechecks that header on every call and takes the
 * word's slice of the word table from the letter index. It then binary-searches that slice and
 * copies the two texts to the caller's heap. Reads past the header are bounded by the image size.
 */
#include "auxdict/t_engtraDict_ng.h"

#include <cstring>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"
#include "base/t_file.h"
#include "base/t_singleton.h"
#include "users/UserManager.h"

namespace {

// A bounded view of the loaded file.
struct t_image {
  const unsigned char* base;
  uint64_t size;

  // The 32-bit value at offset, false when it does not fit.
  bool Int(uint64_t offset, int32_t& v) const {
    // Testing offset > size first keeps size - offset from wrapping. For size 44 and offset 42
    // only 2 bytes remain, so the read is refused.
    if (offset > size || size - offset < 4) return false;
    v = static_cast<int32_t>(n_byteCoding::Get32(base + offset));
    return true;
  }
  // The lstring at offset, null when its length word or text does not fit.
  const unsigned char* Lstr(uint64_t offset) const {
    if (offset > size || size - offset < 2) return nullptr;
    const unsigned char* p = base + offset;
    // The length word is read as a byte count: with 10 bytes left after offset, a length of up to
    // 8 passes.
    return static_cast<uint64_t>(n_lstring::GetLen(p)) <= size - offset - 2 ? p : nullptr;
  }
};

unsigned char* HeapCopy(t_heap& heap, const unsigned char* lstr) {
  const unsigned long bytes = 2ul + static_cast<unsigned long>(n_lstring::GetLen(lstr));
  auto* out = static_cast<unsigned char*>(heap.Calloc(bytes + 2));
  if (out != nullptr) std::memcpy(out, lstr, bytes);
  return out;
}

}  // namespace

t_engtraDict_ng* t_engtraDict_ng::GetInstance() {
  return &t_singleton<t_engtraDict_ng>::Get([] { return new t_engtraDict_ng(); });
}

t_engtraDict_ng::t_engtraDict_ng()
    : t_filemapAsync(n_crossProcessNames::c_engTranslationBlock, t_versionReg::vrEngTranslation) {}

bool t_engtraDict_ng::GetCurrentFileName(t_error& err) {
  UserManager* users = UserManagerSingleton();
  uint32_t id = 0;
  if (!users->GetCurrentUserId(err, id)) return err << u"无法得到用户id";
  t_path sysDir;
  users->GetSysDir(sysDir);
  m_fileName = t_path(sysDir, u"ruzu_engtra.bin");
  return t_error::SUCCEED();
}

bool t_engtraDict_ng::IsDictExist() {
  t_error err;
  return GetCurrentFileName(err) && m_fileName.FileExists();
}

bool t_engtraDict_ng::CheckImage(const unsigned char* image, uint64_t size) {
  if (image == nullptr || size < c_headerSize || n_byteCoding::Get32(image + 16) != c_magic) return false;
  return n_byteCoding::Get32(image + 32) <= size && n_byteCoding::Get32(image + 36) <= size &&
         n_byteCoding::Get32(image + 40) <= size;
}

bool t_engtraDict_ng::CBAsyncLoad(t_error& err) {
  if (!IsDictExist()) return false;
  t_fileRead file;
  if (!file.Open(err, m_fileName)) {
    // A file that exists but will not open is an error. One that has vanished in the meantime ends
    // the load as a success with no data.
    if (m_fileName.FileExists()) return err << u"打开英文翻译词库失败";
    err << u"英文翻译词库不存在";
    err.Reset();
    return t_error::SUCCEED();
  }
  unsigned long size = 0;
  if (!m_fileName.GetFileSize(err, size)) {
    err << u"获取扩展词库大小失败";
    file.Close();
    err.Reset();
    return t_error::SUCCEED();
  }
  // The file was installed with the program: a bad one is reported and
  // left in place.
  if (size < c_headerSize || size > 0x7FFFFFFF || size != file.GetRemain()) {
    file.Close();
    return err << u"英文翻译词库格式错误，加载失败";
  }
  unsigned char* block = AllocateBuffer(err, static_cast<int>(size));
  if (block == nullptr) return err << u"申请内存失败";
  if (!file.Read(err, block, size)) {
    // A failed read leaves zeros, whose magic then fails CheckImage below, so a half-read block is
    // refused.
    std::memset(block, 0, size);
    err.Reset();
  }
  file.Close();
  if (!CheckImage(block, size)) return err << u"英文翻译词库格式错误，加载失败";
  return t_error::SUCCEED();
}

bool t_engtraDict_ng::GetWordData(t_error& err, t_lockerMemSharable& lock, t_heap& heap, const unsigned char* word,
                                  unsigned char*& first, unsigned char*& second) {
  first = nullptr;
  second = nullptr;
  const unsigned char* base = GetBasePtr(lock);
  if (base == nullptr || !CheckImage(base, GetSize())) return err << u"共享内存无效";
  if (word == nullptr || n_lstring::GetTcharLen(word) == 0) return err << u"查询词库失败";
  const t_image image{base, GetSize()};
  const uint64_t letters = n_byteCoding::Get32(base + 32);
  const uint64_t words = n_byteCoding::Get32(base + 36);
  const uint64_t records = n_byteCoding::Get32(base + 40);

  // The first UTF-16 unit picks a 6-byte slot: for 'a' (0x61) the slot starts 582 bytes into the
  // letter index.
  const uint64_t entry = letters + 6ull * n_lstring::UnitAt(word, 0);
  int32_t low = 0;
  // Int covers the 4-byte first word number; the extra test also covers the 2-byte count that
  // follows it.
  if (!image.Int(entry, low) || image.size - entry < 6) return err << u"查询词库失败";
  const int16_t count = static_cast<int16_t>(base[entry + 4] | (base[entry + 5] << 8));
  if (low < 0 || count <= 0) return err << u"查询词库失败";
  int64_t lo = low;
  // In 64 bits, low + count - 1 cannot overflow. Low 100 with count 3 searches word numbers 100 to
  // 102.
  int64_t hi = static_cast<int64_t>(low) + count - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    int32_t recordOffset = 0;
    // A word number or record offset outside the image ends the search as a miss.
    if (!image.Int(words + 4ull * static_cast<uint64_t>(mid), recordOffset) || recordOffset < 0) break;
    const uint64_t at = records + static_cast<uint64_t>(recordOffset);
    const unsigned char* key = image.Lstr(at);
    if (key == nullptr) break;
    const int c = n_lstring::Compare(word, key);
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      // The first text begins right after the key, past the key's 2-byte length word and its
      // length.
      const uint64_t firstAt = at + 2 + static_cast<uint64_t>(n_lstring::GetLen(key));
      const unsigned char* text1 = image.Lstr(firstAt);
      const unsigned char* text2 =
          text1 == nullptr ? nullptr : image.Lstr(firstAt + 2 + static_cast<uint64_t>(n_lstring::GetLen(text1)));
      if (text2 == nullptr) break;
      first = HeapCopy(heap, text1);
      second = HeapCopy(heap, text2);
      if (first == nullptr || second == nullptr) return err << u"查询词库失败";
      return t_error::SUCCEED();
    }
  }
  return err << u"查询词库失败";
}
