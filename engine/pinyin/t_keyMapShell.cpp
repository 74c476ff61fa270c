/*
 * Builds the key map by deriving, for every syllable, the keys that may be typed for it and
 * writing them into the shared table. Construct loads the rule lists and switches, then
 * InsertRules expands each syllable into its own form, its v form and its fuzzy or gray partner
 * forms. Each form becomes full-pinyin and double-pinyin keys through InsertQP and InsertSP.
 * t_keyMapMaker keeps keys sorted by text and each key's readings sorted by pinyin id, merging
 * repeats, so insertion order does not matter. FillToKeyMap, run after Construct, serializes the
 * maker into header, keys, readings and first-character buckets.
 */
#include "t_keyMapShell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace n_keyMapTable;

namespace {

// Capacity passed to each fuzzy or gray partner lookup.
constexpr int c_maxPartners = 5;
constexpr int c_maxCorrections = 6;
// Weight of fuzzy, gray and committed readings, against 1.0 for a syllable's own spelling and its
// v form.
constexpr float c_fuzzyWeight = 0.9f;

// Lowers ASCII letters only; other units compare exactly.
char16_t ShellLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool ShellEqualNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char16_t x, char16_t y) { return ShellLower(x) == ShellLower(y); });
}

}  // namespace

// ------------------------------------------------------------------ maker

bool t_keyMapShell::t_keyMapMaker::Add(std::u16string_view key, int id, float weight, bool fuzzy, bool cover,
                                       int32_t flags, bool gray) {
  if (key.empty() || key.size() > c_keyUnits) return false;
  // Keys stay sorted by text through binary search, so a new key is inserted at its place.
  auto keyIt = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                                [](const t_NodeKey& k, std::u16string_view v) { return k.View() < v; });
  if (keyIt == m_keys.end() || keyIt->View() != key) {
    t_NodeKey entry{};
    std::copy(key.begin(), key.end(), entry.text);
    entry.length = static_cast<int16_t>(key.size());
    keyIt = m_keys.insert(keyIt, std::move(entry));
  }
  std::vector<t_NodePy>& pys = keyIt->pys;
  auto pyIt = std::lower_bound(pys.begin(), pys.end(), id, [](const t_NodePy& p, int v) { return p.id < v; });
  // A repeated id merges into the existing reading. The weight is the larger, cover and fuzzy hold
  // only if every add set them, gray holds only if the reading stays fuzzy and every add was gray,
  // and flags are ORed. Example: weight 0.5 fuzzy, then 0.25 not fuzzy, gives 0.5, not fuzzy and
  // not gray.
  if (pyIt != pys.end() && pyIt->id == id) {
    // The merge is order-free: the readings do not depend on rule order.
    pyIt->weight = std::max(pyIt->weight, weight);
    pyIt->cover = pyIt->cover && cover;
    pyIt->fuzzy = pyIt->fuzzy && fuzzy;
    pyIt->gray = pyIt->fuzzy && pyIt->gray && gray;
    pyIt->flags |= flags;
    return true;
  }
  // A new reading is gray only when it is fuzzy. m_pyCount counts distinct key-and-id pairs and
  // sizes the reading array.
  pys.insert(pyIt, t_NodePy{static_cast<int16_t>(id), weight, flags, cover, fuzzy, fuzzy && gray});
  ++m_pyCount;
  return true;
}

bool t_keyMapShell::t_keyMapMaker::Add(const t_pySpellings& spellings, std::u16string_view key,
                                       std::u16string_view spelling, float weight, bool fuzzy, bool cover,
                                       int32_t flags, bool gray) {
  // A negative id means the spelling is no syllable, and nothing is added.
  const int id = spellings.FindId(spelling);
  return id >= 0 && Add(key, id, weight, fuzzy, cover, flags, gray);
}

const t_keyMapShell::t_keyMapMaker::t_NodeKey* t_keyMapShell::t_keyMapMaker::Find(std::u16string_view key) const {
  auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                             [](const t_NodeKey& k, std::u16string_view v) { return k.View() < v; });
  return it != m_keys.end() && it->View() == key ? &*it : nullptr;
}

void t_keyMapShell::t_keyMapMaker::Reset() {
  m_keys.clear();
  m_pyCount = 0;
}

void t_keyMapShell::t_keyMapMaker::Dump(const t_pySpellings& spellings) const {
  if (m_keys.empty()) {
    std::printf("empty !\r\n");
    return;
  }
  auto narrow = [](std::u16string_view s) { return std::string(s.begin(), s.end()); };
  for (const t_NodeKey& key : m_keys) {
    std::printf("key : %s\r\n", narrow(key.View()).c_str());
    for (const t_NodePy& py : key.pys) {
      const char16_t* spelling = spellings.GetSpelling(py.id);
      std::printf("\t%s\t: %f\r\n", narrow(spelling ? spelling : u"").c_str(), static_cast<double>(py.weight));
    }
  }
}

// ---------------------------------------------------------------- builder

void t_keyMapShell::Reset() {
  m_maker.Reset();
  m_prepared = false;
}

// Syllables starting with a, e or o have an empty initial. Otherwise the initial is one unit, or
// two when the second is h. Examples: zhang gives zh + ang, ma gives m + a, an gives an empty
// initial + an.
void t_keyMapShell::ParsePy(std::u16string_view spelling, std::u16string& initial, std::u16string& final) {
  size_t split = 0;
  if (!spelling.empty() && spelling[0] != u'a' && spelling[0] != u'e' && spelling[0] != u'o')
    split = (spelling.size() > 1 && spelling[1] == u'h') ? 2 : 1;
  initial.assign(spelling.substr(0, split));
  final.assign(spelling.substr(split));
}

bool t_keyMapShell::IsZhChSh(std::u16string_view initial) {
  return initial == u"zh" || initial == u"ch" || initial == u"sh";
}

bool t_keyMapShell::Construct(t_error& err, t_keyMapSettings& settings, const t_pySpellings& spellings) {
  // m_spellings is set first because InsertRules reads it; a failed rule load leaves the builder
  // unprepared.
  m_spellings = &spellings;
  Reset();
  if (!m_parser.Load(err, settings)) return false;

  m_shuangPin = settings.shuangPin;
  // Full-pinyin keys are made when either full pinyin, or full spellings within double pinyin, is
  // on.
  m_quanPin = settings.quanPin || settings.allowQuanPin;
  m_superSPJP = settings.superSPJP;
  // The user's Fuzzy.dat keeps its chosen pairs while fuzzy pinyin is off
  // (they come back when it is switched on): off, they make no readings.
  m_fuzzy = settings.mohuYin;
  // Committed pairs are always inserted, so they alone make the map fuzzy; gray pairs do not count
  // here.
  m_fuzzyInMap = (m_fuzzy && !m_parser.GetFuzzyList().empty()) || !m_parser.GetCommittedFuzzyList().empty();
  m_correction = settings.correction;
  m_zcs = settings.zcsForZhChSh;
  m_smartFuzzy = settings.mohuSmart;
  // The default map is full pinyin only, with zh/ch/sh abbreviation and no fuzzy readings.
  m_defaultMap = !m_shuangPin && !m_fuzzyInMap && m_zcs;

  InsertRules();
  m_prepared = true;
  return true;
}

bool t_keyMapShell::CreatePyListFromU2VRule(const t_pyInfoNode& node, t_pyInfoNode& out) {
  const std::u16string_view ini = node.initial;
  const std::u16string_view fin = node.final;
  const bool jqxy = ShellEqualNoCase(ini, u"j") || ShellEqualNoCase(ini, u"q") || ShellEqualNoCase(ini, u"x") ||
                    ShellEqualNoCase(ini, u"y");
  const bool ln = ShellEqualNoCase(ini, u"l") || ShellEqualNoCase(ini, u"n");
  // Applies to j, q, x and y with u, un or uan, and to those four plus l and n with ue, ignoring
  // ASCII case. Example: lue gives lve, ju gives jv.
  const bool applies =
      (jqxy && (ShellEqualNoCase(fin, u"u") || ShellEqualNoCase(fin, u"un") || ShellEqualNoCase(fin, u"uan"))) ||
      ((jqxy || ln) && ShellEqualNoCase(fin, u"ue"));
  if (!applies) return false;
  out = node;
  // Every matching final starts with u, so its first unit becomes v.
  out.final[0] = u'v';
  return true;
}

void t_keyMapShell::CreatePyListFromFuzzyRule(const t_pyInfoNode& node, bool gray,
                                              std::vector<t_pyInfoNode>& out) const {
  auto partners = [&](const std::u16string& text, std::vector<std::u16string>& list) {
    std::u16string found[c_maxPartners];
    const int n =
        gray ? m_parser.FindGrayFuzzy(found, c_maxPartners, text) : m_parser.FindFuzzy(found, c_maxPartners, text);
    list.assign(found, found + n);
    list.push_back(text);  // the text itself comes last
  };
  std::vector<std::u16string> initials, finals;
  // An empty initial has no partners and stays as the only choice.
  if (node.initial.empty())
    initials.push_back(node.initial);
  else
    partners(node.initial, initials);
  partners(node.final, finals);

  // Every partner initial is paired with every partner final except the node's own pair, which is
  // last in both lists. Example: zh with partner z and ang with partner an give z+an, z+ang and
  // zh+an.
  const size_t lastI = initials.size() - 1, lastF = finals.size() - 1;
  for (size_t i = 0; i < initials.size(); ++i) {
    for (size_t f = 0; f < finals.size(); ++f) {
      if (i == lastI && f == lastF) continue;  // the node itself
      // Combinations longer than a key can hold are dropped.
      if (initials[i].size() + finals[f].size() > c_keyUnits) continue;
      out.push_back(t_pyInfoNode{initials[i], finals[f], node.weight, true, gray});
    }
  }
}

void t_keyMapShell::InsertRules() {
  const int count = m_spellings->GetCount();
  for (int id = 0; id < count; ++id) {
    // A syllable's own spelling weighs 1.0 and is neither fuzzy nor gray.
    t_pyInfoNode self{{}, {}, 1.0f, false, false};
    ParsePy(m_spellings->GetSpelling(id), self.initial, self.final);

    std::vector<t_pyInfoNode> nodes{self};
    t_pyInfoNode vForm;
    if (CreatePyListFromU2VRule(self, vForm)) nodes.push_back(vForm);

    // Only the own and v forms get partners; partners appended to nodes are not expanded again.
    // Fuzzy and gray partners may coincide, and the maker merges them.
    const size_t primary = nodes.size();
    for (size_t p = 0; p < primary; ++p) {
      // Partner forms take c_fuzzyWeight rather than the base's weight.
      const t_pyInfoNode base{nodes[p].initial, nodes[p].final, c_fuzzyWeight, false, false};
      if (m_fuzzy) CreatePyListFromFuzzyRule(base, false, nodes);
      if (m_smartFuzzy) CreatePyListFromFuzzyRule(base, true, nodes);
    }
    for (const t_pyInfoNode& node : nodes) {
      if (m_quanPin) InsertQP(node, id);
      if (m_shuangPin) InsertSP(node, id);
    }
  }
  InsertCommittedFuzzy();
}

void t_keyMapShell::InsertCommittedFuzzy() {
  for (const t_keyMapIniParser::t_pairNode& pair : m_parser.GetCommittedFuzzyList())
    m_maker.Add(*m_spellings, pair.first, pair.second, c_fuzzyWeight, true, false, e_ruleCommitted, false);
  // In full pinyin the key so also reads sou, as a fuzzy reading at full weight.
  if (m_quanPin) m_maker.Add(*m_spellings, u"so", u"sou", 1.0f, true, false, e_ruleSo, false);
}

void t_keyMapShell::InsertQP(const t_pyInfoNode& node, int id) {
  const std::u16string key = node.initial + node.final;
  // Gray nodes and double-pinyin builds get only the full key, with no corrections or
  // abbreviations. Example: zhang at weight 1.0 gives key zhang at 1.0, its corrections at 0.2 and
  // its abbreviations at 0.5.
  if (!node.gray && !m_shuangPin) {
    if (m_correction) InsertQPCorrection(key, id, 0.2f * node.weight, node.fuzzy, false);
    InsertQPJP(node, id, 0.5f * node.weight);
  }
  m_maker.Add(key, id, node.weight, node.fuzzy, false, e_ruleQP, node.gray);
}

void t_keyMapShell::InsertQPCorrection(const std::u16string& spelling, int id, float weight, bool fuzzy, bool cover) {
  std::u16string corrected[c_maxCorrections];
  // At most c_maxCorrections corrected spellings are added, each flagged as a correction with the
  // caller's cover.
  const int n = m_parser.FindCorrection(corrected, c_maxCorrections, spelling);
  for (int i = 0; i < n; ++i) m_maker.Add(corrected[i], id, weight, fuzzy, cover, e_ruleCorrect, false);
}

void t_keyMapShell::InsertQPJP(const t_pyInfoNode& node, int id, float weight) {
  // Abbreviation keys are always cover readings.
  auto add = [&](std::u16string_view key, float w) { m_maker.Add(key, id, w, node.fuzzy, true, e_ruleQPJP, false); };
  const std::u16string& ini = node.initial;
  const std::u16string& fin = node.final;
  if (!ini.empty()) {
    // With z, c, s abbreviation, zh gives z at the full abbreviation weight and zh at half of it.
    if (m_zcs && IsZhChSh(ini)) {
      add(std::u16string_view(ini).substr(0, 1), weight);
      add(ini, 0.5f * weight);
    } else {
      add(ini, weight);
    }
  } else if (m_zcs && fin.size() >= 2) {
    add(std::u16string_view(fin).substr(0, 1), weight);
  }
  // Each proper prefix that is not itself a syllable is added. Example: zhang tries zha and zhan,
  // both syllables, so neither is added.
  for (size_t k = 1; k < fin.size(); ++k) {
    const std::u16string partial = ini + fin.substr(0, k);
    if (!m_spellings->IsSyllable(partial)) add(partial, weight);
  }
}

void t_keyMapShell::InsertSP(const t_pyInfoNode& node, int id) {
  char16_t codeI[3], codeF[3];
  if (!node.initial.empty()) {
    // Both codes must exist in the scheme, or the node makes no double-pinyin key.
    if (!m_parser.FindSp(codeI, 3, node.initial, t_keyMapIniParser::e_spInitial) ||
        !m_parser.FindSp(codeF, 3, node.final, t_keyMapIniParser::e_spFinal))
      return;
    // The initial code alone is an abbreviation at a quarter of the weight, skipped for gray
    // nodes.
    if (!node.gray) m_maker.Add(codeI, id, 0.25f * node.weight, node.fuzzy, true, e_ruleSPJP, false);
    m_maker.Add(std::u16string(codeI) + codeF, id, node.weight, node.fuzzy, false, e_ruleSP, node.gray);
    return;
  }
  // A zero-initial syllable uses its zero-final code as the whole key.
  if (!m_parser.FindSp(codeF, 3, node.final, t_keyMapIniParser::e_spZeroFinal)) return;
  m_maker.Add(codeF, id, node.weight, node.fuzzy, false, e_ruleSP, node.gray);
  // With SuperSPJP on, the code's first unit alone abbreviates it at a quarter of the weight.
  if (m_superSPJP && !node.gray)
    m_maker.Add(std::u16string_view(codeF, 1), id, 0.25f * node.weight, node.fuzzy, true, e_ruleSPJP, false);
}

bool t_keyMapShell::FillToKeyMap(t_error& err, const t_lockerMemSharable&, uint8_t* table, uint32_t size,
                                 t_keyHashItem* buckets) const {
  // The table must hold at least the maker's bytes; the buckets are cleared before filling.
  if (table == nullptr || size < GetSize()) return err << u"没有足够的空间来填充键音表";
  const auto& keys = m_maker.Keys();
  auto* header = reinterpret_cast<t_header*>(table);
  header->magic = c_magic;
  header->keyCount = m_maker.GetKeyCount();
  header->pyCount = m_maker.GetPyCount();
  auto* keyRecords = reinterpret_cast<t_key*>(table + sizeof(t_header));
  auto* pyRecords = reinterpret_cast<t_py*>(table + t_header::GetSize(header->keyCount, 0));
  std::memset(buckets, 0, sizeof(t_keyHashItem) * c_bucketCount);

  int32_t pyIndex = 0;
  int bucket = -1;
  int32_t bucketFirst = 0;
  for (int32_t k = 0; k < header->keyCount; ++k) {
    const t_keyMapMaker::t_NodeKey& key = keys[static_cast<size_t>(k)];
    t_key& record = keyRecords[k];
    // Zeroing each record first leaves zeros after a shorter key's text, as CheckLocalInfoValid
    // expects.
    std::memset(&record, 0, sizeof(record));
    record.cbText = static_cast<uint16_t>(2 * key.length);
    std::copy(key.text, key.text + key.length, record.text);
    record.pyCount = static_cast<int32_t>(key.pys.size());
    // Readings are laid out in key order, so firstPy is the running count of readings written.
    record.firstPy = pyIndex;

    bool allCover = true;
    for (const t_keyMapMaker::t_NodePy& node : key.pys) {
      t_py& py = pyRecords[pyIndex++];
      std::memset(&py, 0, sizeof(py));
      py.id = node.id;
      py.weight = node.weight;
      py.flags = node.flags;
      py.cover = node.cover;
      py.fuzzy = node.fuzzy;
      py.gray = node.gray;
      allCover = allCover && node.cover;
    }

    // Keys are sorted, so keys sharing a first character form one run. A new run closes the
    // previous bucket's count and opens the next. Example: keys a, ai, an, b give a's bucket first
    // 0 and count 3, when a has a bucket.
    if (k == 0 || key.text[0] != keys[static_cast<size_t>(k - 1)].text[0]) {
      if (bucket >= 0) buckets[bucket].count = k - bucketFirst;
      // A negative bucket means the character has none; its keys are written but not indexed.
      bucket = BucketOf(key.text[0]);
      bucketFirst = k;
      if (bucket >= 0) buckets[bucket].first = k;
    }
    const int32_t position = k - bucketFirst;
    // The key's bit in its run is set when every one of its readings is a cover reading; keys past
    // the 32nd in a run get no bit.
    if (bucket >= 0 && allCover && position < 32) buckets[bucket].coverMask |= 1u << position;
  }
  // The last run's count is closed after the loop.
  if (bucket >= 0) buckets[bucket].count = header->keyCount - bucketFirst;
  return true;
}
