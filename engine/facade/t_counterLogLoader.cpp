/*
 * Reads a user count log as GBK text lines. Load resolves the file and treats a missing or
 * zero-length file as empty, which is a success. GetNext skips every line ParseLine rejects and
 * returns the first one that parses. Each parsed line has the item's segments and then a positive
 * count.
 */
#include "facade/t_counterLogLoader.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "base/ZVos.h"
#include "base/t_userHooks.h"

namespace {

// A decimal count of digits only; -1 when the text is not one.
long long ParseDecimal(const char16_t* text) {
  if (text == nullptr || *text == 0) return -1;
  long long value = 0;
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p < u'0' || *p > u'9') return -1;
    value = value * 10 + (*p - u'0');
    // Checked after every digit: "2147483648" gives -1. "0" parses but is later refused as a
    // count.
    if (value > INT_MAX) return -1;
  }
  return value;
}

}  // namespace

bool t_counterLogLoader::Load(t_error& err, const char16_t* fileName) {
  m_empty = true;
  m_path = t_userHooks::GetUserFile(fileName);
  if (m_path.IsEmpty()) return t_userHooks::NoUserFile(err, fileName);
  struct stat st {};
  if (::stat(ZVToUtf8(m_path.sz()).c_str(), &st) != 0) {
    // A missing file counts as an empty log; any other stat failure is an error.
    return errno == ENOENT ? t_error::SUCCEED() : err << u"打开文件失败：" << m_path.sz();
  }
  if (st.st_size == 0) return t_error::SUCCEED();
  if (!m_reader.Open(err, m_path, nullptr, ZV_CP_GBK)) return t_error::FAIL();
  m_empty = false;
  return t_error::SUCCEED();
}

bool t_counterLogLoader::GetNext(i_data& item) {
  if (m_empty) return false;
  while (char16_t* line = m_reader.GetNextLineMutable(true)) {
    if (ParseLine(line, item)) return true;
  }
  return false;
}

bool t_counterLogLoader::ParseLine(char16_t* line, i_data& item) const {
  const int fields = item.DataSegNumber();
  char16_t* start = line;
  for (int index = 0; index <= fields; ++index) {
    char16_t* end = start;
    while (*end != 0 && *end != u',' && *end != u'=') ++end;
    const bool last = *end == 0;
    if (last != (index == fields)) return false;  // too few or too many fields
    *end = 0;
    if (index < fields) {
      // A rejected segment drops the line, though earlier segments may already be set in item.
      if (!item.ParseSeg(start, index)) return false;
      start = end + 1;
      continue;
    }
    const long long count = ParseDecimal(start);
    if (count <= 0) return false;
    item.SetCount(static_cast<int>(count));
  }
  return true;
}
