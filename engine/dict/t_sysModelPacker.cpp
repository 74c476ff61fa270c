/*
 * Collects words, name marks, grams and gram pairs, and checks each against the format's limits as
 * it is added. Pack writes them into one byte vector as three consecutive sections: word lists,
 * jianpin index and bigram model. Cross references (a word's or pair's gram ids, half grams) and
 * total limits are only checked in Pack against the final counts, so the add calls may come in any
 * order. Every rejection leaves its reason in m_error, and Pack sorts m_pairs in place.
 */
#include "dict/t_sysModelPacker.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

// Singles past this index are still written, but they are left out of singleAt, so any longer word
// using one becomes a whole record.
constexpr int kMaxPackedIndex = 0xFFFF;  // longer items name singles by 16-bit index
constexpr int kMaxHalfGram = kMaxGramId;

bool IsSingle(const s_dicItem& w) { return w.m_nPy == 1 && w.m_nChar == 1; }
// The frequency code (at most 2047) with bit 7 of m_attr moved to bit 15; AddWord refuses that bit
// from callers.
int FreqWord(const s_dicItem& w) { return w.m_freq | ((w.m_attr & 0x80) ? 0x8000 : 0); }

}  // namespace

// AddWord pairs this with the comma operator so that it returns -1 instead of false.
bool t_sysModelPacker::Refuse(const std::string& message) {
  m_error = message;
  return false;
}

// Returns the word's position in m_words, which SetName takes; the gram id is checked against the
// grams only in Pack.
int t_sysModelPacker::AddWord(const std::u16string& text, const std::vector<int16_t>& pys, int freq, int gramId,
                              uint8_t attr) {
  if (text.empty() || text.size() > static_cast<size_t>(kMaxSyllables))
    return Refuse("a word must have 1 to 11 UTF-16 units"), -1;
  if (pys.empty() || pys.size() > static_cast<size_t>(kMaxSyllables))
    return Refuse("a word must have 1 to 11 syllables"), -1;
  for (int16_t id : pys) {
    // Ids must also index m_syllables, which PackJianpin reads for each syllable's first letter.
    if (id < 0 || id > kMaxPinyinId || static_cast<size_t>(id) >= m_syllables.size())
      return Refuse("unknown pinyin id " + std::to_string(id)), -1;
  }
  if (freq < 0 || freq > kMaxFreqCode) return Refuse("frequency code " + std::to_string(freq) + " outside 0..2047"), -1;
  if (gramId < 0 || gramId > kMaxGramId) return Refuse("gram id " + std::to_string(gramId) + " outside 0..131071"), -1;
  if (attr & 0x80) return Refuse("attribute bit 7 is reserved for the gram id"), -1;
  s_dicItem item;
  item.m_nPy = static_cast<uint16_t>(pys.size());
  std::copy(pys.begin(), pys.end(), item.m_py);
  item.m_nChar = static_cast<uint16_t>(text.size());
  std::copy(text.begin(), text.end(), item.m_chars);
  item.m_freq = static_cast<uint16_t>(freq);
  item.m_attr = attr;
  item.setGramId(gramId);
  m_words.push_back(item);
  return static_cast<int>(m_words.size()) - 1;
}

// A second call for the same word overwrites the earlier name.
bool t_sysModelPacker::SetName(int word, uint8_t attribute, int32_t value) {
  if (word < 0 || static_cast<size_t>(word) >= m_words.size()) return Refuse("name for an unknown word");
  s_dicItem& item = m_words[static_cast<size_t>(word)];
  item.m_name = 1;
  item.m_nameX = attribute;
  item.m_nameY = value;
  return true;
}

// Grams get ids from 1 in order of addition, with id 0 the empty gram that PackBigram writes
// first; half grams are checked against the final count in Pack.
bool t_sysModelPacker::AddGram(int unigram, int backoff, int pattern, int leftHalf, int rightHalf) {
  if (GramCount() >= kMaxGramId) return Refuse("more than 131,071 grams");
  if (unigram < 0 || unigram > kMaxUnigram)
    return Refuse("unigram cost " + std::to_string(unigram) + " outside 0..16383");
  if (backoff < 0 || backoff > 0xFFFF || pattern < 0 || pattern > 0xFFFF)
    return Refuse("back-off cost or pattern outside 0..65535");
  if (leftHalf < 0 || leftHalf > kMaxHalfGram || rightHalf < 0 || rightHalf > kMaxHalfGram)
    return Refuse("half gram outside 0..131071");
  m_grams.push_back({unigram, backoff, pattern, leftHalf, rightHalf});
  return true;
}

// Chooses the code whose level, with the flag in bit 0, has the cost nearest to cost. On a tie the
// lower code wins, since only a strictly smaller difference replaces best.
int t_sysModelPacker::PairValue(int cost, bool flag) {
  int best = 0;
  for (int code = 1; code < 16; ++code) {
    if (std::abs(PairCost(kValueMap[code] | flag) - cost) < std::abs(PairCost(kValueMap[best] | flag) - cost))
      best = code;
  }
  return kValueMap[best] | (flag ? 1 : 0);
}

bool t_sysModelPacker::AddPair(int first, int second, int cost, bool flag) {
  // Id 0 is the empty gram, so pairs need ids from 1; ids past the grams added are refused only in
  // Pack.
  if (first <= 0 || second <= 0 || first > kMaxGramId || second > kMaxGramId)
    return Refuse("pair of an invalid gram id");
  m_pairs.push_back({first, second, static_cast<uint8_t>(PairValue(cost, flag))});
  return true;
}

bool t_sysModelPacker::Pack(std::vector<unsigned char>& out) {
  if (m_words.empty()) return Refuse("no words");
  int64_t textUnits = 0;
  int names = 0;
  std::set<std::vector<int16_t>> prefixes;
  for (const s_dicItem& w : m_words) {
    // One unit for the length plus one per character, e.g. 3 for a two-character word.
    textUnits += 1 + w.m_nChar;
    names += w.m_name != 0;
    if (w.GetGramId() > GramCount())
      return Refuse("word with gram id " + std::to_string(w.GetGramId()) + " beyond the grams");
    // Pinyins of one and two syllables live in the key table, and each distinct prefix of three or
    // more syllables is one trie node.
    for (int j = 3; j <= w.m_nPy; ++j) prefixes.insert(std::vector<int16_t>(w.m_py, w.m_py + j));
  }
  if (textUnits > kMaxTextUnits) return Refuse("words need more than 2,000,000 text units");
  if (names > kMaxNameRecords) return Refuse("more than 20,000 name records");
  if (prefixes.size() > static_cast<size_t>(kMaxNodes)) return Refuse("pinyins need more than 500,000 trie nodes");
  for (const t_gram& g : m_grams) {
    if (g.left > GramCount() || g.right > GramCount()) return Refuse("half gram beyond the grams");
  }
  for (const t_pair& p : m_pairs) {
    if (p.first > GramCount() || p.second > GramCount()) return Refuse("pair of a gram beyond the grams");
  }
  // A duplicate pair is found only in PackBigram, after the word and jianpin sections are already
  // appended to out.
  PackWords(out);
  PackJianpin(out);
  return PackBigram(out);
}

// Single-syllable words are stored as (character, pinyin id); a longer word
// whose every (character, syllable) is such a word is stored as their
// indexes; anything else as a whole 64-byte record.
void t_sysModelPacker::PackWords(std::vector<unsigned char>& out) {
  // Maps (character, syllable) to a single's index; since emplace does not overwrite, a later
  // duplicate keeps the first one's index.
  std::map<std::pair<char16_t, int16_t>, int> singleAt;
  std::vector<const s_dicItem*> byLength[kMaxSyllables + 1];
  std::vector<const s_dicItem*> whole;
  for (const s_dicItem& w : m_words) {
    if (!IsSingle(w)) continue;
    const int index = static_cast<int>(byLength[1].size());
    byLength[1].push_back(&w);
    if (index <= kMaxPackedIndex) singleAt.emplace(std::make_pair(w.m_chars[0], w.m_py[0]), index);
  }
  for (const s_dicItem& w : m_words) {
    if (IsSingle(w)) continue;
    // Packing needs characters and syllables to pair one to one, so a one-syllable non-single
    // always goes whole and byLength[1] holds only singles.
    bool packable = w.m_nChar == w.m_nPy;
    for (int j = 0; packable && j < w.m_nPy; ++j)
      packable = singleAt.count(std::make_pair(w.m_chars[j], w.m_py[j])) != 0;
    (packable ? byLength[w.m_nPy] : whole).push_back(&w);
  }
  std::vector<const s_dicItem*> packed;
  // packed orders words by syllable count, and a word's position there is the index that the name
  // table uses.
  for (const auto& group : byLength) packed.insert(packed.end(), group.begin(), group.end());
  auto indexOf = [&](const s_dicItem& w, int j) { return singleAt.at(std::make_pair(w.m_chars[j], w.m_py[j])); };

  Append32(out, static_cast<uint32_t>(m_version));
  Append32(out, kFormatNew);
  Append32(out, static_cast<uint32_t>(packed.size()));
  // Writes the sizes of the first kSourceCounts groups; group 0 is always empty.
  for (int k = 0; k < kSourceCounts; ++k) Append32(out, static_cast<uint32_t>(byLength[k].size()));
  Append32(out, static_cast<uint32_t>(whole.size()));
  uint16_t previousChar = 0;
  for (const s_dicItem* w : byLength[1]) {
    // Characters are delta-coded in 16 bits, wrapping modulo 65536: 0x4E00 then 0x4E01 are written
    // as 0x4E00 and 1.
    Append16(out, static_cast<uint16_t>(w->m_chars[0] - previousChar));
    previousChar = w->m_chars[0];
  }
  for (const s_dicItem* w : byLength[1]) Append16(out, static_cast<uint16_t>(w->m_py[0]));
  uint32_t previousPair = 0;
  for (const s_dicItem* w : byLength[2]) {
    // The two single indexes form one 32-bit key, delta-coded with wraparound because words are
    // unsorted. Example: (3, 5) then (3, 9) give 0x30005 and 4.
    const uint32_t pair = (static_cast<uint32_t>(indexOf(*w, 0)) << 16) | static_cast<uint32_t>(indexOf(*w, 1));
    Append32(out, pair - previousPair);
    previousPair = pair;
  }
  for (int k = 3; k <= kMaxSyllables; ++k) {
    for (const s_dicItem* w : byLength[k]) {
      for (int j = 0; j < k; ++j) Append16(out, static_cast<uint16_t>(indexOf(*w, j)));
    }
  }
  // Three parallel columns over the packed words, in packed order: frequency word, 7 attribute
  // bits and the low 16 gram bits.
  for (const s_dicItem* w : packed) Append16(out, static_cast<uint16_t>(FreqWord(*w)));
  for (const s_dicItem* w : packed) Append8(out, w->m_attr & 0x7F);
  for (const s_dicItem* w : packed) Append16(out, w->m_gramLow);
  std::vector<unsigned char> nameEntries;
  int nameCount = 0;
  for (size_t i = 0; i < packed.size(); ++i) {
    if (packed[i]->m_name == 0) continue;
    ++nameCount;
    // Only packed words get entries here, keyed by their packed index.
    Append32(nameEntries, static_cast<uint32_t>(i));
    Append32(nameEntries, static_cast<uint32_t>(packed[i]->m_nameX));
    Append32(nameEntries, static_cast<uint32_t>(packed[i]->m_nameY));
  }
  Append32(out, static_cast<uint32_t>(nameCount));
  out.insert(out.end(), nameEntries.begin(), nameEntries.end());
  unsigned char record[kItemRecordSize];
  for (const s_dicItem* w : whole) {
    w->ToRecord(record);
    out.insert(out.end(), record, record + kItemRecordSize);
  }
}

// Each one-letter key lists one-character words and each two-letter key
// two-character words by the first letters of their syllables, most
// frequent first, each text once.
void t_sysModelPacker::PackJianpin(std::vector<unsigned char>& out) {
  std::vector<const s_dicItem*> byKey[kJpIndexCount];
  auto letter = [&](int16_t id) -> int {
    // A syllable's letter is its first character when that is in a..z; anything else, an empty
    // syllable included, gives -1 and drops the word.
    const char16_t c = m_syllables[static_cast<size_t>(id)].empty() ? 0 : m_syllables[static_cast<size_t>(id)][0];
    return c >= u'a' && c <= u'z' ? c - u'a' : -1;
  };
  for (const s_dicItem& w : m_words) {
    if (w.m_nPy != w.m_nChar || w.m_nPy > 2) continue;
    const int a = letter(w.m_py[0]);
    // One-syllable words get b = 0 only so that the check below passes; their key is just a.
    const int b = w.m_nPy == 2 ? letter(w.m_py[1]) : 0;
    if (a < 0 || b < 0) continue;
    byKey[w.m_nPy == 1 ? a : 26 + a * 26 + b].push_back(&w);
  }
  std::vector<unsigned char> index, records;
  uint32_t first = 0;
  for (auto& words : byKey) {
    // A stable sort by ascending m_freq code, so equal codes keep m_words order and the dedup
    // keeps the first word of each text.
    std::stable_sort(words.begin(), words.end(),
                     [](const s_dicItem* x, const s_dicItem* y) { return x->m_freq < y->m_freq; });
    std::set<std::u16string> seen;
    int count = 0;
    for (const s_dicItem* w : words) {
      if (count == kJianpinPerKey) break;
      if (!seen.insert(std::u16string(w->m_chars, w->m_nChar)).second) continue;
      // Each record has eight 16-bit fields: gram low bits, frequency word, then pinyin and text,
      // each as a byte length plus two slots zero-padded for one-character words.
      Append16(records, w->m_gramLow);
      Append16(records, static_cast<unsigned>(FreqWord(*w)));
      Append16(records, 2u * w->m_nPy);
      for (int j = 0; j < 2; ++j) Append16(records, j < w->m_nPy ? static_cast<uint16_t>(w->m_py[j]) : 0);
      Append16(records, 2u * w->m_nChar);
      for (int j = 0; j < 2; ++j) Append16(records, j < w->m_nChar ? w->m_chars[j] : 0);
      ++count;
    }
    // Per key, the index of its first record and a one-byte count, with 0 for empty keys; counts 2
    // then 3 give starts 0 and 2.
    Append32(index, count == 0 ? 0 : first);
    Append8(index, static_cast<unsigned>(count));
    first += static_cast<uint32_t>(count);
  }
  out.insert(out.end(), index.begin(), index.end());
  // The total record count sits between the index and the records.
  Append32(out, first);
  out.insert(out.end(), records.begin(), records.end());
}

// Grams 0 (none) to G; pairs grouped into the four parts by the high bits of
// their ids, sorted by first then second gram, keys delta-coded within each
// first gram, values as 4-bit level codes plus flag bits.
bool t_sysModelPacker::PackBigram(std::vector<unsigned char>& out) {
  // count includes gram 0; the first kLowRange ids form the low range and the rest the high range.
  const int count = GramCount() + 1;
  const int low = std::min(count, kLowRange);
  const int high = count - low;
  Append32(out, kBigramFormat);
  Append32(out, 0);
  Append32(out, static_cast<uint32_t>(low));
  Append32(out, static_cast<uint32_t>(high));
  for (int id = 0; id < count; ++id) {
    const t_gram g = id == 0 ? t_gram{0, 0, 0, 0, 0} : m_grams[static_cast<size_t>(id - 1)];
    // Half grams are at most 0x1FFFF, so bit 16 moves to bits 15 and 14 of the 14-bit unigram
    // word. Example: left 70000 (0x11170) sets bit 15 and stores 0x1170.
    Append16(out, static_cast<unsigned>(g.unigram | (g.left > 0xFFFF ? 0x8000 : 0) | (g.right > 0xFFFF ? 0x4000 : 0)));
    Append16(out, static_cast<unsigned>(g.backoff));
    Append16(out, static_cast<unsigned>(g.pattern));
    Append16(out, static_cast<unsigned>(g.left & 0xFFFF));
    Append16(out, static_cast<unsigned>(g.right & 0xFFFF));
  }

  // Bit 16 of each id picks the part, e.g. first 70000 with second 5 is part 2. Within one part
  // the high bits agree, so sorting by low bits orders by full id.
  auto partOf = [](const t_pair& p) { return (p.first >> 16) * 2 + (p.second >> 16); };
  std::sort(m_pairs.begin(), m_pairs.end(), [&](const t_pair& x, const t_pair& y) {
    if (partOf(x) != partOf(y)) return partOf(x) < partOf(y);
    if ((x.first & 0xFFFF) != (y.first & 0xFFFF)) return (x.first & 0xFFFF) < (y.first & 0xFFFF);
    return (x.second & 0xFFFF) < (y.second & 0xFFFF);
  });
  // Sorting puts equal pairs side by side, so checking neighbours finds every duplicate.
  for (size_t i = 1; i < m_pairs.size(); ++i) {
    if (m_pairs[i].first == m_pairs[i - 1].first && m_pairs[i].second == m_pairs[i - 1].second)
      return Refuse("pair listed twice");
  }
  std::vector<const t_pair*> parts[kPartCount];
  for (const t_pair& p : m_pairs) parts[partOf(p)].push_back(&p);

  for (int part = 0; part < kPartCount; ++part) {
    // For each part, the pair count for each first gram, indexed by its low 16 bits: parts 0 and 1
    // use the low range, parts 2 and 3 the high range, and zero counts are written too.
    std::vector<uint32_t> perFirst(static_cast<size_t>(part < 2 ? low : high), 0);
    for (const t_pair* p : parts[part]) ++perFirst[static_cast<size_t>(p->first & 0xFFFF)];
    for (uint32_t c : perFirst) Append32(out, c);
  }
  for (const auto& pairs : parts) Append32(out, static_cast<uint32_t>(pairs.size()));
  for (const auto& pairs : parts) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      const bool sameFirst = i > 0 && pairs[i - 1]->first == pairs[i]->first;
      // Second ids are delta-coded within each first gram, starting from the raw low bits: (7, 3),
      // (7, 10), (8, 2) give 3, 7, 2.
      Append16(out, static_cast<unsigned>((pairs[i]->second - (sameFirst ? pairs[i - 1]->second : 0)) & 0xFFFF));
    }
  }
  auto codeOf = [](uint8_t value) {
    // Recovers the 4-bit code by finding the value, with its flag bit cleared, in kValueMap.
    return static_cast<int>(std::find(kValueMap, kValueMap + 16, value & 0xFE) - kValueMap);
  };
  for (const auto& pairs : parts) {
    // Two codes go in each byte, the earlier pair in the high nibble; an odd last pair gets a zero
    // low nibble.
    for (size_t i = 0; i < pairs.size(); i += 2) {
      const int high4 = codeOf(pairs[i]->value);
      const int low4 = i + 1 < pairs.size() ? codeOf(pairs[i + 1]->value) : 0;
      Append8(out, static_cast<unsigned>((high4 << 4) | low4));
    }
  }
  for (const auto& pairs : parts) {
    // Pair i's flag goes to bit i % 8 of byte i / 8, and each part's bytes follow their length: 10
    // pairs take 2 bytes.
    std::vector<unsigned char> flags((pairs.size() + 7) / 8, 0);
    for (size_t i = 0; i < pairs.size(); ++i)
      flags[i / 8] |= static_cast<unsigned char>((pairs[i]->value & 1) << (i % 8));
    Append32(out, static_cast<uint32_t>(flags.size()));
    out.insert(out.end(), flags.begin(), flags.end());
  }
  return true;
}
