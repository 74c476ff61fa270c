/*
 * Builds a user string file in memory. Create records the two capacities and reserves space. Each
 * Append copies an item, points its strOffset at the current end of the string area and appends
 * the text's bytes. Save then writes the header, the items and the texts in one replacing write.
 * Create must come first: with both capacities at 0, every Append is refused.
 */
#include "auxdict/t_udOutputFile.h"

#include "auxdict/i_strDictConsts.h"
#include "auxdict/t_strFileHeader.h"
#include "base/lstring.h"
#include "base/t_file.h"

bool t_udOutputFile::Create(int itemCapacity, uint32_t strCapacity) {
  Clear();
  m_itemCapacity = itemCapacity;
  m_strCapacity = strCapacity;
  m_items.reserve(static_cast<size_t>(itemCapacity));
  m_strs.reserve(strCapacity);
  return true;
}

uint32_t t_udOutputFile::lstrLen(const unsigned char* lstr) {
  // Adds the 2-byte length word to the text bytes, so a GetLen of 6 gives 8.
  return static_cast<uint32_t>(n_lstring::GetLen(lstr)) + 2;
}

bool t_udOutputFile::Append(const t_strItem& item, const unsigned char* lstr) {
  const uint32_t n = lstrLen(lstr);
  // Both limits are checked before anything changes, so a refused append leaves the items and the
  // texts as they were.
  if (static_cast<int>(m_items.size()) >= m_itemCapacity || m_strs.size() + n > m_strCapacity) return false;
  t_strItem copy = item;
  // The offset is relative to the start of the string area, which is the same range t_udInputFile
  // checks when it loads the file.
  copy.strOffset = static_cast<int32_t>(m_strs.size());
  m_items.push_back(copy);
  m_strs.insert(m_strs.end(), lstr, lstr + n);
  return true;
}

bool t_udOutputFile::Save(const t_path& path) {
  t_strFileHeader header;
  header.SetEmpty(i_strDictConsts::c_versionWord);
  header.itemCount = static_cast<int32_t>(m_items.size());
  header.strBytes = static_cast<uint32_t>(m_strs.size());
  // The header works out the file size from its own counts, so the counts are set before this
  // call.
  header.fileSize = static_cast<uint32_t>(header.CalcSizeOfFile());
  t_error err;
  return t_fileWrite::WriteReplacing(
      err, path,
      {{reinterpret_cast<const unsigned char*>(&header), sizeof(header)},
       {reinterpret_cast<const unsigned char*>(m_items.data()), m_items.size() * sizeof(t_strItem)},
       {m_strs.data(), m_strs.size()}});
}

void t_udOutputFile::Clear() {
  m_items.clear();
  m_strs.clear();
  m_itemCapacity = 0;
  m_strCapacity = 0;
}
