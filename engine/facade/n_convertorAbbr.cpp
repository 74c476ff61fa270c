/*
 * Gives the facade access to custom phrases, the installed cell-dictionary list and the
 * extension-dictionary build, mostly by forwarding to the singletons of those subsystems.
 * ConvertAbbr clears the shared g_convertorHeap, takes the shared-memory lock and lets a
 * t_arrayWord page collect the phrases. GetScdList joins two GBK INI files by id. The ExtDict pair
 * first lists cell dictionaries, then builds them into the user's folder.
 */
#include "facade/n_convertorAbbr.h"

#include <string>

#include "auxdict/t_abbrMap.h"
#include "base/ZVos.h"
#include "base/t_iniParser.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "dict/t_extDict_ng.h"
#include "facade/n_convertorSupport.h"
#include "pinyin/t_arrayWord.h"

namespace n_convertor {

// count is zeroed and the arena cleared first, so every early return leaves no candidates. A null
// composition or output is success with nothing found, while a missing phrase map or a failed
// version check is an error.
bool ConvertAbbr(t_error& err, const char16_t* comp, int first, int capacity, t_candEntry** out, int& count) {
  count = 0;
  g_convertorHeap.Clear();
  t_abbrMap* abbr = t_abbrMap::Instance();
  if (abbr == nullptr || !abbr->CheckVersion(err, false)) return err << u"自定义短语转换失败";
  if (comp == nullptr || out == nullptr) return t_error::SUCCEED();
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"自定义短语转换失败";
  t_arrayWord list(lock, out, first, capacity, 0, nullptr, g_convertorHeap);
  if (!list.BeReady()) return t_error::SUCCEED();
  const int added = list.AddPhrases(lock, *abbr, comp, g_convertorHeap);
  // A zero or negative result of AddPhrases is passed on as the count without filling the page.
  count = added > 0 ? list.FillCand() : added;
  return t_error::SUCCEED();
}

int ReadAbbrEntry(t_abbrEntry* entries, int capacity, const t_path& path) {
  return t_abbrMap::ReadAbbrEntry(entries, capacity, path.sz());
}

bool WriteAbbrEntry(const t_abbrEntry* entries, int count, const t_path& path) {
  return t_abbrMap::WriteAbbrEntry(entries, count, path.sz());
}

namespace {

std::u16string SectionName(int i) {
  std::u16string name = u"scd";
  // to_string gives narrow digits, which are widened one by one: 12 gives scd12.
  for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
  return name;
}

void Copy(t_str& out, const char16_t* value) { out = value != nullptr ? value : u""; }

}  // namespace

int GetScdList(t_scdList* records, int capacity, const t_path& listFile, const t_path& versionFile) {
  t_error err;
  t_iniParser list;
  t_iniParser versions;
  if (records == nullptr || !list.Parse(err, listFile, ZV_CP_GBK) || !versions.Parse(err, versionFile, ZV_CP_GBK)) {
    return 0;
  }
  int filled = 0;
  for (; filled < capacity; ++filled) {
    t_iniParser::Section* section = list.GetSection(SectionName(filled).c_str());
    if (section == nullptr) break;
    t_scdList& record = records[filled];
    Copy(record.id, list.GetKeyValue(section, u"id"));
    Copy(record.name, list.GetKeyValue(section, u"name"));
    Copy(record.type, list.GetKeyValue(section, u"type"));
    // The version list is scanned from scd0, also bounded by capacity and stopping at its first
    // gap. The first section with the same id wins; when none matches, the record's item count and
    // enumeration are left as they were.
    for (int j = 0; j < capacity; ++j) {
      t_iniParser::Section* version = versions.GetSection(SectionName(j).c_str());
      if (version == nullptr) break;
      const char16_t* id = versions.GetKeyValue(version, u"id");
      // A version section without an id is skipped.
      if (id == nullptr || std::u16string_view(id) != std::u16string_view(record.id.sz())) continue;
      Copy(record.itemCount, versions.GetKeyValue(version, u"scdcitem"));
      Copy(record.enumeration, versions.GetKeyValue(version, u"scdenumerate"));
      break;
    }
  }
  return filled;
}

bool ExtDict_AddSCD(t_error& err, t_heap& heap, const char16_t* path, int order) {
  return t_extDict_ng::GetInstance()->AddSCD(err, heap, path, order);
}

bool ExtDict_Build(t_error& err, t_heap& heap, const char16_t* userFolder, const char16_t*) {
  if (userFolder == nullptr) return err << u"扩展词库目录为空";
  // Build announces the extension-dictionary serial when it succeeds.
  return t_extDict_ng::GetInstance()->Build(
      err, heap, t_userHooks::UserFileIn(userFolder, t_extDict_ng::c_fileName).sz(), nullptr);
}

}  // namespace n_convertor
