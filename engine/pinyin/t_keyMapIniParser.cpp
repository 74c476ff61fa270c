/*
 * Loads and edits the rule lists of one key-map build from INI-style files. Load runs the scheme,
 * fuzzy and correction loaders in turn. Each loader prefers a file in the user's folder, moves a
 * user file aside when it fails to load, and falls back to the system folder's file. LoadFileSp,
 * LoadFuzzy and LoadFileCorrection clear their lists before filling them, so loading again
 * replaces the rules. The Set* methods edit the pair lists in memory and SaveFuzzy writes them
 * back, while FindSp, FindFuzzy and FindCorrection answer lookups from the loaded lists.
 */
#include "t_keyMapIniParser.h"

#include <algorithm>
#include <string>

#include "base/t_fileText.h"
#include "base/t_iniParser.h"
#include "base/t_userHooks.h"
#include "t_iniArrayParser.h"

namespace {

// Matches the size of each side of t_pairNode.
constexpr int c_textUnits = 8;  // 7 characters and a terminator

// A text of 8 or more units is stored empty rather than cut short, and the side always ends in a
// terminator.
void CopySide(char16_t (&out)[c_textUnits], std::u16string_view text) {
  std::fill(std::begin(out), std::end(out), u'\0');
  if (text.size() < c_textUnits) std::copy(text.begin(), text.end(), out);
}

// Only ASCII A–Z are folded; every other unit is returned unchanged.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string LowerCopy(std::u16string_view text) {
  // Keeps at most 7 units before lowering.
  std::u16string out(text.substr(0, c_textUnits - 1));
  for (char16_t& c : out) c = Lower(c);
  return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A scheme name names one file inside the scheme folder; a name that could
// reach another folder is treated as a missing scheme.
bool IsPlainName(std::u16string_view name) {
  // A leading dot rejects "." and ".."; any slash or backslash rejects a path.
  if (name.empty() || name[0] == u'.') return false;
  return name.find_first_of(u"/\\") == std::u16string_view::npos;
}

}  // namespace

const char16_t* const t_keyMapIniParser::c_aItemFuzzy[c_itemFuzzyCount][2] = {
    {u"z", u"zh"},   {u"c", u"ch"},   {u"s", u"sh"},   {u"l", u"n"},      {u"f", u"h"},      {u"r", u"l"},
    {u"an", u"ang"}, {u"en", u"eng"}, {u"in", u"ing"}, {u"ian", u"iang"}, {u"uan", u"uang"},
};
const unsigned t_keyMapIniParser::c_aItemFuzzyBits[c_itemFuzzyCount] = {0x1,  0x2,   0x4,   0x8,   0x10, 0x20,
                                                                        0x80, 0x100, 0x200, 0x400, 0x800};

t_keyMapIniParser::t_pairNode::t_pairNode(std::u16string_view a, std::u16string_view b) {
  CopySide(first, a);
  CopySide(second, b);
}

void t_keyMapIniParser::ResetAll() {
  for (t_pairList* list :
       {&m_initials, &m_finals, &m_zeroFinals, &m_fuzzy, &m_corrections, &m_metadata, &m_gray, &m_committed})
    list->clear();
}

void t_keyMapIniParser::BackupUserFile(const t_path& path) {
  t_error err;
  if (!path.DeleteAndBackup(err)) err.Log();
}

// ---------------------------------------------------------------- loading

bool t_keyMapIniParser::Load(t_error& err, t_keyMapSettings& settings) {
  bool ok = true;
  // A failed loader does not stop the later ones; ok only records the failure.
  if (!LoadSp(err, settings)) ok = err << u"加载双拼方案失败";
  if (!LoadFuzzy(err, settings)) ok = err << u"加载模糊音配置失败";
  if (!LoadCorrection(err, settings)) ok = err << u"加载纠错配置失败";
  return ok;
}

bool t_keyMapIniParser::LoadSp(t_error& err, t_keyMapSettings& settings) {
  // Without double pinyin the scheme lists keep whatever they held.
  if (!settings.shuangPin) return true;

  struct t_candidate {
    const t_path* folder;
    const char16_t* name;
    bool user;
  };
  const std::u16string chosen =
      settings.shuangPinName.empty() ? std::u16string(c_szNameSpDefault) : settings.shuangPinName;
  // Tried in order: chosen name in the user's folder, then in the system folder, then the default
  // name in each. When the chosen name is the default, the last two repeat the first two.
  const t_candidate candidates[4] = {
      {&settings.userFolder, chosen.c_str(), true},
      {&settings.systemFolder, chosen.c_str(), false},
      {&settings.userFolder, c_szNameSpDefault, true},
      {&settings.systemFolder, c_szNameSpDefault, false},
  };
  for (int i = 0; i < 4; ++i) {
    const t_candidate& c = candidates[i];
    if (c.folder->IsEmpty() || !IsPlainName(c.name)) continue;
    // User paths go through t_userHooks::UserFileIn, which can yield an empty path, skipped below.
    const t_path path = c.user ? t_userHooks::UserFileIn(c.folder->sz(), c_szFolderSp, c.name, u".ini")
                               : t_path(*c.folder, c_szFolderSp, c.name, u".ini");
    if (path.IsEmpty()) continue;
    // A missing file leaves its message in err and the next candidate is tried.
    if (!path.FileExists()) {
      err << u"双拼方案不存在：" << path.sz();
      continue;
    }
    if (LoadFileSp(err, path)) {
      // Indexes 2 and 3 are the default-name fallbacks, so success there still adds a note to err.
      if (i >= 2) err << u"使用替换双拼方案：" << path.sz();
      return true;
    }
    err << u"加载双拼方案失败";
    // Only the user's own copy is moved aside; installed files stay put.
    if (c.user) BackupUserFile(path);
    // Logged and reset so the next candidate starts with an empty err.
    err.Log();
    err.Reset();
    // After the user's copy of the default also fails, settings names the default scheme; the
    // system default is still tried.
    if (i == 2) settings.shuangPinName = c_szNameSpDefault;
  }
  // All four candidates failed or were skipped.
  return err << u"加载双拼方案失败";
}

bool t_keyMapIniParser::LoadFileSp(t_error& err, const t_path& path) {
  // The lists are seeded with single-letter defaults so that file entries only override them.
  m_initials.clear();
  m_finals.clear();
  m_zeroFinals.clear();
  LoadDefaultSp();

  t_iniParser ini;
  // On a parse failure the lists hold only the defaults.
  if (!ini.Parse(err, path, 936)) return err << u"无法解析双拼配置文件";
  static const char16_t* const c_aSectInfo[3] = {u"声母", u"韵母", u"零声母音节的韵母"};
  // The section index is passed as the e_spType: initials, finals, zero-initial finals.
  for (int type = 0; type < 3; ++type) {
    t_iniParser::Section* section = ini.GetSection(c_aSectInfo[type]);
    if (section == nullptr) continue;
    for (int k = 0; k < section->order.size(); ++k) {
      const char16_t* key = section->order[k];
      // Keys starting with ';' are treated as comments.
      if (key == nullptr || key[0] == u';') continue;
      const char16_t* value = ini.GetKeyValue(section, key);
      if (value != nullptr) InsertSp(key, value, type);
    }
  }
  return true;
}

void t_keyMapIniParser::LoadDefaultSp() {
  // 25 letters map to themselves: A, E, I, O and U as finals, the rest as initials; V is left out.
  for (char16_t c = u'A'; c <= u'Z'; ++c) {
    if (c == u'V') continue;
    const bool final = c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U';
    const std::u16string letter(1, c);
    InsertSp(letter, letter, final ? e_spFinal : e_spInitial);
  }
}

void t_keyMapIniParser::InsertSp(std::u16string_view pinyin, std::u16string_view code, int type) {
  t_pairList* list = type == e_spInitial     ? &m_initials
                     : type == e_spFinal     ? &m_finals
                     : type == e_spZeroFinal ? &m_zeroFinals
                                             : nullptr;
  if (list == nullptr) return;
  // Zero-initial codes longer than two keys are ignored.
  if (type == e_spZeroFinal && code.size() > 2) return;
  // An existing pinyin (compared exactly) gets its code replaced, so later entries override
  // earlier ones.
  for (t_pairNode& node : *list) {
    if (pinyin == node.first) {
      CopySide(node.second, code);
      return;
    }
  }
  list->emplace_back(pinyin, code);
}

bool t_keyMapIniParser::LoadFuzzy(t_error& err, const t_keyMapSettings& settings) {
  m_fuzzy.clear();
  m_gray.clear();
  m_committed.clear();
  m_metadata.clear();

  // Without a user file the system's rules alone apply.
  const t_path userFuzzy = t_userHooks::UserFileIn(settings.userFolder.sz(), c_szNameFuzzy);
  if (!userFuzzy.IsEmpty() && userFuzzy.FileExists()) {
    if (LoadFileFuzzy(err, userFuzzy, settings.mohuSmart)) return true;
    // A user file that fails is moved aside and the other sources are tried.
    BackupUserFile(userFuzzy);
    err.Reset();
  }
  // In this mode the user's then the system's MoHuYin.ini is read, never with gray pairs.
  if (settings.mohuYin) {
    const t_path userDefault = t_userHooks::UserFileIn(settings.userFolder.sz(), c_szNameMohuyin);
    if (!userDefault.IsEmpty() && userDefault.FileExists()) {
      if (LoadFileFuzzy(err, userDefault, false)) return true;
      BackupUserFile(userDefault);
      err.Reset();
    }
    // A system failure is only logged; LoadFuzzy returns true either way, so Load never counts it
    // as failed.
    if (!LoadFileFuzzy(err, t_path(settings.systemFolder, c_szNameMohuyin), false)) {
      err << u"加载纯模糊音配置失败" << u"模糊音功能已被临时关闭";
      err.Log();
      err.Reset();
    }
    return true;
  }
  // Otherwise the system's Fuzzy.dat, with gray pairs under mohuSmart.
  if (!LoadFileFuzzy(err, t_path(settings.systemFolder, c_szNameFuzzy), settings.mohuSmart)) {
    err << u"加载模糊音配置失败" << u"模糊音功能已被临时关闭";
    err.Log();
    err.Reset();
  }
  return true;
}

bool t_keyMapIniParser::LoadFileFuzzy(t_error& err, const t_path& path, bool withGray) {
  static const char16_t* const sections[4] = {u"Metadata", u"Fuzzy", u"Commit", u"Gray"};
  t_pairList* lists[4] = {&m_metadata, &m_fuzzy, &m_committed, &m_gray};
  // Each entry goes to the list at its section's index in sections.
  const auto sink = [&lists](int section, const char16_t* key, const char16_t* value) {
    lists[section]->emplace_back(key, value);
  };
  // Passing 3 sections leaves Gray, the fourth, unread.
  if (!t_iniArrayParser::Load(err, sink, path, sections, withGray ? 4 : 3)) return err << u"无法解析模糊音配置文件";

  // The last "version" entry wins.
  const t_pairNode* version = nullptr;
  for (const t_pairNode& node : m_metadata) {
    if (std::u16string_view(node.first) == u"version") version = &node;
  }
  // A version other than "1" drops every pair but keeps the metadata; a file without a version
  // keeps its pairs.
  if (version != nullptr && std::u16string_view(version->second) != u"1") {
    m_fuzzy.clear();
    m_gray.clear();
    m_committed.clear();
  }
  return true;
}

bool t_keyMapIniParser::LoadCorrection(t_error& err, const t_keyMapSettings& settings) {
  // With corrections off the list keeps whatever it held.
  if (!settings.correction) return true;
  const t_path user = t_userHooks::UserFileIn(settings.userFolder.sz(), c_szNameCorrection, u".ini");
  if (!user.IsEmpty() && user.FileExists()) {
    if (LoadFileCorrection(err, user)) return true;
    err << u"加载纠错配置失败";
    BackupUserFile(user);
    err.Log();
    err.Reset();
  }
  // As with fuzzy rules, a system failure is only logged and success returned.
  if (!LoadFileCorrection(err, t_path(settings.systemFolder, c_szNameCorrection, u".ini"))) {
    err << u"加载纠错配置失败" << u"纠错功能已被临时关闭";
    err.Log();
    err.Reset();
  }
  return true;
}

bool t_keyMapIniParser::LoadFileCorrection(t_error& err, const t_path& path) {
  m_corrections.clear();
  static const char16_t* const sections[1] = {u"Correction"};
  const auto sink = [this](int, const char16_t* key, const char16_t* value) { m_corrections.emplace_back(key, value); };
  if (!t_iniArrayParser::Load(err, sink, path, sections, 1)) return err << u"无法解析纠错配置文件";
  return true;
}

// ----------------------------------------------------------- pair editing

bool t_keyMapIniParser::FindppPair(const t_pairList& list, std::u16string_view a, std::u16string_view b) {
  // Matches the pair in either order.
  return std::any_of(list.begin(), list.end(), [&](const t_pairNode& n) { return n.Is(a, b) || n.Is(b, a); });
}

// A pair is the same pair in either order: files write z=zh, the editing
// below stores (zh, z), and both must go when the pair is switched off.
void t_keyMapIniParser::DeletePair(t_pairList& list, std::u16string_view a, std::u16string_view b) {
  std::erase_if(list, [&](const t_pairNode& n) { return n.Is(a, b) || n.Is(b, a); });
}

void t_keyMapIniParser::SetFuzzy(std::u16string_view a, std::u16string_view b) {
  // Switching a pair on removes it from the gray list and adds it reversed, unless present in
  // either order: item 0 (z, zh) is stored as (zh, z).
  DeletePair(m_gray, b, a);
  if (!FindppPair(m_fuzzy, a, b)) m_fuzzy.emplace_back(b, a);
}

void t_keyMapIniParser::SetGrayFuzzy(std::u16string_view a, std::u16string_view b) {
  DeletePair(m_fuzzy, b, a);
  // The mirror of SetFuzzy: the pair moves from the fuzzy list to the gray list.
  if (!FindppPair(m_gray, a, b)) m_gray.emplace_back(b, a);
}

void t_keyMapIniParser::SetNoFuzzy(std::u16string_view a, std::u16string_view b) {
  DeletePair(m_fuzzy, b, a);
  DeletePair(m_gray, b, a);
}

void t_keyMapIniParser::SetFuzzyByItem(int item, e_fuzzyType type) {
  if (item < 0 || item >= c_itemFuzzyCount) return;
  const char16_t* a = c_aItemFuzzy[item][0];
  const char16_t* b = c_aItemFuzzy[item][1];
  switch (type) {
    case e_fuzzyOn:
      SetFuzzy(a, b);
      break;
    case e_fuzzyOff:
      SetNoFuzzy(a, b);
      break;
    case e_fuzzyGray:
      SetGrayFuzzy(a, b);
      break;
  }
}

t_keyMapIniParser::e_fuzzyType t_keyMapIniParser::GetFuzzyItemType(int item) const {
  if (item < 0 || item >= c_itemFuzzyCount) return e_fuzzyOff;
  const char16_t* a = c_aItemFuzzy[item][0];
  const char16_t* b = c_aItemFuzzy[item][1];
  if (FindppPair(m_fuzzy, a, b)) return e_fuzzyOn;
  if (FindppPair(m_gray, a, b)) return e_fuzzyGray;
  return e_fuzzyOff;
}

// Stored as (key, spelling); only that order counts as a duplicate.
void t_keyMapIniParser::SetCommitFuzzy(std::u16string_view spelling, std::u16string_view key) {
  if (!std::any_of(m_committed.begin(), m_committed.end(), [&](const t_pairNode& n) { return n.Is(key, spelling); }))
    m_committed.emplace_back(key, spelling);
}

void t_keyMapIniParser::WriteListToFile(t_fileTextWrite& writer, const t_pairList& list, bool plain) {
  for (const t_pairNode& node : list) {
    // Fuzzy and gray pairs are written as first=second, committed ones as first=>second.
    writer.Printf(plain ? u"%s=%s" : u"%s=>%s", node.first, node.second);
    writer.NewLine();
  }
}

bool t_keyMapIniParser::SaveFuzzy(t_error& err, const t_path& userFolder) {
  // UserFileIn can return an empty path; NoUserFile then reports into err.
  const t_path file = t_userHooks::UserFileIn(userFolder.sz(), c_szNameFuzzy);
  if (file.IsEmpty()) return t_userHooks::NoUserFile(err, c_szNameFuzzy);
  t_fileTextWrite writer;
  writer.Printf(u"[%s]", u"Metadata");
  writer.NewLine();
  writer.Printf(u"version=%s", u"1");
  writer.NewLine();
  writer.Printf(u"[%s]", u"Fuzzy");
  writer.NewLine();
  WriteListToFile(writer, m_fuzzy, true);
  writer.NewLine();
  writer.Printf(u"[%s]", u"Gray");
  writer.NewLine();
  WriteListToFile(writer, m_gray, true);
  writer.NewLine();
  // The Gray section is always written, though loading reads it only under mohuSmart.
  writer.Printf(u"[%s]", u"Commit");
  writer.NewLine();
  WriteListToFile(writer, m_committed, false);
  // The text is assembled first; the folder is created only when absent, then Close writes the
  // file.
  if (!userFolder.FolderExists() && !userFolder.CreateFolder(err, false)) return err << u"保存模糊音配置失败";
  if (!writer.Close(err, file, nullptr)) return err << u"保存模糊音配置失败";
  return true;
}

// ---------------------------------------------------------------- queries

bool t_keyMapIniParser::FindSp(char16_t* out, int units, std::u16string_view pinyin, int type) const {
  const t_pairList* list = type == e_spInitial     ? &m_initials
                           : type == e_spFinal     ? &m_finals
                           : type == e_spZeroFinal ? &m_zeroFinals
                                                   : nullptr;
  // units must hold a code of up to two keys plus a terminator.
  if (list == nullptr || out == nullptr || units < 3) return false;
  for (const t_pairNode& node : *list) {
    // The first case-insensitive match decides; an empty or longer code fails without looking
    // further.
    if (!EqualNoCase(node.first, pinyin)) continue;
    const std::u16string_view code(node.second);
    // Codes are one or two keys; anything longer is no code of a scheme.
    if (code.empty() || code.size() > 2) return false;
    for (size_t i = 0; i < code.size(); ++i) out[i] = Lower(code[i]);
    out[code.size()] = 0;
    return true;
  }
  return false;
}

int t_keyMapIniParser::FindFuzzy(std::u16string* out, int max, std::u16string_view text, const t_pairList& list) {
  if (text.empty()) return 0;
  int n = 0;
  for (const t_pairNode& node : list) {
    if (n >= max) break;
    // Exact match on either side gives the other side: with (zh, z), "z" yields "zh" and "zh"
    // yields "z".
    if (text == node.first)
      out[n++] = LowerCopy(node.second);
    else if (text == node.second)
      out[n++] = LowerCopy(node.first);
  }
  return n;
}

bool t_keyMapIniParser::Replace(std::u16string& out, int units, std::u16string_view text, std::u16string_view fragment,
                                std::u16string_view with) {
  // An empty fragment would match everywhere, so it is refused.
  if (fragment.empty()) return false;
  const size_t at = text.find(fragment);
  if (at == std::u16string_view::npos) return false;
  // "zhang" with "zh" replaced by "z" needs 5 - 2 + 1 = 4 units, within units - 1 = 7.
  if (text.size() - fragment.size() + with.size() > static_cast<size_t>(units - 1)) return false;
  out.assign(text.substr(0, at));
  out.append(with);
  out.append(text.substr(at + fragment.size()));
  return true;
}

int t_keyMapIniParser::FindCorrection(std::u16string* out, int max, std::u16string_view spelling) const {
  if (spelling.empty()) return 0;
  int n = 0;
  for (const t_pairNode& node : m_corrections) {
    if (n >= max) break;
    std::u16string corrected;
    // Each rule replaces its second side, at its first occurrence, with its first side, giving at
    // most one spelling per rule.
    if (Replace(corrected, c_textUnits, spelling, node.second, node.first)) out[n++] = std::move(corrected);
  }
  return n;
}
