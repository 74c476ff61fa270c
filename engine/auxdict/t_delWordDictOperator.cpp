/*
 * Edits one image in place. Add appends a word's bytes after the used data and inserts its slot at
 * the FindPos position, keeping the slots sorted. Delete removes only the slot. Save first
 * compacts away the bytes of deleted words when deletions is nonzero, then passes the image to
 * TxtDictSave.
 */
#include "auxdict/t_delWordDictOperator.h"

#include <cstring>
#include <vector>

#include "base/lstring.h"

bool t_delWordDictOperator::Add(t_error& err, const unsigned char* word) {
  if (word == nullptr || n_lstring::GetLen(word) == 0) return err << u"添加删词项目时参数错误";
  t_delWordDictHeader& h = *m_image;
  int pos = 0;
  // A word that is already present succeeds without any change.
  if (h.FindPos(word, pos)) return t_error::SUCCEED();
  const int bytes = n_lstring::GetLen(word);
  if (!Fits(h, bytes)) return err << u"删词表已满，删词项目没有保存";
  // The 2-byte length prefix is copied along with the word, and every slot from pos onward shifts
  // up by one.
  std::memcpy(h.Data() + h.used, word, 2u + static_cast<unsigned>(bytes));
  int32_t* slots = h.Slots();
  std::memmove(slots + pos + 1, slots + pos, 4u * static_cast<unsigned>(h.count - pos));
  slots[pos] = h.used;
  h.used += 2 + bytes;
  ++h.count;
  h.modified = 1;
  return t_error::SUCCEED();
}

bool t_delWordDictOperator::Delete(t_error&, const unsigned char* word) {
  t_delWordDictHeader& h = *m_image;
  int pos = 0;
  if (word == nullptr || !h.FindPos(word, pos)) return t_error::SUCCEED();
  int32_t* slots = h.Slots();
  // The word's bytes stay in the data area. deletions being nonzero makes the next Save compact
  // the data.
  std::memmove(slots + pos, slots + pos + 1, 4u * static_cast<unsigned>(h.count - pos - 1));
  --h.count;
  ++h.deletions;
  h.modified = 1;
  return t_error::SUCCEED();
}

bool t_delWordDictOperator::QueryCand(const unsigned char* word, bool& found) const {
  found = false;
  if (word == nullptr) return t_error::SUCCEED();
  // A GetLen of 2 means a single UTF-16 unit.
  if (n_lstring::GetLen(word) == 2 && !IsDeletableSingleChar(n_lstring::UnitAt(word, 0))) return t_error::SUCCEED();
  int pos = 0;
  found = m_image->FindPos(word, pos);
  return t_error::SUCCEED();
}

bool t_delWordDictOperator::Reset(t_error& err, unsigned long memSize) {
  t_delWordDictHeader& h = *m_image;
  if (!h.Verify()) return err << u"清空删词表失败：删词表头部数据错误";
  // The minimal layout needs 36 + 4 + 512 = 552 bytes. The block keeps its size, and the space
  // beyond the layout goes unused.
  if (memSize < t_delWordDictHeader::c_indexOffset + 4ul + 512ul)
    return err << u"清空删词表失败：现有的删词表内存空间过小";
  h.count = 0;
  h.capacity = 1;
  h.dataOffset = t_delWordDictHeader::c_indexOffset + 4;
  h.used = 0;
  h.dataSize = 512;
  h.deletions = 0;
  h.modified = 1;
  return t_error::SUCCEED();
}

bool t_delWordDictOperator::CompressDelWordDict(t_error& err) {
  t_delWordDictHeader& h = *m_image;
  // Entries are rebuilt in slot order, so the data area ends up sorted and without gaps. For
  // example, entries of 4 and 6 bytes in slots 0 and 1 get offsets 0 and 4, and used becomes 10.
  std::vector<unsigned char> fresh(static_cast<size_t>(h.used));
  int32_t offset = 0;
  for (int i = 0; i < h.count; ++i) {
    const unsigned char* entry = h.EntryAt(i);
    const int n = entry == nullptr ? -1 : 2 + n_lstring::GetLen(entry);
    if (n < 0 || offset + n > h.used) return err << u"压缩删词表时，内部数据超长";
    std::memcpy(fresh.data() + offset, entry, static_cast<size_t>(n));
    h.Slots()[i] = offset;
    offset += n;
  }
  if (offset > 0) std::memcpy(h.Data(), fresh.data(), static_cast<size_t>(offset));
  h.used = offset;
  h.deletions = 0;
  return t_error::SUCCEED();
}

bool t_delWordDictOperator::Save(t_error& err, unsigned long memSize, const t_path& path) {
  if (m_image->deletions != 0 && !CompressDelWordDict(err)) return err << u"保存删词表失败：压缩时发生错误";
  if (!t_delWordDictHeader::TxtDictSave(err, reinterpret_cast<const unsigned char*>(m_image), memSize, path))
    return err << u"保存删词表失败";
  return t_error::SUCCEED();
}
