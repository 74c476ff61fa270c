/*
 * Drives one pinyin conversion. convert builds the pinyin network of the keys and loads words
 * through entry loaders into the candidate array. It also adds English fills, head words, custom
 * phrases, fixed-first words, sentences, corrections and quick-input items before filling the
 * output page. reset clears the per-conversion state at the start of each call. The convertor is
 * its own heap: the arc heaps draw on it and are handed to the pinyin and word lists. The
 * dictionary lock is taken after the English work, which needs none, and is held until injected
 * tips and attached info are written.
 */
#include "pinyin/t_pyConvertor.h"

#include <optional>
#include <string>

#include "auxdict/quickInputCand.h"
#include "auxdict/t_abbrMap.h"
#include "auxdict/t_fixFirstDict.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_gramAdaptor.h"
#include "dict/t_gramInfo.h"
#include "dict/t_usrDict.h"
#include "pinyin/n_adjustMask.h"
#include "pinyin/n_cloudRequest.h"
#include "pinyin/n_convertorEng.h"
#include "pinyin/n_convertorEngFill.h"
#include "pinyin/t_adjustedConvertor.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_cloudJudgeResult.h"
#include "pinyin/t_cloudJudger.h"
#include "pinyin/t_cloudParams.h"
#include "pinyin/t_entryLoader.h"
#include "pinyin/t_inputAdjuster.h"
#include "pinyin/t_nameCandMaker.h"
#include "pinyin/t_pyInjector.h"
#include "pinyin/t_pyNetMakerForSuperJP.h"
#include "pinyin/t_pyNetNormalMaker.h"
#include "pinyin/t_pysListMaker.h"

// The one global convertor; convert also keeps the first page size, the tip position and the
// injector in function statics across calls.
t_pyConvertor g_pyConvertor;

namespace {

// Forward probability above which an English word also reads as pinyin.
constexpr double kEngAsPinyinPr = 0.98;
// Fixed positions of an English fill: right after the best candidate, or
// below the first page's leading words.
constexpr int kEngFillTop = 1;
constexpr int kEngFillLow = 5;

bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// Whether the text of an English entry parses as very probable pinyin.
bool ReadsAsPinyin(t_heap& heap, t_lockerMemSharable& lock, const unsigned char* text) {
  if (text == nullptr) return false;
  const int units = n_lstring::GetTcharLen(text);
  // Empty text, and text longer than c_maxConvert units, is refused before any network is built.
  if (units < 1 || units > t_pyConvertor::c_maxConvert) return false;
  std::u16string keys(static_cast<size_t>(units), u'\0');
  std::memcpy(keys.data(), n_lstring::GetBase(text), 2 * static_cast<size_t>(units));
  t_error err;
  t_pyNetNormalMaker maker(err, heap, lock, keys.c_str(), units, false, false);
  const t_pyNetwork& net = maker.GetNetwork();
  // GetPrFore(units) is read only when the network reaches every unit.
  return net.CountNode() >= units && net.GetPrFore(units) > kEngAsPinyinPr;
}

}  // namespace

// The arc heaps draw on the convertor's own heap of c_blockBytes blocks, and the pinyin and word
// lists are given those heaps.
t_pyConvertor::t_pyConvertor()
    : t_heap(c_blockBytes),
      m_bundleHeap(*this),
      m_pysArcHeap(*this),
      m_wordArcHeap(*this),
      m_nameArcHeap(*this),
      m_pysList(c_maxConvert, m_bundleHeap, m_pysArcHeap),
      m_wordList(c_maxConvert, m_wordArcHeap, m_nameArcHeap),
      m_decorator(*this) {}

// Values out of range fall back to defaults. A position or gate outside 1..5 becomes 2 or 4, and
// the count is clamped to 1..c_maxLongWords, so a count of 0 gives 1.
void t_pyConvertor::setLongWordParam(bool enable, int position, int count, int gate) {
  m_bLongWord = enable;
  m_nLongWordPos = position >= 1 && position <= 5 ? position : 2;
  m_nMaxLongWord = count > c_maxLongWords ? c_maxLongWords : (count < 1 ? 1 : count);
  m_nLongWordNumGate = gate >= 1 && gate <= 5 ? gate : 4;
}

int t_pyConvertor::GetTryAdjustNum() { return t_adjustedConvertor::GetTryAdjustNum(); }

// A fresh name candidate maker is built on each call from the convertor's heap, lists, frequency
// source, decorator, hanzi set and script flag.
t_nameCandMaker t_pyConvertor::NameMaker() {
  return t_nameCandMaker({*this, m_pysList, m_wordList, m_usrFreqer, &m_decorator, m_pHanziSet, m_bScript});
}

int t_pyConvertor::convertName(t_error& err, t_convertPyParams& params, t_candEntry** out, int skip, int max) {
  // The reset comes before the argument check, so even a refused call clears the previous
  // conversion's primary word and name flags.
  reset();
  if (params.m_szInput == nullptr || params.m_cInput < 0 || out == nullptr || skip < 0 || max < 0) return 0;
  return NameMaker().convertName(err, params, out, skip, max);
}

void t_pyConvertor::RunPurePy(t_lockerMemSharable& lock, const t_convertPyParams& params, const t_pyNetwork& net,
                              t_pysList& list, t_entryLoader& loader, t_arrayWord& cands) {
  convertPurePy(lock, params, net, list, loader, cands, nullptr);
}

// The bigram and sentence flags set by makePurePhrase are dropped, and phrases are made as though
// no word covered the input.
void t_pyConvertor::RunPhrase(t_lockerMemSharable& lock, t_pysList& list, t_pysListMaker& maker,
                              const t_convertPyParams& params, int length, t_arrayWord& cands) {
  bool bigramValid = false;
  bool moreSentences = false;
  makePurePhrase(lock, list, maker, params, length, false, bigramValid, moreSentences, cands, nullptr);
}

void t_pyConvertor::reset() {
  // Clears what the previous conversion noted about its top candidate and names, setting the
  // primary frequency back to 10000.
  m_primaryFreq = 10000;
  m_primaryText = nullptr;
  m_primaryFirstSyllables = 0;
  m_bNeedNameTip = false;
  m_bHasName = false;
}

int t_pyConvertor::convert(t_error& err, t_convertPyParams& params, t_candEntry** out, int skip, int max,
                           const t_cloudParams* cloud, t_cloudJudgeResult* verdict, t_splitZiQueryResult* split,
                           uint16_t& adjustMask) {
  // Page size of the first page. It is recorded only by a call with skip 0 and is used by quick
  // input on every later page.
  static int32_t s_nPageSizeAt1stPage = 0;
  // List position of the candidate that carries the fuzzy tip; none yet.
  static int32_t nMohuTip = 1000000;
  static t_pyInjector injector;
  const t_convertPyParams& p = params;
  reset();
  adjustMask = 0;
  if (verdict != nullptr) verdict->m_bRequest = false;
  // A cloud block without a request object turns off both cloud and verdict for this call.
  if (cloud != nullptr && cloud->m_pRequest == nullptr) {
    cloud = nullptr;
    verdict = nullptr;
  }
  if (p.m_szInput == nullptr || p.m_cInput < 0 || out == nullptr || skip < 0 || max < 0) return 0;
  // Keys to convert: m_cConvert when it is set, otherwise the whole input, capped by the input
  // length and c_maxConvert. With 8 keys, m_cConvert 0 gives 8 and m_cConvert 5 gives 5.
  int len = p.m_cConvert != 0 ? p.m_cConvert : p.m_cInput;
  if (len > p.m_cInput) len = p.m_cInput;
  if (len > c_maxConvert) len = c_maxConvert;

  m_decorator.SetComp(p.m_szInput, p.m_bHasCapital);
  t_lockerMemSharable lock;
  t_arrayWord list(lock, out, skip, max, static_cast<uint32_t>(p.m_nMaxWordCand), p.m_szFilter, *this);
  if (!list.BeReady()) return 0;

  // English fill and head words need no dictionary lock.
  t_candEntry* eng = nullptr;
  bool engAlt = false;
  // An English fill is tried only when the whole input is converted. A capitalized input that does
  // not need an exact match gets a second try by segments.
  if (p.m_bEngFill && len == p.m_cInput) {
    eng = n_convertor::ConvertOneEngFill(*this, p.m_szInput, 0, p.m_bEngFillExact, engAlt);
    if (eng == nullptr && p.m_bHasCapital && !p.m_bEngFillExact)
      eng = n_convertor::ConvertEngFillBySeg(*this, p.m_szInput, p.m_cInput);
  }
  t_candEntry** heads = nullptr;
  int headCount = 0;
  if (len == p.m_cInput && !p.m_bSecondPass) {
    t_error headErr;
    // Head word failures are cleared and simply leave no head words.
    if (!n_convertor::ConvertEngHeadWord(headErr, *this, p.m_szInput, p.m_cInput, heads, headCount)) {
      headErr.Reset();
      headCount = 0;
    }
  }

  if (!lock.Lock(err)) {
    err << u"拼音转换时加锁失败";
    return 0;
  }
  {
    t_error delErr;
    // A failed delete filter is logged, and the conversion goes on without it.
    if (!list.EnableDelFilter(delErr, lock)) {
      delErr.Log();
      delErr.Reset();
    }
  }
  bool deleted = false;
  int phraseCount = 0;
  if (p.m_bCustomPhrase) {
    const t_abbrMap* abbr = t_abbrMap::Instance();
    // The phrase count later keeps correction from running.
    if (abbr != nullptr) phraseCount = list.AddPhrases(lock, *abbr, p.m_szInput, *this);
  }
  t_candEntry* fixFirst = nullptr;
  if (p.m_bFixFirst) {
    t_error fixErr;
    t_fixFirstDict* fix = t_fixFirstDict::Instance();
    // When Get fails, its error is reported and cleared. When it succeeds but finds no word,
    // nothing is added.
    if (fix != nullptr && fix->Get(fixErr, lock, *this, p.m_szInput, fixFirst)) {
      if (fixFirst != nullptr) list.AddFixPosWord(fixFirst, deleted);
    } else {
      fixErr.Report(nullptr);
      fixErr.Reset();
    }
  }
  if (!p.m_bNoUsrDict) {
    t_usrDict* usr = t_usrDict::GetInstance();
    if (usr != nullptr && usr->IsValid()) usr->InitFreqer(lock, p.m_gapLevel);
  }

  t_pyNetNormalMaker netMaker(err, *this, lock, p.m_szInput, len, !p.m_bSecondPass, p.m_bShuangPin);
  t_pyNetwork& net = netMaker.GetNetwork();
  const t_gramAdaptor gram(&t_gramInfo::Instance());

  // Super-jianpin loads words from its own network first, with position gate 2, a minimum pinyin
  // length of len and long words off. The minimum length and the long-word flag are restored
  // afterwards for the normal pass.
  if (p.m_bSuperJp) {
    const bool longWord = m_bLongWord;
    m_bLongWord = false;
    t_entryLoader jpLoader(*this, lock, m_usrFreqer, p.m_idLastGram, gram, list, false, &m_decorator);
    jpLoader.SetPosGate(2);
    t_pyNetMakerForSuperJP jpMaker(err, *this, lock, p.m_szInput, len);
    m_pysList.SetPyLenMin(len);
    convertPurePy(lock, p, jpMaker.GetNetwork(), m_pysList, jpLoader, list, nullptr);
    m_pysList.SetPyLenMin(0);
    m_bLongWord = longWord;
  }

  t_entryLoader loader(*this, lock, m_usrFreqer, p.m_idLastGram, gram, list, false, &m_decorator);
  convertPurePy(lock, p, net, m_pysList, loader, list, split);
  // hanziCover: a word with hanzi reaches the last effective network node. anyCover: some word
  // spans all len keys. Both steer sentence making and cloud judging.
  const bool hanziCover = loader.GetMaxPosWordWithHz() >= net.CountEffectNode();
  const bool anyCover = loader.GetMaxPosWordAny() == len;
  bool bigramValid = false;

  if (m_pysList.HasPys()) {
    const int syllables = loader.GetMaxPyNumber();
    const double fore = net.CountNode() >= len ? net.GetPrFore(len) : 0;
    // Sentences are still wanted for 3 to 4 syllables with a forward probability of at least
    // 0.009, or for 2 syllables at 0.998 when the last name type was 2. For example, 3 syllables
    // at 0.01 qualify even when words cover the input.
    bool sentenceWanted = (fore >= 0.009 && syllables >= 3 && syllables <= 4) ||
                          (syllables == 2 && fore >= 0.998 && p.m_lastNametype == 2);
    m_bNeedNameTip = loader.GetBNameTip() && hanziCover;

    if (eng != nullptr) {
      // The English fill stays only when the input has several syllables or the words stop short
      // of the input. A single syllable covering every key drops it.
      if (syllables > 1 || loader.GetMaxEnd() < p.m_cInput) {
        // A type 7 fill that has no alternate and reads as pinyin goes to position 5. Afterwards
        // it no longer counts as a fill, so phrases are still made.
        const bool demoted = eng->m_realType == 7 && !engAlt && ReadsAsPinyin(*this, lock, eng->m_lstrCand);
        if (demoted) {
          eng->m_fixPos = kEngFillLow;
        } else {
          const bool wordsCover = loader.GetMaxPosWordWithHz() >= len;
          // Otherwise the fill goes low when hanzi words cover all keys, unless it is type 7 with
          // no whole-matched user word. A covered type 7 fill without such a user word goes to
          // position 1.
          eng->m_fixPos =
              wordsCover && (eng->m_realType != 7 || list.HasWholeMatchedUsr(len)) ? kEngFillLow : kEngFillTop;
        }
        list.AddFixPosWord(eng, deleted);
        if (demoted) eng = nullptr;
      } else {
        eng = nullptr;  // one syllable covers every key: no English fill
      }
    }

    // Cloud second chance: only a whole, unfiltered conversion is judged. A
    // covered composition withholds the verdict from the sentence pass and
    // leaves it to the judge.
    t_cloudJudger judge(*this, list, len);
    bool withheld = false;
    if (verdict != nullptr) {
      const bool filtered = p.m_szFilter != nullptr && p.m_szFilter[0] != 0;
      // A filtered list or a partial conversion gets no verdict at all.
      if (filtered || (p.m_cConvert != 0 && p.m_cConvert != p.m_cInput)) {
        verdict = nullptr;
      } else {
        judge.SetSecondChance(verdict);
        withheld = hanziCover || anyCover;
      }
    }
    // The sentence pass may set the request flag only when there is a cloud block and the verdict
    // is not withheld.
    bool* verdictFlag = verdict != nullptr && cloud != nullptr && !withheld ? &verdict->m_bRequest : nullptr;

    if (eng == nullptr && !p.m_bNoPhrase && (!anyCover || sentenceWanted)) {
      // Two keys, an uppercase letter followed by a lowercase one, get a word identical to the
      // composition instead of phrases.
      if (p.m_cInput == 2 && IsUpper(p.m_szInput[0]) && IsLower(p.m_szInput[1])) {
        fillWordSameAsComp(list, p);
      } else {
        t_pysListMaker maker(*this, m_pysList, net, lock, p.m_szInput);
        // System jianpin matching is enabled for a list holding at least 20 candidates or with a
        // fixed word-candidate maximum.
        maker.SetSysJp(p.m_bSysJp, list.GetCapacity() >= 20 || p.m_nMaxWordCand > 0);
        makePurePhrase(lock, m_pysList, maker, p, len, anyCover, bigramValid, sentenceWanted, list, verdictFlag);
      }
    }

    // If the sentence pass did not request the cloud, the judge may. Its own result then replaces
    // the caller's verdict pointer.
    if ((verdict == nullptr || !verdict->m_bRequest) && judge.HasSecondChance() && judge.JudgeSecondChance()) {
      verdict = judge.GetJudgeResultData();
      verdict->m_bRequest = true;
    }
    if (cloud != nullptr && verdict != nullptr && verdict->m_bRequest)
      prepareForCloud(net, p.m_szInput, *cloud, *verdict);

    // Correction runs only on a whole conversion of more than two keys, with no English fill,
    // custom phrase or fixed-first word.
    if (p.m_bCorrection && p.m_cInput > 2 && p.m_cConvert == p.m_cInput && eng == nullptr && phraseCount < 1 &&
        fixFirst == nullptr) {
      bool cautious = false;
      if (t_inputAdjuster::NeedAdjustInput(false, false, net, len, list, bigramValid, cautious)) {
        t_adjustedConvertor adjusted(*this, *this, m_usrFreqer, &m_decorator, m_bundleHeap, m_pysArcHeap, m_bScript);
        // The mask is set to 1 here and refined from the output entries after unlocking.
        if (adjusted.convertAdjusted(err, lock, params, out, gram, net, list, cautious)) adjustMask = 1;
      }
    }
  } else if (p.m_bEngFill && eng != nullptr) {
    // When no syllables were parsed, an English fill goes right after the best candidate.
    eng->m_fixPos = kEngFillTop;
    list.AddFixPosWord(eng, deleted);
  }

  if (p.m_bQuickInput) {
    // A later page requested before any first page uses whatever size was last recorded, which
    // starts at 0.
    if (skip == 0) s_nPageSizeAt1stPage = max;
    quickInputCand quick(*this, list, p.m_cInput, s_nPageSizeAt1stPage);
    quick.setScript(m_bScript);
    t_candEntry** fix = nullptr;
    t_candEntry** freq = nullptr;
    const int fixCount = list.CopyOutFixEntryPtrArray(*this, fix);
    const int freqCount = list.CopyOutFreqEntryPtrArray(*this, freq);
    quick.Insert(fix, fixCount, freq, freqCount);
  }

  for (int i = 0; i < headCount; ++i) {
    t_candEntry* head = heads[i];
    if (head == nullptr) continue;
    // Each head word is scored with the backward probability at its composition length, or 0 when
    // that length falls outside the network.
    head->m_prPos = head->m_cComp >= 0 && head->m_cComp <= net.CountNode() ? net.GetPrBack(head->m_cComp) : 0;
    list.AddFreqWord(head, deleted);
  }

  const int n = list.FillCand();
  // The fuzzy tip position restarts only on the first page, so a tip placed on an earlier page
  // carries over to later pages.
  if (skip == 0) nMohuTip = 1000000;
  if (p.m_bPyTip || p.m_bFuzzyTip) injector.InjectCorrectPy(lock, *this, p, out, n, skip, nMohuTip);
  t_extDict_ng::GetInstance()->InjectAttachedInfo(lock, out, n);
  // The lock is released only after the tip injection and attached info have read the
  // dictionaries. Mask matching works on out alone.
  lock.Unlock();
  if (adjustMask != 0) n_adjustMask::FindAdjustEntryForMask(out, n, adjustMask);
  return n;
}
