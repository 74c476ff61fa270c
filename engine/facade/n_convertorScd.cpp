/*
 * Reads the installed cell-dictionary list and the build record, both ini files in code page 936,
 * and joins them by id so each record carries its name and type plus the word count and examples
 * of its last build. The other two functions hand a cell dictionary or a build request to the
 * extension dictionary's single instance.
 */
#include "facade/n_convertorScd.h"

#include <string>

#include "base/crt.h"
#include "base/t_iniParser.h"
#include "cell/t_extDict_ng.h"

namespace n_convertor {

namespace {

// Section name for index k, e.g. 12 gives "scd12".
std::u16string Section(int k) {
  const std::string digits = std::to_string(k);
  return u"scd" + std::u16string(digits.begin(), digits.end());
}

// A missing key reads as an empty string, so a record field is never left null.
const char16_t* ValueOr(t_iniParser& ini, const char16_t* section, const char16_t* key) {
  const char16_t* v = ini.GetKeyValue(section, key);
  return v != nullptr ? v : u"";
}

}  // namespace

int GetScdList(t_scdList* records, int capacity, const t_path& list, const t_path& versionList) {
  if (records == nullptr || capacity <= 0) return 0;
  t_iniParser names;
  t_iniParser built;
  t_error ignored;
  // Either file failing to parse yields no records at all.
  if (!names.Parse(ignored, list, 936) || !built.Parse(ignored, versionList, 936)) return 0;
  int filled = 0;
  // Sections must run scd0, scd1, … without gaps; the first missing one ends the list.
  for (; filled < capacity; ++filled) {
    const std::u16string section = Section(filled);
    if (names.GetSection(section.c_str()) == nullptr) break;
    t_scdList& r = records[filled];
    r.id = ValueOr(names, section.c_str(), u"id");
    r.name = ValueOr(names, section.c_str(), u"name");
    r.type = ValueOr(names, section.c_str(), u"type");
    // The build record is scanned from scd0 and also stops at capacity or at its first gap; the
    // first section with the same id wins.
    for (int j = 0; j < capacity; ++j) {
      const std::u16string other = Section(j);
      if (built.GetSection(other.c_str()) == nullptr) break;
      if (crt_wcscmp(ValueOr(built, other.c_str(), u"id"), r.id.sz()) != 0) continue;
      // With no matching id, count and enumerate keep whatever the record already held.
      r.count = ValueOr(built, other.c_str(), u"scdcitem");
      r.enumerate = ValueOr(built, other.c_str(), u"scdenumerate");
      break;
    }
  }
  return filled;
}

bool ExtDict_AddSCD(t_error& err, t_heap& heap, const char16_t* path, int order) {
  // The result of AddSCD is not checked; success is returned regardless.
  t_extDict_ng::GetInstance()->AddSCD(err, heap, path, order);
  return t_error::SUCCEED();
}

bool ExtDict_Build(t_error& err, t_heap& heap, const char16_t* path, const char16_t* unused) {
  return t_extDict_ng::GetInstance()->Build(err, heap, path, unused);
}

}  // namespace n_convertor
