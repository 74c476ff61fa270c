/*
 * Reads, checks, searches and writes the flat deleted-word image. The text loader reads the header
 * words and then the entries from one reader into a calloc'd image sized from the verified header;
 * a missing file gives an empty image instead. The 4.0 loader reads the binary file into a
 * temporary image and rebuilds it with twice the slots, inserting each entry at its FindPos place
 * so the slots end up sorted. Saving writes only a verified, modified image.
 */
#include "auxdict/t_delWordDictHeader.h"

#include <cstring>
#include <memory>

#include "base/common.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/t_fileBuffer.h"
#include "base/t_fileText.h"

namespace {

// The first seven header words as they appear in the file.
constexpr int c_fileWords = 7;

// A decimal int32 covering the whole text.
bool ParseInt(const char16_t* text, int32_t& out) {
  if (text == nullptr) return false;
  // Accepts an optional minus sign followed by at least one digit and nothing else. Magnitudes
  // above INT32_MAX are refused, so "-12" gives −12 while "-" fails.
  bool negative = *text == u'-';
  if (negative) ++text;
  if (*text == 0) return false;
  long long v = 0;
  for (; *text != 0; ++text) {
    if (*text < u'0' || *text > u'9') return false;
    v = v * 10 + (*text - u'0');
    if (v > INT32_MAX) return false;
  }
  out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// The next line that is not empty after trimming, or null.
const char16_t* NextFilled(t_fileTextRead& reader) {
  while (const char16_t* line = reader.GetNextLine(true))
    if (line[0] != 0) return line;
  return nullptr;
}

bool ReadTxtDictHeader(t_error& err, t_fileTextRead& reader, t_delWordDictHeader& h) {
  const char16_t* line = NextFilled(reader);
  if (line == nullptr || crt_wcsicmp(line, u"[header]") != 0) return err << u"删词表文件头数据格式错误";
  int32_t words[c_fileWords];
  // The seven words fill format, count, capacity, indexOffset, used, dataSize and dataOffset in
  // declaration order. The memset leaves deletions and modified at zero.
  for (int32_t& w : words)
    if (!ParseInt(NextFilled(reader), w)) return err << u"删词表文件头数据格式错误";
  if (words[0] != t_delWordDictHeader::c_format) return err << u"数据版本号错误";
  std::memset(&h, 0, sizeof h);
  std::memcpy(&h, words, sizeof words);
  if (!h.Verify()) return err << u"头部数据关系错误";
  return t_error::SUCCEED();
}

bool ReadTxtDictData(t_error& err, t_fileTextRead& reader, t_delWordDictHeader& h) {
  const char16_t* line = NextFilled(reader);
  if (line == nullptr || crt_wcsicmp(line, u"[data]") != 0) return err << u"删词表文件头数据格式错误";
  char16_t word[t_delWordDictHeader::c_maxWordUnits + 1];
  int32_t offset = 0;
  int32_t n = 0;
  while (n < h.count && (line = NextFilled(reader)) != nullptr) {
    const int units = n_commonFunc::FiveBitDecrypt(word, t_delWordDictHeader::c_maxWordUnits + 1, line);
    // Each UTF-16 unit is written as four symbols, so a line whose length is not four times the
    // decoded unit count is rejected.
    if (units < 0 || crt_wcslen(line) != 4u * static_cast<size_t>(units)) return err << u"删词表数据解密出错";
    // This check uses 64-bit arithmetic so a large offset cannot wrap. Entries are packed back to
    // back: words of 2 and 3 units land at offsets 0 and 6 and leave the total at 14, which must
    // equal used.
    if (static_cast<long long>(offset) + 2 + 2ll * units > h.dataSize) return err << u"删词表数据文件溢出";
    h.Slots()[n++] = offset;
    n_lstring::Make(h.Data() + offset, h.dataSize - offset, word, units);
    offset += 2 + 2 * units;
  }
  // Lines after count entries are not read. Having fewer entries, or a used value that disagrees
  // with the packed total, fails the load.
  if (offset != h.used || n != h.count) return err << u"删词表数据文件格式错误";
  return t_error::SUCCEED();
}

}  // namespace

bool t_delWordDictHeader::FindPos(const unsigned char* key, int& pos) const {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const unsigned char* entry = EntryAt(mid);
    // An entry whose slot points outside the used data compares as greater than the key, so the
    // search moves left past it.
    const int c = entry == nullptr ? -1 : n_lstring::Compare(key, entry);
    if (c == 0) {
      pos = mid;
      return true;
    }
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // low is now the first slot whose entry is greater than the key, which is where Add and the 4.0
  // conversion insert.
  pos = low;
  return false;
}

bool t_delWordDictHeader::Verify() const {
  if (format != c_format || indexOffset != c_indexOffset || count < 0 || capacity < count || used < 0 ||
      dataSize < used)
    return false;
  // The index must run from offset 36 up to exactly dataOffset at 4 bytes per slot. The overall
  // bound checked here is four times c_maxImageSize, while TxtDictLoad refuses anything above
  // c_maxImageSize itself.
  return static_cast<long long>(dataOffset) == c_indexOffset + 4ll * capacity &&
         static_cast<long long>(dataOffset) + dataSize <= static_cast<long long>(c_maxImageSize) * 4;
}

bool t_delWordDictHeader::IsFull(unsigned long blockSize) const {
  // The image counts as full once used exceeds dataSize − c_minFree. With a 512-byte data area any
  // stored byte makes it full; with 1312 bytes that happens once used passes 800.
  return count == capacity || dataSize - c_minFree < used || (blockSize != 0 && blockSize < GetTotalSize());
}

unsigned long t_delWordDictHeader::GetTotalSize() const {
  return static_cast<unsigned long>(dataOffset) + static_cast<unsigned long>(dataSize);
}

const unsigned char* t_delWordDictHeader::EntryAt(int i) const {
  if (i < 0 || i >= count) return nullptr;
  const int32_t offset = Slots()[i];
  // An entry needs its 2-byte length prefix, and then its whole length, to lie inside used.
  if (offset < 0 || offset > used - 2) return nullptr;
  const unsigned char* entry = Data() + offset;
  return offset + 2 + n_lstring::GetLen(entry) <= used ? entry : nullptr;
}

bool t_delWordDictHeader::MakeEmptyDataMem(int n, unsigned char*& image, unsigned long& size) {
  // 32 slots give 36 + 640 = 676 bytes, with a 512-byte data area starting at offset 164. calloc
  // leaves count, used and the flags at zero.
  size = c_indexOffset + 20ul * static_cast<unsigned long>(n);
  image = static_cast<unsigned char*>(std::calloc(1, size));
  if (image == nullptr) return false;
  auto* h = reinterpret_cast<t_delWordDictHeader*>(image);
  h->format = c_format;
  h->capacity = n;
  h->indexOffset = c_indexOffset;
  h->dataSize = c_dataPerSlot * n;
  h->dataOffset = c_indexOffset + 4 * n;
  return true;
}

bool t_delWordDictHeader::TxtDictLoad(t_error& err, const t_path& path, unsigned char*& image, unsigned long& size) {
  image = nullptr;
  size = 0;
  t_fileTextRead reader;
  if (!reader.Open(err, path, nullptr, 936)) {
    // A file that exists but cannot be opened is an error. Only a missing file falls back to the
    // empty image.
    if (path.FileExists()) return err << u"加载数据" << path.sz() << u"失败";
    if (!MakeEmptyDataMem(c_initialSlots, image, size)) return err << u"创建初始的空数据失败";
    return t_error::SUCCEED();
  }
  t_delWordDictHeader h;
  if (!ReadTxtDictHeader(err, reader, h)) return err << u"加载文件头部失败";
  if (h.GetTotalSize() > c_maxImageSize) return err << u"加载文件头部失败";
  image = static_cast<unsigned char*>(std::calloc(1, h.GetTotalSize()));
  if (image == nullptr) return err << u"为加载的数据申请内存失败";
  size = h.GetTotalSize();
  std::memcpy(image, &h, sizeof h);
  // Entries are read straight into the new image, whose header copy supplies Slots and Data. On
  // failure the image is freed and nothing is returned.
  if (!ReadTxtDictData(err, reader, *reinterpret_cast<t_delWordDictHeader*>(image))) {
    std::free(image);
    image = nullptr;
    size = 0;
    return err << u"加载文件数据失败";
  }
  return t_error::SUCCEED();
}

bool t_delWordDictHeader::TxtDictSave(t_error& err, const unsigned char* image, unsigned long memSize,
                                      const t_path& path) {
  if (image == nullptr) return err << u"数据的内存基地址错误";
  const auto& h = *reinterpret_cast<const t_delWordDictHeader*>(image);
  if (!h.Verify()) return err << u"欲保存的数据头部尺寸关系错误";
  if (!h.modified) return t_error::SUCCEED();
  if (memSize < h.GetTotalSize()) return err << u"欲保存的数据容量与头部数据不一致";
  if (h.IsEmptyInFile()) {
    path.DeleteFile_IgnoreError();
    return t_error::SUCCEED();
  }
  t_fileTextWrite out;
  out << u"[header]";
  out.NewLine();
  // Writes the seven words that ReadTxtDictHeader expects, followed by the blank line that
  // NextFilled skips on reading.
  const int32_t* words = &h.format;
  for (int i = 0; i < c_fileWords; ++i) {
    out << static_cast<int>(words[i]);
    out.NewLine();
  }
  out.NewLine();
  out << u"[data]";
  char16_t word[c_maxWordUnits + 1];
  char16_t line[4 * c_maxWordUnits + 1];
  for (int i = 0; i < h.count; ++i) {
    const unsigned char* entry = h.EntryAt(i);
    if (entry == nullptr) return err << u"删词表数据格式错误";
    const int units = n_lstring::GetTcharLen(entry);
    if (units > c_maxWordUnits) return err << u"删词表数据加密出错";
    // The units are copied into a zero-terminated buffer for the encoder. At four symbols per
    // unit, the output fits the line buffer.
    for (int k = 0; k < units; ++k) word[k] = n_lstring::UnitAt(entry, k);
    word[units] = 0;
    if (n_commonFunc::FiveBitEncrypt(line, 4 * c_maxWordUnits + 1, word) < 0) return err << u"删词表数据加密出错";
    out.NewLine();
    out << line;
  }
  out.NewLine();
  if (!out.Close(err, path, nullptr)) return err << u"保存数据文件失败";
  return t_error::SUCCEED();
}

bool t_delWordDictHeader::LoadAndUpdateFromV40(t_error& err, const t_path& path, unsigned char*& image,
                                               unsigned long& size) {
  image = nullptr;
  size = 0;
  t_fileBufferRead file;
  if (!file.Open(err, path, nullptr, t_fileBufferRead::e_verifyBlock))
    return err << u"加载数据" << path.sz() << u"失败";
  t_delWordDictHeader old;
  if (!file.Read(err, reinterpret_cast<unsigned char*>(&old), sizeof old)) return err << u"加载文件头部失败";
  if (old.format != c_formatV40) return err << u"头部数据版本号不符，这个不是4.0版删词表";
  // The 4.0 index holds 8 bytes per slot, so dataOffset must equal 36 + 8 × capacity, and the
  // whole image must lie within the file.
  if (old.indexOffset != c_indexOffset || old.count < 0 || old.capacity < old.count || old.used < 0 ||
      old.dataSize < old.used || static_cast<long long>(old.dataOffset) != c_indexOffset + 8ll * old.capacity ||
      static_cast<unsigned long long>(old.dataOffset) + static_cast<unsigned long long>(old.dataSize) >
          file.GetFileSize())
    return err << u"头部数据错误";
  const unsigned long total = static_cast<unsigned long>(old.dataOffset) + static_cast<unsigned long>(old.dataSize);
  std::unique_ptr<unsigned char[]> oldImage(new (std::nothrow) unsigned char[total]);
  if (!oldImage) return err << u"为加载的数据申请内存失败";
  std::memcpy(oldImage.get(), &old, sizeof old);
  if (!file.Read(err, oldImage.get() + sizeof old, total - sizeof old)) return err << u"加载数据内容失败";

  image = static_cast<unsigned char*>(std::calloc(1, total));
  if (image == nullptr) return err << u"加载时无法成功申请内存，4.0版删词表加载失败";
  size = total;
  auto& h = *reinterpret_cast<t_delWordDictHeader*>(image);
  h.format = c_format;
  h.capacity = 2 * old.capacity;
  h.indexOffset = c_indexOffset;
  h.dataSize = old.dataSize;
  // Twice the slots at 4 bytes each fill exactly the old 8-byte index, so dataOffset stays the
  // same: 10 old slots become 20, with the data still at offset 116.
  h.dataOffset = old.dataOffset;
  h.modified = 1;
  const unsigned char* oldData = oldImage.get() + old.dataOffset;
  for (int i = 0; i < old.count; ++i) {
    // The entry offset is the second 4-byte word of each old slot. Entries outside the used data
    // are skipped rather than failing the load.
    const int32_t offset = n_byteCoding::GetS32(oldImage.get() + c_indexOffset + 8l * i + 4);
    if (offset < 0 || offset > old.used - 2) continue;
    const unsigned char* entry = oldData + offset;
    const int bytes = n_lstring::GetLen(entry);
    if (offset + 2 + bytes > old.used) continue;
    int pos = 0;
    // Each entry is inserted at its FindPos slot, so the slots come out sorted while the data is
    // appended in file order.
    if (h.FindPos(entry, pos)) continue;
    if (h.used + 2 + bytes > h.dataSize) break;  // what fits so far stays
    std::memcpy(h.Data() + h.used, entry, 2u + static_cast<unsigned>(bytes));
    int32_t* slots = h.Slots();
    std::memmove(slots + pos + 1, slots + pos, 4u * static_cast<unsigned>(h.count - pos));
    slots[pos] = h.used;
    h.used += 2 + bytes;
    ++h.count;
  }
  return t_error::SUCCEED();
}
