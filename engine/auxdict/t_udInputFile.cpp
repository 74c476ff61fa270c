/*
 * Loads a user string file whole into owned buffers for the merger: the header is copied out, the
 * bytes after it are split into the item array and the string area, and every item's text is
 * checked to lie inside the string area before the file counts as loaded. Any failed check ends
 * the load with false, and a failed text check also runs Clear. GetRecord copies one stored item
 * into a zeroed 24-byte record.
 */
#include "auxdict/t_udInputFile.h"

#include <cstring>

#include "auxdict/i_strDictConsts.h"
#include "base/lstring.h"
#include "base/t_file.h"

bool t_udInputFile::Load(const t_path& path) {
  Clear();
  t_error err;
  t_fileBufRead file;
  if (!file.Open(err, path)) return false;
  const unsigned char* data = file.GetBuffer();
  const uint32_t size = file.GetFileSize();
  if (size < sizeof(t_strFileHeader)) return false;
  // Copied rather than cast, so the header fields are read whatever the alignment of the file
  // buffer.
  std::memcpy(&m_header, data, sizeof(m_header));
  if (m_header.version != i_strDictConsts::c_versionWord || !m_header.SizeRelationRight() ||
      m_header.fileSize != size || m_header.headerSize < sizeof(t_strFileHeader) ||
      (m_header.itemSize < 4 && m_header.itemCount > 0))
    return false;
  const size_t itemBytes = static_cast<size_t>(m_header.itemCount) * m_header.itemSize;
  m_items.assign(data + m_header.headerSize, data + m_header.headerSize + itemBytes);
  m_strs.assign(data + m_header.headerSize + itemBytes, data + size);
  for (int i = 0; i < m_header.itemCount; ++i) {
    const t_strItem item = GetRecord(i);
    // The 2-byte length word is checked first, and only then read. For example, with strBytes 10
    // and offset 8, 8 + 2 = 10 passes; a length of 4 then gives 14 > 10, and the file is refused.
    if (item.strOffset < 0 || item.strOffset + 2ULL > m_header.strBytes ||
        item.strOffset + 2ULL + n_lstring::GetLen(GetlstrStr(item.strOffset)) > m_header.strBytes) {
      Clear();
      return false;
    }
  }
  m_loaded = true;
  return true;
}

void t_udInputFile::Clear() {
  m_header = {};
  m_items.clear();
  m_strs.clear();
  m_loaded = false;
}

t_strItem t_udInputFile::GetRecord(int index) const {
  t_strItem item{};
  // An item shorter than the record leaves its trailing fields zero, and a longer item is cut to
  // the record's size.
  const size_t n = m_header.itemSize < sizeof(item) ? m_header.itemSize : sizeof(item);
  std::memcpy(&item, GetItem(index), n);
  return item;
}
