/*
 * Implements the pinyin-id look-ups over records laid out as in ruzu_py.bin. GetPyId first bounds
 * the text to fewer than 8 units, then picks a section with GetSectionId and binary-searches that
 * section with CompareText. The search is only sound when the section ascends strictly, which is
 * what CheckRecords confirms. The two lstring tests read the lstring's 16-bit ids one by one and
 * test each with IsEngPyArc.
 */
#include "dict/t_pyCommonFunc.h"

#include "base/lstring.h"
#include "base/n_byteCoding.h"

namespace {

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// The length of a record's text; -1 when its units hold no terminator.
int RecordLength(const t_pyBinRecord& record) {
  for (int i = 0; i < t_pyBinRecord::c_units; ++i)
    if (record.text[i] == 0) return i;
  return -1;
}

// The index-th 16-bit id, 2 * index bytes past the lstring's base.
int16_t IdAt(const unsigned char* pys, int index) { return n_byteCoding::GetS16(n_lstring::GetBase(pys) + 2 * index); }

}  // namespace

int t_pyCommonFunc::CompareText(const char16_t* a, const char16_t* b) {
  // Stops at the end of a or at the first difference; a shorter b stops the loop at its
  // terminator: "ba" against "ban" gives 0 - 'n', a negative result.
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

bool t_pyCommonFunc::CheckRecords(const t_pyBinRecord* records) {
  for (int section = 0; section < t_pyBinStaticInfo::c_sectionCount; ++section) {
    const int first = t_pyBinStaticInfo::sPyBinSectionOffset[section];
    const int end = first + t_pyBinStaticInfo::sPyBinSectionNum[section];
    for (int id = first; id < end; ++id) {
      const char16_t* text = records[id].text;
      const int n = RecordLength(records[id]);
      // Rejects an empty or unterminated text (n <= 0) and a first unit of the wrong case for its
      // section.
      if (n <= 0 || !(section == 0 ? IsLower(text[0]) : IsUpper(text[0]))) return false;
      for (int i = 1; i < n; ++i)
        if (!IsLower(text[i]) && (section == 0 || !IsUpper(text[i]))) return false;
      // Comparing each record with the one before it proves strict ascent, which also rules out
      // duplicate texts.
      if (id > first && CompareText(records[id - 1].text, text) >= 0) return false;
    }
  }
  return true;
}

int t_pyCommonFunc::GetSectionId(const char16_t* text) {
  if (text == nullptr) return -1;
  if (*text >= u'a' && *text <= u'z') return 0;
  if (*text >= u'A' && *text <= u'Z') return 1;
  return -1;
}

bool t_pyCommonFunc::GetPyId(const char16_t* text, int16_t& id, const t_pyBinRecord* records, int32_t) {
  id = -1;
  if (text == nullptr || records == nullptr) return false;
  size_t units = 0;
  while (text[units] != 0) {
    // A text of 8 units or more can match no record, so it fails before any comparison.
    if (++units >= t_pyBinRecord::c_units) return false;
  }
  const int section = GetSectionId(text);
  if (section < 0) return false;
  int low = t_pyBinStaticInfo::sPyBinSectionOffset[section];
  int high = low + t_pyBinStaticInfo::sPyBinSectionNum[section] - 1;
  while (high >= low) {
    const int mid = (low + high) / 2;
    const int order = CompareText(text, records[mid].text);
    if (order == 0) {
      id = static_cast<int16_t>(mid);
      return true;
    }
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // On a miss, low is the first id whose text sorts after text; it can be one past the section's
  // end, such as 413 in section 0.
  id = static_cast<int16_t>(low);
  return false;
}

bool t_pyCommonFunc::IsPureEngPys(const unsigned char* pys) {
  // GetCBLen counts bytes, so an odd last byte is ignored; an empty lstring makes this true and
  // HasEngPys false.
  const int n = n_lstring::GetCBLen(pys) / 2;
  for (int i = 0; i < n; ++i)
    if (!IsEngPyArc(IdAt(pys, i))) return false;
  return true;
}

bool t_pyCommonFunc::HasEngPys(const unsigned char* pys) {
  const int n = n_lstring::GetCBLen(pys) / 2;
  for (int i = 0; i < n; ++i)
    if (IsEngPyArc(IdAt(pys, i))) return true;
  return false;
}
