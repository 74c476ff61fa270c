/*
 * Converts one pinyin composition into a page of candidates by filling a single shared parameter
 * block from the user's settings and the last committed candidate, then running g_pyConvertor. An
 * input made only of capitals is answered with one entry holding the input itself and never
 * reaches the converter. UpdateData runs between building the parameters and converting, because
 * it reads the parameter switches to decide which data versions to check. When smart fuzzy is on,
 * a second, narrowed conversion over the same parameters may add one suggested correction.
 */
#include "facade/n_convertorPy.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "auxdict/t_abbrMap.h"
#include "auxdict/t_fixFirstDict.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "facade/n_convertorSupport.h"
#include "facade/t_candLast.h"
#include "facade/t_inputHistory.h"
#include "facade/t_submittedUsrWord.h"
#include "pinyin/t_CAStringCache.h"
#include "pinyin/t_cloudJudgeResult.h"
#include "pinyin/t_convertPyParams.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_pyConvertor.h"
#include "pinyin/t_smartFuzzyJudge.h"
#include "pinyin/t_splitZiQueryResult.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_convertor {

namespace {

// Once a version check of a kind has failed, that data stays as loaded.
bool s_bFaultKeymap = false;
// Set once a check of that kind fails and never cleared, so later calls skip that check.
bool s_bFaultUserDict = false;
bool s_bFaultFixFirst = false;
bool s_bFaultAbbr = false;

// Suggestions of the second pass come from a page of this many entries.
constexpr int c_fuzzyPage = 25;

// Counts ASCII A–Z only; allCapitals is true when every unit is one, e.g. "Ab" gives true with
// allCapitals false, "AB" gives both true.
bool HasCapital(const char16_t* text, int length, bool& allCapitals) {
  int capitals = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] >= u'A' && text[i] <= u'Z') ++capitals;
  }
  allCapitals = capitals == length;
  return capitals > 0;
}

int PyInputLength(const char16_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// One entry whose word is the input itself; 1, or 0 when the heap is full.
int SameAsComp(t_candEntry** entries, const char16_t* input, int length) {
  t_candEntry* entry = nullptr;
  // A refused entry or a null one both mean no candidate, so the caller gets a count of 0.
  if (!g_pyConvertor.MakeEntrySameAsComp(entry, input, length) || entry == nullptr) return 0;
  entries[0] = entry;
  return 1;
}

// An lstring with a two-byte length prefix of 2, that is exactly one two-byte unit; a null string
// is not single.
bool IsSingleUnit(const unsigned char* lstr) { return lstr != nullptr && lstr[0] == 2 && lstr[1] == 0; }

// The two most recently submitted single characters, older first, read as
// one word of the system dictionary; its id or 0.
int LastTwoCharsId() {
  const unsigned char* pys[2] = {};
  const unsigned char* words[2] = {};
  const t_submittedUsrWord& submitted = t_submittedUsrWord::Instance();
  // Index 1 is the older submission and index 0 the newer; either missing gives 0.
  if (!submitted.get(pys[0], words[0], 1) || !submitted.get(pys[1], words[1], 0)) return 0;
  for (int i = 0; i < 2; ++i) {
    if (!IsSingleUnit(pys[i]) || !IsSingleUnit(words[i])) return 0;
  }
  // Two-unit lstrings (prefix 4, then two units of two bytes each) built from the single units,
  // older first.
  const unsigned char pysPair[6] = {4, 0, pys[0][2], pys[0][3], pys[1][2], pys[1][3]};
  const unsigned char wordPair[6] = {4, 0, words[0][2], words[0][3], words[1][2], words[1][3]};
  int index = 0;
  int offset = 0;
  int gramId = 0;
  // gramId is only used when the pair is a known word; otherwise 0 means no two-char context.
  return t_sysDict::Instance().FindPysWord(pysPair, wordPair, index, offset, gramId) ? gramId : 0;
}

void FillContext(t_convertPyParams& params, const t_candLast& last) {
  t_CAStringCache::Instance().Clear();
  params.m_lstrLastWord = last.m_lstrCandLast;
  params.m_lstrLastPys = last.m_lstrPysLast;
  params.m_idLastGram = 0;
  // The last candidate's own gram id wins when positive, then the tail id, and only then a
  // system-dictionary lookup of its pinyin and word.
  if (last.m_idGramLast >= 0x20000 || last.m_idGramLast > 0) {
    params.m_idLastGram = last.m_idGramLast;
  } else if (last.m_idGramTail > 0) {
    params.m_idLastGram = last.m_idGramTail;
  } else if (last.m_lstrCandLast != nullptr && last.m_lstrPysLast != nullptr) {
    int index = 0;
    int offset = 0;
    int gramId = 0;
    if (t_sysDict::Instance().FindPysWord(last.m_lstrPysLast, last.m_lstrCandLast, index, offset, gramId)) {
      params.m_idLastGram = gramId;
    }
  }
  // Without a valid last candidate the two recent single characters are not used as context.
  params.m_idLastTwoChars = last.m_bValid ? LastTwoCharsId() : 0;
}

// The smart-fuzzy pass: when the first page looks doubtful, convert again
// with fuzzy pinyin and offer the judge's pick.
t_candEntry* SmartFuzzyPass(t_error& err, t_convertPyParams& params, t_candEntry** entries, int count) {
  t_smartFuzzyJudge judge;
  // PreJudge decides from the first page whether a fuzzy retry is worth it; if not, no tip and
  // params stay as they were.
  if (!judge.PreJudge(entries, count)) return nullptr;
  // Switches off every extra source and shortcut so the retry yields plain fuzzy conversions; this
  // changes the shared static params, which ConvertPy rebuilds on its next call.
  params.m_bExtDict = false;
  params.m_bNoPhrase = true;
  params.m_bCustomPhrase = false;
  params.m_bEngFill = false;
  params.m_nMaxWordCand = 0;
  params.m_bPyTip = false;
  params.m_bFuzzyTip = true;
  params.m_bQuickInput = false;
  params.m_bMakeName = false;
  params.m_bFixFirst = false;
  params.m_bCorrection = false;
  params.m_bSysJp = false;
  params.m_bSecondPass = true;
  params.m_bShuangPin = false;
  t_keyMap::GetInstance().SetGrayFuzzyEnable(true);
  // Long-word forecasting off for the retry; ConvertPy sets it again on each call.
  g_pyConvertor.setLongWordParam(false, 2, 1, 4);
  auto page = std::make_unique<t_candEntry*[]>(c_fuzzyPage);
  uint16_t status = 0;
  // Always the first page, with no cloud, verdict or split output.
  const int n = g_pyConvertor.convert(err, params, page.get(), 0, c_fuzzyPage, nullptr, nullptr, nullptr, status);
  // The judge picks its suggestion from the retry's page, or null.
  return judge.PostJudge(page.get(), n);
}

}  // namespace

void UpdateData(t_error& err, const t_convertPyParams& params) {
  // Key-map errors go to a discarded error, so a key-map failure is latched silently without
  // touching err.
  if (!s_bFaultKeymap) {
    t_error ignored;
    if (!t_keyMap::GetInstance().CheckVersion(ignored, false)) s_bFaultKeymap = true;
  }
  if (!s_bFaultUserDict) {
    t_usrDict* dict = t_usrDict::GetInstance();
    if (dict == nullptr || !dict->CheckVersion(err, false)) {
      err << u"用户词库检查数据更替失败";
      s_bFaultUserDict = true;
    }
  }
  if (params.m_bFixFirst && !s_bFaultFixFirst) {
    t_fixFirstDict* dict = t_fixFirstDict::Instance();
    if (dict == nullptr || !dict->CheckVersion(err, false)) {
      err << u"固首词数据检查更替失败";
      s_bFaultFixFirst = true;
    }
  }
  // Not latched: with m_bExtDict set, the extension dictionary is checked on every call and each
  // failure is reported again.
  if (params.m_bExtDict && !t_extDict_ng::GetInstance()->CheckVersion(err, false)) err << u"扩展词库检查数据更替失败";
  if (params.m_bCustomPhrase && !s_bFaultAbbr) {
    t_abbrMap* abbr = t_abbrMap::Instance();
    if (abbr == nullptr || !abbr->CheckVersion(err, false)) {
      err << u"自定义短语检查数据更替失败";
      s_bFaultAbbr = true;
    }
  }
}

int ConvertPy(t_error& err, const t_env& env, const char16_t* input, int compLength, const char16_t* secondInput,
              const t_candLast& last, t_candEntry** entries, int skip, int max, bool fullConvert, t_cloudParams* cloud,
              t_cloudJudgeResult* verdict, uint16_t& status, t_splitZiQueryResult* split, t_candEntry** fuzzyTip,
              i_candidateFilter* filter) {
  // Counted before the input is checked, so empty or rejected calls are counted too.
  inputHistorySingleton().inc();
  if (input == nullptr || input[0] == 0 || entries == nullptr || max <= 0) return 0;
  const int length = PyInputLength(input);
  const bool lowerOnly = IsOnlyLowerLetter(input);
  // Static so the parameter block outlives the call; it points at input and secondInput, which
  // must stay valid while the converter uses it.
  static t_convertPyParams params;

  bool allCapitals = false;
  const bool capital = HasCapital(input, length, allCapitals);
  // All capitals: only the first page of an input of two or more units gets one entry, the input
  // itself; "AB" gives 1, "A" or skip 5 gives 0.
  if (allCapitals) return skip == 0 && length >= 2 ? SameAsComp(entries, input, length) : 0;
  if (verdict != nullptr) *verdict = t_cloudJudgeResult{};
  // Any capital keeps the cloud out: no cloud query and no verdict.
  if (capital) {
    cloud = nullptr;
    verdict = nullptr;
  }

  const bool shuangPin = env.GetValueBool(BOOL_ShuangPin);
  // Reset so nothing from the previous call or from the fuzzy retry carries over.
  params = t_convertPyParams{};
  params.m_szInput = input;
  params.m_cInput = length;
  params.m_szFilter = secondInput;
  params.m_cConvert = compLength;
  params.m_bNoUsrDict = false;
  params.m_bExtDict = true;
  params.m_bNoPhrase = env.GetValueBool(BOOL_NoPhrase);
  params.m_bHasCapital = capital;
  params.m_bPyTip = env.GetValueBool(BOOL_PyTip);
  params.m_bQuickInput = env.GetValueBool(BOOL_QuickInput);
  params.m_bMakeName = env.GetValueBool(BOOL_MakeName);
  params.m_bFixFirst = env.GetValueBool(BOOL_fixfirstEnable);
  params.m_bCorrection =
      !shuangPin && env.GetValueBool(BOOL_Correction) && env.GetValueInt(INT_KeyboardType) == 0 && !capital;
  params.m_nMaxWordCand = env.GetValueBool(BOOL_LimitWordCand) ? env.GetValueInt(INT_MaxWordCand) : 0;
  params.m_lastNametype = last.m_nameTypeLast;
  params.m_lastNamerank = last.m_nameRankLast;
  const int gap = static_cast<int>(env.GetValueDword(DWORD_GapLevel));
  // Values above 255 become 255 and negative ones 0, e.g. 300 gives 255.
  params.m_gapLevel = static_cast<uint8_t>(std::clamp(gap, 0, 255));

  // With no caller filter and character set 3, the global set filter is used; setHanziSet always
  // runs, so a null filter clears any earlier one.
  if (filter == nullptr && env.GetValueInt(INT_HanziSet) == 3) {
    g_ziSetFilter.SetHanziSet(3);
    filter = &g_ziSetFilter;
  }
  g_pyConvertor.setHanziSet(filter);

  // A compLength that is nonzero and differs from the input length means only part is converted;
  // custom phrases and long-word forecasting are then off.
  const bool differing = compLength != 0 && compLength != length;
  params.m_bCustomPhrase = fullConvert && !differing && env.GetValueBool(BOOL_UserPhrase);
  bool twoLetters = false;
  params.m_bEngFill = NeedFillEnglish(env, length, secondInput, twoLetters);
  // Exact English fill for a two-unit input or a partial conversion.
  params.m_bEngFillExact = length == 2 || !fullConvert;

  const bool forecast = fullConvert && !differing && env.GetValueBool(BOOL_ForecastLongWord);
  g_pyConvertor.setLongWordParam(forecast, env.GetValueInt(INT_LongWordCandPos), env.GetValueInt(INT_MaxLongWord),
                                 env.GetValueInt(INT_LongWordNumGate));

  t_keyMap& keyMap = t_keyMap::GetInstance();
  const bool smartFuzzy = env.GetValueBool(BOOL_SmartFuzzy);
  params.m_bFuzzyTip = (keyMap.IsFuzzyInMap() || smartFuzzy) && env.GetValueBool(BOOL_FuzzyTip) && !shuangPin;

  params.m_bSuperJp = false;
  // Super jianpin for plain lowercase under 12 units: in shuangpin from 4 units, in quanpin from 3
  // units and only when NeedSuperJpForQuanpin accepts the input.
  if (!capital && lowerOnly && env.GetValueBool(BOOL_SuperSPJP) && length < 12) {
    params.m_bSuperJp =
        shuangPin ? length > 3 : length > 2 && env.GetValueBool(BOOL_JianPinUseZCS) && NeedSuperJpForQuanpin(input);
  }

  if (split != nullptr) split->m_count = 0;
  params.m_bSecondPass = false;
  keyMap.SetGrayFuzzyEnable(false);
  params.m_bShuangPin = shuangPin;

  // Clearing the heap drops all entries of the previous conversion before new ones are made.
  g_pyConvertor.clearHeap();
  // Must follow the parameter set-up above, since it reads m_bFixFirst, m_bExtDict and
  // m_bCustomPhrase.
  UpdateData(err, params);
  const bool noSecond = secondInput == nullptr || secondInput[0] == 0;
  // System jianpin only for plain lowercase with no Tab text under the default key map.
  params.m_bSysJp = lowerOnly && !capital && noSecond && keyMap.IsDefaultMap();

  if (env.GetValueBool(BOOL_ContextAware)) FillContext(params, last);

  int count = g_pyConvertor.convert(err, params, entries, skip, max, cloud, verdict, split, status);

  // The fuzzy retry runs only for the first page, without capitals, when no name tip is pending
  // and no split results were made.
  if (fuzzyTip != nullptr && !capital && smartFuzzy && skip == 0 &&
      (!params.m_bMakeName || !g_pyConvertor.needNameTip()) && (split == nullptr || split->m_count == 0)) {
    *fuzzyTip = SmartFuzzyPass(err, params, entries, count);
  }

  // A partial first-page conversion that found nothing and has no Tab text still shows the input
  // itself.
  if (count == 0 && skip == 0 && !fullConvert && noSecond) count = SameAsComp(entries, input, length);
  return count;
}

}  // namespace n_convertor
