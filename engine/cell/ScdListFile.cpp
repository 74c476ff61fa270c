/*
 * Keeps the build record as a vector of fixed-size SLFItem entries and moves them to and from a
 * GBK INI file, one section scd0, scd1, ... per entry. Open and the path form of Add fill the
 * vector, UpdateOK copies each scdver into extver, and Save rewrites the whole file from the
 * vector. ListNeedUpdateFiles reports entries whose extver is below their scdver.
 */
#include "cell/ScdListFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/t_file.h"
#include "base/t_iniParser.h"
#include "base/t_userHooks.h"
#include "cell/SCDFileHeader.h"
#include "cell/n_scdFolder.h"

namespace {

// Copies text into a field of `units`, cut to fit with its terminator;
// false when it was cut. A cut file name is another file's, so an entry
// whose file name does not fit is not kept.
bool CopyField(char16_t* field, size_t units, const char16_t* text) {
  size_t n = 0;
  // Copies at most units - 1 units so the terminator fits: with units 4 and text "abcdef" the
  // field gets "abc" and the call returns false because text[3] is not zero. A null text leaves an
  // empty field and counts as fitting.
  for (; text != nullptr && text[n] != 0 && n + 1 < units; ++n) field[n] = text[n];
  field[n] = 0;
  return text == nullptr || text[n] == 0;
}

void SectionName(char16_t (&out)[32], size_t index) { crt_swprintf(out, 32, u"scd%d", static_cast<int>(index)); }

}  // namespace

ScdListFile::ScdListFile(const char16_t* path) : m_path(path != nullptr ? path : u"") {}

bool ScdListFile::Open(t_error& err, const char16_t* path) {
  m_path = t_path(path != nullptr ? path : u"");
  t_iniParser ini;
  if (!ini.Parse(err, m_path, ZV_CP_GBK)) return false;
  if (ini.GetSection(u"scdlist") == nullptr) return t_error::SUCCEED();
  // Sections are looked up by index until the first missing one, so a gap ends the list; an entry
  // skipped for its file name does not end it.
  for (size_t i = 0;; ++i) {
    char16_t name[32];
    SectionName(name, i);
    t_iniParser::Section* section = ini.GetSection(name);
    if (section == nullptr) break;
    SLFItem item{};
    if (!CopyField(item.filename, SLFItem::c_fileUnits, ini.GetKeyValue(section, u"filename"))) continue;
    CopyField(item.id, SLFItem::c_idUnits, ini.GetKeyValue(section, u"id"));
    const char16_t* extver = ini.GetKeyValue(section, u"extver");
    const char16_t* scdver = ini.GetKeyValue(section, u"scdver");
    item.extver = extver != nullptr ? crt__wtoi(extver) : 0;
    item.scdver = scdver != nullptr ? crt__wtoi(scdver) : 0;
    m_items.push_back(item);
  }
  return t_error::SUCCEED();
}

bool ScdListFile::Add(const char16_t* filename, const char16_t* id, int32_t extver, int32_t scdver,
                      const char16_t* enumerate, int32_t count) {
  SLFItem item{};
  if (!CopyField(item.filename, SLFItem::c_fileUnits, filename)) return false;
  CopyField(item.id, SLFItem::c_idUnits, id);
  item.extver = extver;
  item.scdver = scdver;
  CopyField(item.scdenumerate, SLFItem::c_enumUnits, enumerate);
  item.scdcitem = count;
  m_items.push_back(item);
  return true;
}

bool ScdListFile::Add(t_error& err, const char16_t* path) {
  // Only the part after the last slash names the file, which is then looked up in the user's scd
  // folder.
  const char16_t* slash = crt_wcsrchr(path, u'/');
  const char16_t* name = slash != nullptr ? slash + 1 : path;
  const t_path stored = t_userHooks::GetUserFile(n_scd::c_scdFolderName, name);
  if (stored.IsEmpty()) return t_userHooks::NoUserFile(err, name);
  t_fileRead file;
  if (!file.Open(err, stored)) return false;
  SCDFileHeader h{};
  if (!file.Read(err, reinterpret_cast<unsigned char*>(&h), sizeof h)) return false;
  h.TerminateTexts();
  char16_t id[SLFItem::c_idUnits];
  // The header's 32-unit id is taken only up to its first 16 units, and CopyField keeps at most 15
  // of them.
  CopyField(id, SLFItem::c_idUnits, std::u16string(h.id, SLFItem::c_idUnits).c_str());
  for (SLFItem& item : m_items) {
    // Entries match by id when the header has one, otherwise by file name. A match only takes the
    // new content version, so its extver stays behind until UpdateOK.
    const bool same = id[0] != 0 ? crt_wcscmp(item.id, id) == 0 : crt_wcscmp(item.filename, name) == 0;
    if (same) {
      item.scdver = h.contentVersion;
      return true;
    }
  }
  // A new entry starts with extver 0, so ListNeedUpdateFiles reports it whenever its content
  // version is above 0. Its count includes the attached records, clamped to the 32-bit range.
  const int64_t count = int64_t{h.groupWordCount} + h.flatCount + h.attachedCount;
  return Add(name, id, 0, h.contentVersion, h.examples,
             static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX)));
}

bool ScdListFile::Save(t_error& err) {
  if (m_path.IsEmpty()) return t_userHooks::NoUserFile(err, n_scd::c_buildRecordName);
  t_iniParser ini;
  // Sections are renumbered from scd0 in vector order, so entries left out by Open are dropped
  // from the file.
  ini.SetKeyValue(u"scdlist", u"count", static_cast<unsigned int>(m_items.size()));
  ini.SetKeyValue(u"scdlist", u"version", u"1");
  for (size_t i = 0; i < m_items.size(); ++i) {
    const SLFItem& item = m_items[i];
    char16_t name[32];
    SectionName(name, i);
    // Texts taken from dictionary headers stay on their line.
    ini.SetKeyValue(name, u"filename", n_scd::OneLine(item.filename).c_str());
    ini.SetKeyValue(name, u"id", n_scd::OneLine(item.id).c_str());
    ini.SetKeyValue(name, u"extver", static_cast<unsigned int>(item.extver));
    ini.SetKeyValue(name, u"scdver", static_cast<unsigned int>(item.scdver));
    ini.SetKeyValue(name, u"scdenumerate", n_scd::OneLine(item.scdenumerate).c_str());
    ini.SetKeyValue(name, u"scdcitem", static_cast<unsigned int>(item.scdcitem));
  }
  return ini.Save(err, m_path, ZV_CP_GBK);
}

bool ScdListFile::UpdateOK(t_error& err) {
  // Without a path nothing is marked and false is returned with no error set, unlike Save.
  if (m_path.IsEmpty()) return false;
  for (SLFItem& item : m_items) item.extver = item.scdver;
  return Save(err);
}

const SLFItem* ScdListFile::GetItem(const char16_t* id) const {
  for (const SLFItem& item : m_items)
    if (crt_wcscmp(item.id, id) == 0) return &item;
  return nullptr;
}

void ScdListFile::GetFileList(std::vector<t_str>& out) const {
  for (const SLFItem& item : m_items) out.emplace_back(item.filename);
}

void ScdListFile::ListNeedUpdateFiles(std::vector<t_str>& out) const {
  for (const SLFItem& item : m_items)
    if (item.extver < item.scdver) out.emplace_back(item.filename);
}
