/*
 * Builds person-name candidate entries on the driver's heap. convertName runs the name mode: it
 * takes the shared-memory lock and builds the syllable network and syllable-string list. The entry
 * loader then adds its name words. Unless the previous name type was surname-only, it also
 * rebuilds the word lattice with name making and passes the resulting name set to fillNameEntrys.
 * fillPrimNameEntry serves a normal conversion. Every entry and lstring made here lives on
 * m_ctx.heap and is not released here.
 */
#include "pinyin/t_nameCandMaker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/i_candidateFilter.h"
#include "dict/t_gramAdaptor.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_convertPyParams.h"
#include "pinyin/t_entryLoader.h"
#include "pinyin/t_nameArc.h"
#include "pinyin/t_nameEntry.h"
#include "pinyin/t_nameSet.h"
#include "pinyin/t_pyNetNormalMaker.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_pysListMaker.h"
#include "pinyin/t_wordArc.h"
#include "pinyin/t_wordList.h"
#include "pinyin/t_wordListMaker.h"

namespace {

// Cap on the keys converted when the parameters give no explicit length.
constexpr int c_maxConvert = 100;
// The name type of names and the last-name mode's type.
constexpr uint8_t c_nameType = 64;
constexpr uint8_t c_typeSurnameOnly = 16;
constexpr uint8_t c_typeLastName = 2;

// Needs a part with a word arc; the text is the system dictionary's lstring for that word id.
const unsigned char* PartText(const t_nameArc* part) {
  return t_sysDict::Instance().GetWordLstr(part->m_wordArc->m_wordId);
}

}  // namespace

// Comparing through uintptr_t gives one consistent order for unrelated pointers, which the sort
// and lower_bound in fillNameEntrys rely on.
int t_nameCandMaker::entry_int_pair_cmp(const t_entryIntPair& a, const t_entryIntPair& b) {
  const auto x = reinterpret_cast<uintptr_t>(a.entry);
  const auto y = reinterpret_cast<uintptr_t>(b.entry);
  return x > y ? 1 : x < y ? -1 : 0;
}

bool t_nameCandMaker::TakeBuffers(unsigned char*& pys, unsigned char*& segs, unsigned char*& text) {
  // Calloc zeroes each buffer, so each starts as an empty lstring ready for Cat.
  pys = static_cast<unsigned char*>(m_ctx.heap.Calloc(c_pathBytes));
  segs = static_cast<unsigned char*>(m_ctx.heap.Calloc(c_pathBytes));
  text = static_cast<unsigned char*>(m_ctx.heap.Calloc(c_pathBytes));
  return pys != nullptr && segs != nullptr && text != nullptr;
}

void t_nameCandMaker::AppendParts(t_nameArc* const* parts, int count, unsigned char* pys, unsigned char* segs,
                                  unsigned char* text) {
  // The three lstrings grow in step, part by part, so syllables, segment ends and text stay in the
  // same order. Parts without a word arc or syllable run, such as the null third part of a
  // two-part name, add nothing.
  for (int k = 0; k < count && k < 3; ++k) {
    const t_nameArc* part = parts[k];
    if (part == nullptr || part->m_wordArc == nullptr || part->m_wordArc->m_pysArc == nullptr) continue;
    const t_pysArc* run = part->m_wordArc->m_pysArc;
    n_lstring::Cat(pys, c_pathBytes, run->m_pys);
    n_lstring::Cat(segs, c_pathBytes, run->m_ends);
    n_lstring::Cat(text, c_pathBytes, PartText(part));
  }
}

// Null whenever labels are off. Each byte of tail becomes one char16_t of equal value, so only
// ASCII tails keep their characters. A 5-unit prefix with an empty tail allocates 6 units,
// counting the terminator.
const char16_t* t_nameCandMaker::Label(const char16_t* prefix, const char* tail) {
  if (!m_ctx.script) return nullptr;
  int n = 0;
  while (prefix[n] != 0) ++n;
  const int t = static_cast<int>(std::strlen(tail));
  auto* out = static_cast<char16_t*>(m_ctx.heap.Malloc(sizeof(char16_t) * static_cast<size_t>(n + t + 1)));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) out[i] = prefix[i];
  for (int i = 0; i < t; ++i) out[n + i] = static_cast<char16_t>(static_cast<unsigned char>(tail[i]));
  out[n + t] = 0;
  return out;
}

t_candEntry* t_nameCandMaker::NewNameEntry(const unsigned char* pys, const unsigned char* segs,
                                           const unsigned char* text, int length, int score, bool prime) {
  auto* e = static_cast<t_candEntry*>(m_ctx.heap.Calloc(sizeof(t_candEntry)));
  if (e == nullptr) return nullptr;
  // Calloc gives raw zeroed storage; placement new constructs the entry in it, and no destructor
  // is run for it here.
  new (e) t_candEntry();
  e->m_lstrCand = text;
  e->m_lstrPys = pys;
  e->m_lstrSegs = segs;
  e->m_cComp = length;
  e->m_bWord = true;
  e->m_realType = 9;
  e->m_nametype = c_nameType;
  e->m_sysFreq = static_cast<int16_t>(score);
  e->m_bPrimeName = prime;
  e->m_prPos = 1.0;
  e->m_szScript = Label(prime ? u"-组名: " : u"-名字: ", "");
  return e;
}

void t_nameCandMaker::fillPrimNameEntry(t_arrayWord& cands, int length, const t_nameEntry& name) {
  unsigned char *pys = nullptr, *segs = nullptr, *text = nullptr;
  // A heap shortage drops the name silently.
  if (!TakeBuffers(pys, segs, text)) return;
  AppendParts(name.m_parts, 3, pys, segs, text);
  t_candEntry* e = NewNameEntry(pys, segs, text, length, name.m_score, true);
  bool deleted = false;
  if (e != nullptr) cands.AddFreqWord(e, deleted);
}

void t_nameCandMaker::fillNameEntrys(t_lockerMemSharable& lock, t_arrayWord& cands, int length, const t_nameSet& set,
                                     const char16_t* filterText) {
  t_candEntry* local[c_maxNames] = {};
  // A local list of at most c_maxNames entries picks the best names before any reach cands.
  t_arrayWord names(lock, local, 0, c_maxNames, 0, filterText, m_ctx.heap);
  if (!names.BeReady()) return;
  const t_sysDict& dict = t_sysDict::Instance();
  std::vector<t_entryIntPair> pairs;
  bool deleted = false;
  for (int i = 0; i < set.m_count; ++i) {
    unsigned char *pys = nullptr, *segs = nullptr, *text = nullptr;
    // A heap shortage ends the call, so the first-character words below are not added either.
    if (!TakeBuffers(pys, segs, text)) return;
    AppendParts(set.m_parts[i], set.m_types[i], pys, segs, text);
    // A name that is an ordinary dictionary word is not offered as a name.
    int index = -1, offset = 0, gram = 0;
    t_nameInfo info;
    // Skipped only when the text is a dictionary word with attribute bit 0 clear and no name
    // information; a word with that bit set or with name data is still offered.
    if (dict.FindPysWord(pys, text, index, offset, gram) && (dict.GetAttr(index) & 1) == 0 &&
        !dict.GetNameInfo(index, info))
      continue;
    t_candEntry* e = NewNameEntry(pys, segs, text, length, set.m_scores[i], false);
    if (e == nullptr) return;
    names.AddFreqWord(e, deleted);
    // Records each entry's id, because FillCand below reorders the entries and the id has to be
    // found again by entry address.
    pairs.push_back({e, set.m_ids[i]});
  }
  // kept is at most c_maxNames, and local[0 .. kept - 1] then hold the chosen entries.
  const int kept = names.FillCand();
  std::sort(pairs.begin(), pairs.end(),
            [](const t_entryIntPair& a, const t_entryIntPair& b) { return entry_int_pair_cmp(a, b) < 0; });
  for (int i = 0; i < kept; ++i) {
    const t_entryIntPair key{local[i], 0};
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const t_entryIntPair& a, const t_entryIntPair& b) {
      return entry_int_pair_cmp(a, b) < 0;
    });
    if (it == pairs.end() || it->entry != local[i]) continue;
    // The id replaces the first score. Following t_nameList's CopyPaths, a surname ranked 3 with a
    // given part ranked 5 gives 3005.
    local[i]->m_sysFreq = static_cast<int16_t>(it->value);
    cands.AddFreqWord(local[i], deleted);
  }

  // The words that can begin a name: surnames, or first given characters in the last-name mode,
  // already re-ranked from 1.
  for (int i = 0; i < set.m_firstCount; ++i) {
    const t_nameArc* arc = set.m_firstParts[i];
    auto* e = static_cast<t_candEntry*>(m_ctx.heap.Calloc(sizeof(t_candEntry)));
    if (e == nullptr) return;
    new (e) t_candEntry();
    e->m_lstrCand = PartText(arc);
    // A rejected part ends the call, so no later first part is added either.
    if (m_ctx.filter != nullptr && !m_ctx.filter->CanPassLstr(e->m_lstrCand)) return;
    const t_wordArc* word = arc->m_wordArc;
    e->m_lstrPys = word->m_pysArc->m_pys;
    e->m_lstrSegs = word->m_pysArc->m_ends;
    e->m_cComp = word->m_pysArc->m_end;
    e->m_bWord = n_lstring::GetTcharLen(e->m_lstrCand) > 1;
    e->m_nametype = arc->m_role;
    e->namerank = arc->m_rank;
    // Ranks start at 1, so rank 1 gets 2000 and rank 2 gets 3000; a lower rank keeps a smaller
    // value.
    e->m_sysFreq = static_cast<int16_t>(arc->m_rank * 1000 + 1000);
    e->m_idGram = word->m_gramId;
    e->m_prPos = 1.0;
    if (m_ctx.script) {
      char tail[48];
      // Two ints and ",)" fit well within 48 bytes.
      std::snprintf(tail, sizeof tail, "%d,%d)", word->m_cost, word->m_gramId);
      e->m_szScript = Label(u"-名第一字(", tail);
    }
    cands.AddFreqWord(e, deleted);
  }
}

int t_nameCandMaker::convertName(t_error& err, const t_convertPyParams& p, t_candEntry** out, int skip, int max) {
  // With no explicit length, all input is used up to c_maxConvert: 120 keys give 100.
  const int len = p.m_cConvert != 0 ? p.m_cConvert : std::min(p.m_cInput, c_maxConvert);
  t_lockerMemSharable lock;
  t_arrayWord list(lock, out, skip, max, static_cast<uint32_t>(p.m_nMaxWordCand), p.m_szFilter, m_ctx.heap);
  if (!list.BeReady()) return 0;
  // The lock must be held before the network and lists are built; on failure an error text is
  // appended and no candidates are returned.
  if (!lock.Lock(err)) {
    err << u"拼音转换时加锁失败";
    return 0;
  }
  t_pyNetNormalMaker netMaker(err, m_ctx.heap, lock, p.m_szInput, len, false, false);
  const t_pyNetwork& net = netMaker.GetNetwork();
  // Cleared to len positions before the maker refills it.
  m_ctx.pysList.clear(len);
  t_pysListMaker maker(m_ctx.heap, m_ctx.pysList, net, lock, p.m_szInput);
  if (!p.m_bNoUsrDict) {
    t_usrDict* usr = t_usrDict::GetInstance();
    // The user dictionary's normaliser is prepared only when user words are wanted and the
    // dictionary is valid.
    if (usr != nullptr && usr->IsValid()) usr->InitFreqer(lock, p.m_gapLevel);
  }
  const t_gramAdaptor gram(&t_gramInfo::Instance());
  maker.fillPys(0, false, !p.m_bNoUsrDict, nullptr, 0, nullptr);

  // Carries the previous conversion's name rank and type into the loader's name pass; found is not
  // used afterwards.
  t_entryLoader loader(m_ctx.heap, lock, m_ctx.freqer, p.m_idLastGram, gram, list, false, m_ctx.decorator);
  loader.SetHanziSet(m_ctx.filter);
  loader.setNamerank(p.m_lastNamerank);
  loader.setNametype(p.m_lastNametype);
  bool found = false;
  loader.fillName(m_ctx.pysList, len, net, found);

  // In the surname-only mode only the loader's candidates are returned.
  if (p.m_lastNametype != c_typeSurnameOnly) {
    // The list is cut down to phrase material first. Only positions reachable from the start (a
    // nonzero m_fromBegin) are refilled. computeDistToEnd must then run before the lattice is
    // built from them.
    m_ctx.pysList.KeepOnlyPhraseMaterial(len, true);
    for (int i = 1; i <= len; ++i)
      if (m_ctx.pysList.GetDist().m_fromBegin[i] != 0) maker.fillPys(i, false, false, nullptr, 0, nullptr);
    m_ctx.pysList.computeDistToEnd();
    m_ctx.wordList.clearAndInit(len, p.m_idLastGram);
    // The previous name type 2 puts the word list into the last-name mode.
    m_ctx.wordList.SetBLastName(p.m_lastNametype == c_typeLastName);
    t_wordListMaker words(lock, m_ctx.heap, m_ctx.wordList, m_ctx.pysList, m_ctx.freqer);
    words.setGramInfo(&t_gramInfo::Instance());
    words.setBMakeName(true);
    // Fills name arcs ending at each position; the final position is flagged so whole names can
    // close there.
    for (int j = 1; j <= len; ++j) words.fillName(j, j == len);
    t_nameSet set;
    // When the lattice yields no name set, only the loader's candidates remain in the list.
    if (m_ctx.wordList.GenNameCand(set)) fillNameEntrys(lock, list, len, set, p.m_szFilter);
  }
  return list.FillCand();
}
