// The passes of t_pyConvertor that work on the syllable network: dictionary
// words with the leading capitals and long words, and the bigram sentences.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "auxdict/strClassify.h"
#include "base/lstring.h"
#include "dict/t_gramAdaptor.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "pinyin/n_convertorEngFill.h"
#include "pinyin/n_showScript.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_bigramPhrase.h"
#include "pinyin/t_entryLoader.h"
#include "pinyin/t_nameArc.h"
#include "pinyin/t_nameCandMaker.h"
#include "pinyin/t_nameEntry.h"
#include "pinyin/t_pyConvertor.h"
#include "pinyin/t_pyNetwork.h"
#include "pinyin/t_pysListMaker.h"
#include "pinyin/t_wordListMaker.h"

namespace {

constexpr int16_t kCapsFreq = 32767;
constexpr double kCapsPrPos = 0.998001;
constexpr int32_t kRealTypeSentence = 4;
constexpr int32_t kRealTypeSameAsComp = 17;
constexpr int16_t kSameAsCompFreq = 199;
constexpr uint8_t kNameTypeSentence = 128;
// A runner-up sentence is offered when it costs at most this much more.
constexpr int kMoreSentenceGap = 300;
// Byte lengths of runner-up sentence texts.
constexpr int kSecondMaxBytes = 10;
constexpr int kSecondRefusedBytes = 4;
constexpr int kThirdMaxBytes = 6;
// A best name is offered when it costs less than this much more than the
// primary sentence, and raises the name tip up to the second gap.
constexpr int kNameAddGap = 700;
constexpr int kNameTipGap = 850;
// A name that is the sentence with a surname for its lone first character
// leads the sentence when it costs less than this much more. The sentence's
// cost holds the first word's own frequency, the pair into the word after
// it and that word's own frequency; the name's the ranks of its surname and
// given name, with a base per part that no word pays. A common surname with
// a usual given name stays below 300 over the sentence (李小红 over 里小红,
// 邱小明 over 求小明); a frequent word that leads into what follows (等明天,
// 是小明), and a word that is no usual given name (找中国, 狂一道), put the
// name more than 450 over it.
constexpr int kNameLeadGap = 380;

int16_t ClampCost(int32_t cost) {
  return static_cast<int16_t>(cost > INT16_MAX ? INT16_MAX : (cost < INT16_MIN ? INT16_MIN : cost));
}

}  // namespace

float t_pyConvertor::SvmRegularize(float low, float high, float x) {
  if (x <= low) return -1.0f;
  if (x >= high) return 1.0f;
  return (x - low) * 2.0f / (high - low) - 1.0f;
}

float t_pyConvertor::LRGrade(float hits, float wordsPerChar, float transitions, float unigrams, float costs,
                             float singlePairs) {
  const float z = 0.134241f * hits + 0.492637f * singlePairs - 2.74221f * transitions - 2.12378f * unigrams -
                  1.55274f * costs - 4.01329f * wordsPerChar;
  // 1 - 1 / (1 + e^-z), written so that no exponential overflows.
  if (z >= 0) {
    const float e = std::exp(-z);
    return e / (1.0f + e);
  }
  return 1.0f / (1.0f + std::exp(z));
}

const char16_t* t_pyConvertor::Label(const char16_t* prefix, const char* body) {
  if (!m_bScript) return nullptr;
  std::u16string text(prefix);
  for (const char* c = body; *c != 0; ++c) text.push_back(static_cast<char16_t>(*c));
  return DupStrToSz(text.c_str(), static_cast<int>(text.size()));
}

void t_pyConvertor::AddDecorated(t_arrayWord& cands, t_candEntry* entry) {
  if (m_decorator.ShouldDecorateForComp()) m_decorator.Decorate(*entry);
  bool deleted = false;
  cands.AddFreqWord(entry, deleted);
}

void t_pyConvertor::convertPurePy(t_lockerMemSharable& lock, const t_convertPyParams& params, const t_pyNetwork& net,
                                  t_pysList& list, t_entryLoader& loader, t_arrayWord& cands,
                                  t_splitZiQueryResult* split) {
  list.clear(net.CountNode());
  t_pysListMaker maker(*this, list, net, lock, params.m_szInput);
  if (params.m_bSecondPass) maker.SetMinComp(net.CountEffectNode());
  maker.SetSysJp(params.m_bSysJp, cands.GetCapacity() >= 20 || params.m_nMaxWordCand > 0);

  t_arrayWord longList(lock, m_longWords, 0, m_nMaxLongWord, 0, params.m_szFilter, *this);
  std::optional<t_gramAdaptor> longGram;
  std::optional<t_entryLoader> longLoader;
  if (m_bLongWord && longList.BeReady()) {
    t_error delErr;
    if (!longList.EnableDelFilter(delErr, lock)) {
      delErr.Assert();
      delErr.Reset();
    }
    longGram.emplace(&t_gramInfo::Instance());
    longLoader.emplace(*this, lock, m_usrFreqer, params.m_idLastGram, *longGram, longList, false, &m_decorator);
    longLoader->setScrip(m_bScript);
    longLoader->SetHanziSet(m_pHanziSet);
  }

  maker.fillPys(0, params.m_bExtDict, !params.m_bNoUsrDict, longLoader ? &*longLoader : nullptr, m_nLongWordNumGate,
                split);

  bool capitalHead = false;
  if (params.m_cInput > 0 && params.m_szInput[0] >= u'A' && params.m_szInput[0] <= u'Z') {
    AddCapitalsEntry(params.m_szInput, loader, list, cands);
    capitalHead = m_capsEntry.m_cComp > 1;
  }

  if (list.HasPys()) {
    loader.SetHanziSet(m_pHanziSet);
    loader.setNamerank(params.m_lastNamerank);
    loader.setNametype(params.m_lastNametype);
    loader.setPrefix(params.m_lstrLastPys, params.m_lstrLastWord);
    loader.setGramLastLong(static_cast<uint32_t>(params.m_idLastTwoChars));
    loader.setbSingle(list.bSingle());
    loader.setHasQuanPin(list.hasQuanPin());
    loader.setScrip(m_bScript);
    if (params.m_lstrLastPys != nullptr || params.m_lstrLastWord != nullptr)
      loader.FillCACache(lock, list, net.CountNode());
    loader.fillWord(list, net, capitalHead);
  }

  if (longLoader) AddLongWords(longList, cands);
}

void t_pyConvertor::AddCapitalsEntry(const char16_t* input, t_entryLoader& loader, const t_pysList& list,
                                     t_arrayWord& cands) {
  int k = 0;
  while (k < c_maxConvert && input[k] >= u'A' && input[k] <= u'Z') ++k;
  unsigned char* text = DupStrToLstr(input, k);
  auto* pys = static_cast<unsigned char*>(Calloc(2 + 2 * static_cast<unsigned long>(k)));
  if (text == nullptr || pys == nullptr) {
    m_capsEntry.m_cComp = 0;
    return;
  }
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  for (int i = 0; i < k; ++i) {
    const char16_t letter[2] = {input[i], 0};
    const int16_t id = table.Id(letter);
    std::memcpy(pys + 2 + 2 * i, &id, sizeof(id));
  }
  n_lstring::SetLen(pys, 2 * k);

  const uint8_t nametype = m_capsEntry.m_nametype;
  m_capsEntry = t_candEntry();
  m_capsEntry.m_nametype = nametype;
  m_capsEntry.m_lstrCand = text;
  m_capsEntry.m_lstrPys = pys;
  m_capsEntry.m_realType = 0;
  m_capsEntry.m_freqType = t_candEntry::e_freqCost;
  m_capsEntry.m_cComp = k;
  m_capsEntry.m_bWord = k > 1;
  m_capsEntry.m_sysFreq = kCapsFreq;
  m_capsEntry.m_prPos = kCapsPrPos;
  m_capsEntry.m_szScript = Label(u"输入串首段大写", "");
  loader.setbSingle(list.bSingle());
  loader.setHasQuanPin(list.hasQuanPin());
  bool deleted = false;
  cands.AddFreqWord(&m_capsEntry, deleted);
}

void t_pyConvertor::AddLongWords(t_arrayWord& longList, t_arrayWord& cands) {
  const int n = longList.FillCand();
  int position = m_nLongWordPos;
  for (int i = 0; i < n; ++i) {
    t_candEntry* word = m_longWords[i];
    if (word == nullptr) continue;
    bool tookPosition = false;
    if (word->m_freqType != t_candEntry::e_freqFixPos) {
      word->m_freqType = t_candEntry::e_freqFixPos;
      word->m_fixPos = position++;
      word->m_sysFreq = 0;
      tookPosition = true;
    }
    bool deleted = false;
    cands.AddFixPosWord(word, deleted);
    // A deleted word leaves its position to the next long word; a word that
    // kept its own position gives back nothing.
    if (deleted && tookPosition) --position;
  }
}

void t_pyConvertor::makePurePhrase(t_lockerMemSharable& lock, t_pysList& list, t_pysListMaker& maker,
                                   const t_convertPyParams& params, int length, bool whole, bool& bigramValid,
                                   bool& moreSentences, t_arrayWord& cands, bool* verdictFlag) {
  if (length < 1 || length > list.GetN()) {
    bigramValid = false;
    moreSentences = false;
    return;
  }
  const t_pysDist& dist = list.GetDist();
  for (int i = 1; i < length; ++i)
    if (dist.m_fromBegin[i] != 0) maker.fillPys(i, true, !params.m_bNoUsrDict, nullptr, 0, nullptr);

  list.computeDistToEnd();
  m_wordList.clearAndInit(length, params.m_idLastGram);
  m_wordList.SetBLastName(params.m_lastNametype == 2);

  const t_gramInfo& model = t_gramInfo::Instance();
  t_wordListMaker wordMaker(lock, *this, m_wordList, list, m_usrFreqer);
  wordMaker.setGramInfo(&model);
  wordMaker.setBMakeName(params.m_bMakeName);
  t_bigramPhrase phrase(m_wordList, model, lock);
  phrase.setUseSec(dist.m_fromBegin[length] < 4);
  phrase.setUseThi(dist.m_pyLenFromBegin[length] < 5);
  for (int j = 1; j <= length; ++j) {
    wordMaker.fillWord(j, j == length);
    phrase.compute2gram(j, dist);
  }
  bigramValid = phrase.bigramValid();

  if (!whole || (moreSentences && bigramValid)) {
    fillPrimaryEntry(cands, length, phrase, params, verdictFlag);
    moreSentences = m_wordList.GetSecond().last != nullptr;
    if (moreSentences) fillMorePhrasesEntry(cands, length, phrase);
  } else {
    moreSentences = false;
  }
  if (params.m_bMakeName) fillBestName(cands, length, whole, bigramValid);
}

void t_pyConvertor::fillBestName(t_arrayWord& cands, int length, bool whole, bool bigramValid) {
  t_nameEntry name;
  // The sentence guides the given name past its first word, which reads the
  // surname's syllable.
  if (!m_wordList.GenNameMax(name, m_primaryText, m_primaryFirstSyllables)) return;
  m_bHasName = true;
  if (!whole && name.m_score - kNameAddGap < m_primaryFreq) {
    // A name beside a valid sentence ranks just behind it; one that is the
    // sentence with a surname for its first character ranks before it when
    // it is the likelier reading (within kNameLeadGap of the sentence).
    if (name.m_score - kNameLeadGap < m_primaryFreq && SurnameForFirstCharacter(name))
      name.m_score = m_primaryFreq - 1;
    else if (bigramValid)
      name.m_score = m_primaryFreq + kNameAddGap;
    NameMaker().fillPrimNameEntry(cands, length, name);
    // The same given name with the syllables' next surname, where that
    // surname is an alternative to the first, follows both the name and the
    // sentence.
    if (name.m_nextSurname != nullptr) {
      t_nameEntry other = name;
      other.m_parts[0] = name.m_nextSurname;
      other.m_score = std::max<int>(name.m_score, m_primaryFreq) + 1;
      NameMaker().fillPrimNameEntry(cands, length, other);
    }
    m_bNeedNameTip = true;
  } else if (name.m_score - kNameTipGap < m_primaryFreq) {
    m_bNeedNameTip = true;
  }
}

// Whether the name is the primary sentence but for its first character,
// which the sentence reads as a lone character that the name reads as a
// surname (里小红 and 李小红): a lone character before a word that the
// name lattice takes for a given name is more likely a surname.
bool t_pyConvertor::SurnameForFirstCharacter(const t_nameEntry& name) const {
  if (m_primaryText == nullptr || m_primaryFirstSyllables != 1 || name.m_parts[0] == nullptr ||
      name.m_parts[0]->m_wordArc == nullptr)
    return false;
  const t_sysDict& dict = t_sysDict::Instance();
  std::u16string text;
  for (const t_nameArc* part : name.m_parts) {
    if (part == nullptr) continue;
    if (part->m_wordArc == nullptr) return false;
    const unsigned char* word = dict.GetWordLstr(part->m_wordArc->m_wordId);
    if (word == nullptr) return false;
    for (int i = 0; i < n_lstring::GetTcharLen(word); ++i) text.push_back(n_lstring::UnitAt(word, i));
  }
  if (static_cast<int>(text.size()) != n_lstring::GetTcharLen(m_primaryText) || text.size() < 2) return false;
  if (text[0] == n_lstring::UnitAt(m_primaryText, 0)) return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (text[i] != n_lstring::UnitAt(m_primaryText, static_cast<int>(i))) return false;
  return true;
}

bool t_pyConvertor::TakePathBuffers(unsigned char*& pys, unsigned char*& segs, unsigned char*& text) {
  pys = static_cast<unsigned char*>(Calloc(t_bigramPhrase::c_pathBytes));
  segs = static_cast<unsigned char*>(Calloc(t_bigramPhrase::c_pathBytes));
  text = static_cast<unsigned char*>(Calloc(t_bigramPhrase::c_pathBytes));
  return pys != nullptr && segs != nullptr && text != nullptr;
}

t_candEntry* t_pyConvertor::MakeSentenceEntry(const unsigned char* pys, const unsigned char* segs,
                                              const unsigned char* text, int cComp, int cost, const t_wordArc* last) {
  auto* entry = New<t_candEntry>();
  if (entry == nullptr) return nullptr;
  entry->m_lstrCand = text;
  entry->m_lstrPys = pys;
  entry->m_lstrSegs = segs;
  entry->m_realType = kRealTypeSentence;
  entry->m_freqType = t_candEntry::e_freqCost;
  entry->m_cComp = cComp;
  entry->m_bWord = true;
  entry->m_sysFreq = ClampCost(cost);
  entry->m_prPos = 1.0;
  entry->m_nametype = kNameTypeSentence;
  entry->m_idGramLastWord = last != nullptr && last->m_gramId > 0 ? last->m_gramId : 0;
  if (m_bScript && last != nullptr) {
    const std::string body = std::to_string(entry->m_sysFreq) + "&" + std::to_string(last->CalcTotalPrKey()) + ")";
    entry->m_szScript = Label(u"-组词(", body.c_str());
  }
  return entry;
}

void t_pyConvertor::fillPrimaryEntry(t_arrayWord& cands, int length, t_bigramPhrase& phrase,
                                     const t_convertPyParams& params, bool* verdictFlag) {
  // What an earlier pass of this conversion left describes another lattice.
  m_primaryText = nullptr;
  m_primaryFirstSyllables = 0;
  int end = length;
  while (end > 0 && m_wordList.GetBestArc(end) == nullptr) --end;
  if (end == 0) {
    if (params.m_bHasCapital) fillWordSameAsComp(cands, params);
    return;
  }
  unsigned char *pys, *segs, *text;
  if (!TakePathBuffers(pys, segs, text)) return;
  const t_wordArc* last = m_wordList.GetBestArc(end);
  float hits = 0, words = 0, transitions = 0, unigrams = 0, costs = 0, singlePairs = 0;
  int flags = 0;
  phrase.fillPaths(last, pys, segs, text, hits, words, transitions, unigrams, costs, singlePairs, flags);

  t_candEntry* entry = MakeSentenceEntry(pys, segs, text, end, last->m_pathCost, last);
  if (entry == nullptr) return;
  m_primaryFreq = entry->m_sysFreq;
  m_primaryText = end == length ? text : nullptr;
  const t_wordArc* head = last;
  while (head->m_bestPrev != nullptr && head->m_bestPrev->m_kind != t_wordArc::kKindSentinel) head = head->m_bestPrev;
  m_primaryFirstSyllables = head->m_syllables;
  entry->m_zuciInfo = flags;

  if (verdictFlag != nullptr) {
    *verdictFlag = false;
    const int chars = n_lstring::GetTcharLen(text);
    if (!(hits == 1 && words == 2) && chars >= 2) {
      if (chars <= m_cGradeMaxLen && words > 0) {
        // The grade is computed for the record; the flag follows the rules
        // above alone.
        if (m_fGradeGate < 0 || m_fGradeGate > 1) m_fGradeGate = 0.5f;
        (void)LRGrade(SvmRegularize(0, words - 1, hits), SvmRegularize(0, static_cast<float>(chars), words),
                      SvmRegularize(-512, 350, transitions / words), SvmRegularize(200, 1500, unigrams / words),
                      SvmRegularize(300, 1500, costs / words), SvmRegularize(0, words - 1, singlePairs));
      }
      *verdictFlag = !IsEngInsideCand(text);
    }
  }
  AddDecorated(cands, entry);
}

bool t_pyConvertor::BuildSentence(t_bigramPhrase& phrase, t_wordArc* last, t_wordArc* prev, unsigned char*& pys,
                                  unsigned char*& segs, unsigned char*& text) {
  if (!TakePathBuffers(pys, segs, text)) return false;
  // The runner-up's last word hangs off `prev`, which need not be the best
  // predecessor the search kept: link it there for the walk only.
  t_wordArc* const best = last->m_bestPrev;
  last->m_bestPrev = prev;
  float hits = 0, words = 0, transitions = 0, unigrams = 0, costs = 0, singlePairs = 0;
  int flags = 0;
  phrase.fillPaths(last, pys, segs, text, hits, words, transitions, unigrams, costs, singlePairs, flags);
  last->m_bestPrev = best;
  return true;
}

void t_pyConvertor::fillMorePhrasesEntry(t_arrayWord& cands, int length, t_bigramPhrase& phrase) {
  const t_wordList::t_sentence& second = m_wordList.GetSecond();
  if (second.last == nullptr || m_primaryFreq < second.cost - kMoreSentenceGap) return;
  unsigned char *pys, *segs, *text;
  if (!BuildSentence(phrase, second.last, second.prev, pys, segs, text)) return;
  t_candEntry* entry = MakeSentenceEntry(pys, segs, text, length, second.cost, second.last);
  if (entry == nullptr) return;
  const int secondBytes = n_lstring::GetLen(text);
  if (secondBytes <= kSecondMaxBytes && secondBytes != kSecondRefusedBytes) AddDecorated(cands, entry);

  const t_wordList::t_sentence& third = m_wordList.GetThird();
  if (third.last == nullptr || m_primaryFreq < third.cost - kMoreSentenceGap || secondBytes == kSecondRefusedBytes)
    return;
  if (!BuildSentence(phrase, third.last, third.prev, pys, segs, text)) return;
  if (n_lstring::GetLen(text) > kThirdMaxBytes) return;
  t_candEntry* thirdEntry = MakeSentenceEntry(pys, segs, text, length, third.cost, third.last);
  if (thirdEntry != nullptr) AddDecorated(cands, thirdEntry);
}

bool t_pyConvertor::MakeEntrySameAsComp(t_candEntry*& entry, const char16_t* text, int length) {
  entry = nullptr;
  if (text == nullptr || length < 0) return false;
  unsigned char* word = DupStrToLstr(text, length);
  if (word == nullptr) return false;
  entry = n_convertor::MakeEngFillCandEntry(*this, word, false, length, u"-输入串原样");
  if (entry == nullptr) return false;
  entry->m_szScript = n_convertor::g_bShowScript ? entry->m_szScript : nullptr;
  entry->m_realType = kRealTypeSameAsComp;
  entry->m_freqType = t_candEntry::e_freqCost;
  entry->m_cComp = length;
  entry->m_bWord = false;
  entry->m_sysFreq = kSameAsCompFreq;
  entry->m_prPos = 1.0;
  entry->m_nametype = 0;
  entry->m_idGram = 0;
  entry->m_posGate = 0;
  return true;
}

void t_pyConvertor::fillWordSameAsComp(t_arrayWord& cands, const t_convertPyParams& params) {
  t_candEntry* entry = nullptr;
  if (!MakeEntrySameAsComp(entry, params.m_szInput, params.m_cInput)) return;
  bool deleted = false;
  cands.AddFreqWord(entry, deleted);
}
