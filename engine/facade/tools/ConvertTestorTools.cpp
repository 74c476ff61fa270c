/*
 * Console helpers for testing the conversion engine. Each convert_* function runs one input
 * through convert_any from an empty context into a page of t_candEntry pointers. It then reports
 * the first candidates, a chosen candidate's frequency, or an order distance against an expected
 * list, and can teach the engine the expected word. printCandShowItem prints a page and acts on
 * one key to learn, delete or pin a candidate. The remaining functions reset the switches in
 * g_env, batch-convert a GBK list keeping only high-probability candidates, and encipher or
 * decipher files with t_cryptText. The state these calls share is g_env, g_candLast and
 * g_szEnvLast.
 */
#include "facade/tools/ConvertTestorTools.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_cryptText.h"
#include "dict/t_candEntry.h"
#include "facade/n_convertorDelete.h"
#include "facade/n_convertorEntry.h"
#include "facade/n_convertorFixFirst.h"
#include "facade/n_convertorKeyMapLearn.h"
#include "facade/n_convertorLearn.h"
#include "facade/n_convertorLegend.h"
#include "facade/n_convertorPy.h"
#include "facade/n_convertorQuickInput.h"
#include "facade/n_convertorString.h"
#include "facade/n_convertorUserData.h"
#include "facade/n_convertorUsrDict.h"
#include "facade/py_api.h"
#include "facade/t_candLast.h"
#include "pinyin/t_splitZiQueryResult.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_console {

namespace {

// c_dictNameAsk is passed as the last argument of every LearnWord call here. c_realTypeQuick is
// the m_realType that routes a candidate to quick-input learning.
constexpr uint32_t c_dictNameAsk = 1;
constexpr int c_envBytes = 1024;
// c_onlySysMax is the page size used by convert_only_sys. Only candidates whose m_prPos exceeds
// c_onlySysGate are written.
constexpr int c_onlySysMax = 2600;
constexpr double c_onlySysGate = 0.995;
// The number of plain bytes enciphered into each output line by encryptBin.
constexpr int c_cryptBlock = 256;
constexpr int32_t c_realTypeQuick = 13;

// Holds the last text given to setEnv, always zero-terminated.
char g_szEnvLast[c_envBytes] = {};

// Copies the units of a length-prefixed string; a null string gives an empty text.
std::u16string Text(const unsigned char* lstr) {
  std::u16string text;
  for (int i = 0; lstr != nullptr && i < n_lstring::GetTcharLen(lstr); ++i) text.push_back(n_lstring::UnitAt(lstr, i));
  return text;
}

std::string Utf8(const std::u16string& text) { return ZVToUtf8(text.c_str()); }
std::string Utf8(const unsigned char* lstr) { return Utf8(Text(lstr)); }

bool IsEngEntry(const t_candEntry& e) {
  return e.m_realType == n_convertor::c_realTypeEngUser || e.m_realType == n_convertor::c_realTypeEngSys;
}

bool HasPinyin(const t_candEntry& e) { return e.m_lstrPys != nullptr && n_lstring::GetLen(e.m_lstrPys) > 0; }

// Converts the whole input from an empty context into the page.
int ConvertPage(const char16_t* input, t_candEntry** entries, int max, bool english = false, bool stringInput = false,
                bool interactive = false, t_splitZiQueryResult* split = nullptr) {
  // A null input becomes empty and is copied into a local buffer for convert_any. When the caller
  // asks for no split result, a local one receives it instead.
  std::u16string buffer = input != nullptr ? input : u"";
  t_error err;
  t_splitZiQueryResult own;
  return convert_any(err, buffer.data(), english, stringInput, entries, max, split != nullptr ? *split : own,
                     interactive, nullptr, nullptr);
}

// Learning is chosen in this order: string mode, then English entries, then quick-input entries,
// then entries with pinyin, which learn both the word and the keymap. An entry with none of these
// returns before SetLastCand, so nothing is recorded. A quick-input entry whose learning fails
// prints nothing but is still recorded as the last candidate.
void LearnCandidate(const char16_t* input, const t_candEntry& e, bool stringInput) {
  t_error err;
  const std::u16string word = Text(e.m_lstrCand);
  if (stringInput) {
    std::printf("%s", n_convertor::LearnStringFill(err, g_env, word.c_str()) ? "成功" : "失败");
  } else if (IsEngEntry(e)) {
    std::printf("%s", n_convertor::LearnEngFill(err, g_env, word.c_str()) ? "成功" : "失败");
  } else if (e.m_realType == c_realTypeQuick) {
    if (n_convertor::LearnQuickInputBySysIndex(err, e.m_iQuickData)) std::printf("学快捷输入成功");
  } else if (HasPinyin(e)) {
    n_convertor::LearnWord(err, g_env, word.c_str(), e.m_lstrPys, c_dictNameAsk);
    if (n_convertor::LearnKeymapUsed(err, g_env, input, e.m_lstrSegs, e.m_lstrPys, e.m_lstrCand)) {
      std::printf(" 学keymap成功");
    }
  } else {
    std::printf("无法学习(%s)：没有拼音信息。", Utf8(word).c_str());
    return;
  }
  SetLastCand(&e);
  std::printf(", 记录了上屏词");
  if (e.m_nametype != 0) std::printf(",记录名字信息:%u ", static_cast<unsigned>(e.m_nametype));
}

// Deletion follows the same order as learning, but without the quick-input case. The closing
// message is printed whether or not the deletion took effect.
void DeleteCandidate(const char16_t* input, const t_candEntry& e, bool stringInput) {
  t_error err;
  const std::u16string word = Text(e.m_lstrCand);
  if (stringInput) {
    n_convertor::DeleteStringFill(err, word.c_str());
  } else if (IsEngEntry(e)) {
    n_convertor::DeleteEngFill(err, word.c_str());
  } else if (HasPinyin(e)) {
    n_convertor::AddDelWordDeleteUserWord(e.m_lstrPys, input, word.c_str());
  } else {
    std::printf("无法删除(%s)：没有拼音信息。", Utf8(word).c_str());
    return;
  }
  std::printf(" 已尝试删词 (%s)", Utf8(word).c_str());
}

// Pinning needs the candidate's pinyin, because SetFixFirst is keyed on the input together with
// that pinyin and the segments.
void PinCandidate(const char16_t* input, const t_candEntry& e) {
  if (!HasPinyin(e)) {
    std::printf("无法固顶：没有拼音信息");
    return;
  }
  n_convertor::SetFixFirst(input, e.m_lstrCand, e.m_lstrPys, e.m_lstrSegs);
}

// Which numbers are shown depends on m_freqType; e_freqFixPos prints the fixed position together
// with the system frequency and word power.
void PrintFreq(const t_candEntry& e) {
  switch (e.m_freqType) {
    case t_candEntry::e_freqCost:
      std::printf(" 系统词频 [%d]", e.m_sysFreq);
      break;
    case t_candEntry::e_freqUser:
      std::printf(" 用户词频 [%d]", e.m_userFreq);
      break;
    case t_candEntry::e_freqWeight:
      std::printf(" 扩展权重 [%d/%d]", e.m_cellPower, e.m_wordPower);
      break;
    case t_candEntry::e_freqFixPos:
      std::printf(" 固定位置 [%d / %d/%d]", e.m_fixPos, e.m_sysFreq, e.m_wordPower);
      break;
    default:
      std::printf("  无词频");
      break;
  }
}

}  // namespace

bool LearnEng(const char16_t* text, unsigned flags) {
  t_error err;
  // The c_learnAsUrl bit selects URL learning instead of English learning.
  if ((flags & c_learnAsUrl) != 0) return n_convertor::LearnUrlFill(err, g_env, text);
  return n_convertor::LearnEngFill(err, g_env, text);
}

void SetGlobalEnv(t_error&, int special) {
  // special 0 turns off every listed switch, and 1 turns off only the always group. Any other
  // value returns before touching settings or clearing the user frequency, history and cache.
  if (special != 0 && special != 1) return;
  const bool all = special == 0;
  const t_envEntry<bool>* const always[] = {&g_BOOL_EngFill,
                                            &g_BOOL_fixfirstEnable,
                                            &g_BOOL_MailUrlFill,
                                            &g_BOOL_SplitZi,
                                            &g_BOOL_DefaultEnglishInput,
                                            &g_BOOL_UseCellDict,
                                            &g_BOOL_UserPhrase,
                                            &g_BOOL_MakeName,
                                            &g_BOOL_NetMode,
                                            &g_BOOL_NoPhrase,
                                            &g_BOOL_Correction,
                                            &g_BOOL_Fuzzy,
                                            &g_BOOL_LearnFreq,
                                            &g_BOOL_LearnNewWord,
                                            &g_BOOL_ContextAware};
  const t_envEntry<bool>* const onlyAll[] = {&g_BOOL_EnableCloudRequest, &g_BOOL_UrlGuide,         &g_BOOL_ArtWord,
                                             &g_BOOL_ShortCutArtSimple,  &g_BOOL_ForecastLongWord, &g_BOOL_QuickInput};
  for (const auto* setting : always) g_env.SetValueBool(setting, false);
  if (all) {
    for (const auto* setting : onlyAll) g_env.SetValueBool(setting, false);
  }
  n_convertor::ClearUserFreq();
  n_convertor::ClearInputHistory();
  n_convertor::ClearUserCache();
}

int convert_pure_py(t_error& err, const char16_t* input, bool, t_candEntry** entries, int max,
                    i_candidateFilter* filter) {
  uint16_t status = 0;
  // Converts with g_candLast as context, unlike ConvertPage's empty one. The status is discarded
  // and the third parameter is ignored.
  return n_convertor::ConvertPy(err, g_env, input, 0, nullptr, g_candLast, entries, 0, max, true, nullptr, nullptr,
                                status, nullptr, nullptr, filter);
}

bool FindRightCand(t_error& err, const char16_t* input, t_candEntry** entries, int count, bool learn,
                   const char16_t* expected, int& position) {
  // Finds the first entry whose text equals expected. position is set only when a match exists,
  // and learning happens only when that entry carries both pinyin and segments.
  for (int i = 0; i < count; ++i) {
    const t_candEntry* e = entries[i];
    if (e == nullptr || Text(e->m_lstrCand) != expected) continue;
    position = i;
    if (learn && e->m_lstrPys != nullptr && e->m_lstrSegs != nullptr) {
      n_convertor::LearnKeymapUsed(err, g_env, input, e->m_lstrSegs, e->m_lstrPys, e->m_lstrCand);
      n_convertor::LearnWord(err, g_env, expected, e->m_lstrPys, c_dictNameAsk);
    }
    return true;
  }
  return false;
}

int convert_First(t_heap&, const char16_t* input, std::u16string& first, bool learn, const char16_t* expected,
                  bool& isFirst) {
  t_candEntry* entries[c_pageSize] = {};
  const int count = ConvertPage(input, entries, c_pageSize);
  // isFirst compares the bare candidate text, while first also gets m_szScript appended, so a
  // scripted first candidate can be reported as first even though the returned string differs.
  isFirst = count > 0 && expected != nullptr && Text(entries[0]->m_lstrCand) == expected;
  first.clear();
  if (count > 0) {
    first = Text(entries[0]->m_lstrCand);
    if (entries[0]->m_szScript != nullptr) first += entries[0]->m_szScript;
  }
  if (learn && expected != nullptr) {
    t_error err;
    int position = 0;
    FindRightCand(err, input, entries, count, true, expected, position);
  }
  return count;
}

// Computes a distance between the expected and produced orders. Each expected word missing from
// produced costs n-1-matched at that point. Each produced word missing from expected costs
// n-matched. Each matched word costs one for every earlier match placed after it in expected.
// Example: expected {A,B,C} against produced {B,A} gives 0 for C plus 1 for the pair B,A, so 1.
// Against produced {X,A}, B and C cost 1 each and X costs 3, so 5.
int CountReverse(const std::vector<std::u16string>& expected, const std::vector<std::u16string>& produced) {
  const int n = static_cast<int>(expected.size());
  const auto find = [](const std::vector<std::u16string>& list, const std::u16string& word) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] == word) return static_cast<int>(i);
    }
    return -1;
  };
  int distance = 0;
  int matched = 0;
  for (const std::u16string& word : expected) {
    if (find(produced, word) < 0) {
      distance += n - 1 - matched;
    } else {
      ++matched;
    }
  }
  matched = 0;
  std::vector<int> matchedPositions;
  for (const std::u16string& word : produced) {
    const int at = find(expected, word);
    if (at < 0) {
      distance += n - matched;
      continue;
    }
    for (int earlier : matchedPositions) {
      if (earlier > at) ++distance;
    }
    matchedPositions.push_back(at);
    ++matched;
  }
  return distance;
}

int convert_and_compareOrder(t_heap&, const char16_t* input, bool learn, const std::vector<std::u16string>& expected,
                             int& inversions) {
  const int n = static_cast<int>(expected.size());
  // The page holds exactly n candidates; the vector gets one extra null slot.
  std::vector<t_candEntry*> entries(static_cast<size_t>(n) + 1, nullptr);
  const int count = n > 0 ? ConvertPage(input, entries.data(), n) : 0;
  if (learn && n > 0) {
    t_error err;
    int position = 0;
    FindRightCand(err, input, entries.data(), count, true, expected[0].c_str(), position);
  }
  // An empty page scores n(n+1)/2, for example 10 when n is 4; with n of 0 the score is 0.
  if (count <= 0) {
    inversions = n * (n + 1) / 2;
    return count;
  }
  std::vector<std::u16string> produced;
  for (int i = 0; i < count; ++i) produced.push_back(Text(entries[static_cast<size_t>(i)]->m_lstrCand));
  inversions = CountReverse(expected, produced);
  return count;
}

int convert_cand(t_heap&, const char16_t* input, std::u16string& word, int index, int& value) {
  t_candEntry* entries[c_pageSize] = {};
  const int count = ConvertPage(input, entries, c_pageSize);
  word.clear();
  value = 0;
  // value is the chosen candidate's m_sysFreq. An index outside the page leaves word empty and
  // value 0.
  if (index >= 0 && index < count) {
    word = Text(entries[index]->m_lstrCand);
    value = entries[index]->m_sysFreq;
  }
  return count;
}

int convert_Two(t_heap&, const char16_t* input, std::u16string& first, std::u16string& second) {
  t_candEntry* entries[c_pageSize] = {};
  const int count = ConvertPage(input, entries, c_pageSize);
  // A missing first or second candidate yields an empty string.
  first = count > 0 ? Text(entries[0]->m_lstrCand) : u"";
  second = count > 1 ? Text(entries[1]->m_lstrCand) : u"";
  return count;
}

void setEnv(const char* text) {
  // The buffer is cleared first, so a null text leaves it empty. The copy stops at 1023 bytes,
  // keeping the terminator.
  std::memset(g_szEnvLast, 0, sizeof(g_szEnvLast));
  if (text != nullptr) std::strncpy(g_szEnvLast, text, sizeof(g_szEnvLast) - 1);
}

const char* getEnv() { return g_szEnvLast; }

int convert_and_recordCA(t_heap&, const char16_t* input, const char16_t* expected, std::u16string& first, int& zuciInfo,
                         bool learn) {
  t_candEntry* entries[c_pageSize] = {};
  const int count = ConvertPage(input, entries, c_pageSize);
  first.clear();
  zuciInfo = 0;
  if (count > 0) {
    first = Text(entries[0]->m_lstrCand);
    // zuciInfo is reported only when the first candidate's real type is 0 or 1, the same condition
    // under which printCandShowItem prints it.
    if (entries[0]->m_realType == 0 || entries[0]->m_realType == 1) zuciInfo = entries[0]->m_zuciInfo;
  }
  // g_candLast is cleared after the conversion, so the expected word, when found and learned,
  // becomes the only last candidate.
  g_candLast.Clear();
  if (!learn || expected == nullptr) return count;
  t_error err;
  for (int i = 0; i < count; ++i) {
    if (Text(entries[i]->m_lstrCand) != expected) continue;
    SetLastCand(entries[i]);
    n_convertor::LearnWord(err, g_env, expected, entries[i]->m_lstrPys, c_dictNameAsk);
    return count;
  }
  // When expected is not on the page, it is learned with the first candidate's pinyin, but only if
  // the two have the same length in units.
  if (count > 0 && entries[0]->m_lstrPys != nullptr &&
      n_lstring::GetTcharLen(entries[0]->m_lstrCand) ==
          static_cast<int>(std::char_traits<char16_t>::length(expected))) {
    n_convertor::LearnWord(err, g_env, expected, entries[0]->m_lstrPys, c_dictNameAsk);
  }
  return count;
}

void printLstrSeg(const unsigned char* segs) {
  if (segs == nullptr || n_lstring::GetTcharLen(segs) == 0) {
    std::printf(" 无拼音分割");
    return;
  }
  // Prints each segment value, the first preceded by a space and the rest by an apostrophe.
  for (int i = 0; i < n_lstring::GetTcharLen(segs); ++i)
    std::printf("%s%d", i > 0 ? "'" : " ", n_lstring::UnitAt(segs, i));
}

void printSegInComp(const unsigned char* segs, const char16_t* input) {
  if (segs == nullptr || input == nullptr || n_lstring::GetTcharLen(segs) == 0) {
    std::printf(" 无拼音分割");
    return;
  }
  const std::u16string comp(input);
  std::u16string text;
  size_t prev = 0;
  // Each segment value is an end offset into input: with input "zhongguo" and segments {5,8}, the
  // output is " zhong'guo". A value past the input, or below the previous one, stops the output
  // there.
  for (int i = 0; i < n_lstring::GetTcharLen(segs); ++i) {
    const size_t end = n_lstring::UnitAt(segs, i);
    if (end > comp.size() || end < prev) break;
    if (i > 0) text += u'\'';
    text += comp.substr(prev, end - prev);
    prev = end;
  }
  std::printf(" %s", Utf8(text).c_str());
}

void printCandShowItem(t_heap&, const char16_t* input, t_candEntry** entries, int count, bool stringInput,
                       const t_splitZiQueryResult& split, char key) {
  std::printf("(序号)候选  - 候选显示\n");
  for (int i = 0; i < count; ++i) {
    const t_candEntry& e = *entries[i];
    std::printf("(%d)\t%s - ", i, Utf8(e.m_lstrCand).c_str());
    if (e.m_lstrShow != nullptr) std::printf("%s ", Utf8(e.m_lstrShow).c_str());
    printSegInComp(e.m_lstrSegs, input);
    std::printf(" %s", e.m_freqType == t_candEntry::e_freqUser ? "用户->" : "组词->");
    PrintFreq(e);
    if (e.m_realType == 0 || e.m_realType == 1) std::printf(" 组词信息码%d", e.m_zuciInfo);
    if (e.IsPrimeName()) std::printf(" (N)");
    if (e.m_szScript != nullptr) std::printf(" %s", ZVToUtf8(e.m_szScript).c_str());
    std::printf("\n");
  }
  // The association list is looked up for the first candidate only.
  if (count > 0 && entries[0]->m_lstrCand != nullptr) {
    t_candEntry* legend[n_convertor::c_legendMax] = {};
    const int n =
        n_convertor::LegendWord(legend, entries[0]->m_lstrCand, entries[0]->m_lstrPys, n_convertor::c_legendMax);
    std::printf("联想：");
    for (int i = 0; i < n; ++i) std::printf(" %s", Utf8(legend[i]->m_lstrCand).c_str());
    std::printf("\n");
  }
  if (split.m_count > 0) {
    std::printf("匹配拆分字：\n");
    // At most the first two matched split characters are printed.
    for (int i = 0; i < split.m_count && i < 2; ++i) {
      const char16_t ch[2] = {static_cast<char16_t>(split.m_items[i].m_char), 0};
      std::printf("\t%s\n", ZVToUtf8(ch).c_str());
    }
  } else {
    std::printf("未匹配到拆分字\n");
  }
  std::printf(" 学词(0-9)?删词(a-j)?固顶(k-t):");
  std::fflush(stdout);
  // A key of 0 means read one from stdin, and end of input counts as a newline, which selects no
  // action. Keys 0–9 learn, a–j delete and k–t pin the candidate at that offset. An offset beyond
  // the page is reported instead of used.
  if (key == 0) {
    const int c = std::getchar();
    key = c == EOF ? '\n' : static_cast<char>(c);
  }
  if (key >= '0' && key <= '9') {
    const int index = key - '0';
    if (index >= count) {
      std::printf("无法学习：找不到候选项(%d)", index);
    } else {
      LearnCandidate(input, *entries[index], stringInput);
    }
  } else if (key >= 'a' && key <= 'j') {
    const int index = key - 'a';
    if (index >= count) {
      std::printf("无法删除：找不到候选项(%d)", index);
    } else {
      DeleteCandidate(input, *entries[index], stringInput);
    }
  } else if (key >= 'k' && key <= 't') {
    const int index = key - 'k';
    if (index >= count) {
      std::printf("无法固顶：找不到候选项(%d)", index);
    } else {
      PinCandidate(input, *entries[index]);
    }
  }
  std::printf("\n");
}

int convert_and_show(t_heap& heap, const char16_t* input, bool english, bool stringInput, bool show, char key) {
  t_candEntry* entries[c_pageSize] = {};
  t_splitZiQueryResult split;
  const int count = ConvertPage(input, entries, c_pageSize, english, stringInput, true, &split);
  // The page is printed, and possibly acted on, before the URL guide runs on the same entries.
  if (show) printCandShowItem(heap, input, entries, count, stringInput, split, key);
  std::vector<n_convertor::t_candRecover> recover;
  std::vector<std::u16string> texts;
  // Every text is stored before any c_str pointer is taken, so the pointers kept in recover stay
  // valid while GuideUrl reads them.
  texts.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) texts.push_back(Text(entries[i]->m_lstrCand));
  for (int i = 0; i < count; ++i) {
    recover.push_back({entries[i]->m_realType, entries[i]->m_prPos, texts[static_cast<size_t>(i)].c_str()});
  }
  t_error err;
  n_convertor::t_urlHint hint{};
  // A return of 0 means a guide entry matched; kind then chooses between the two labels.
  if (n_convertor::GuideUrl(err, recover.data(), 0, count, input, hint) == 0) {
    std::printf("%s : %s ：%s\n", hint.kind != 0 ? "合作" : "普通", ZVToUtf8(hint.hint).c_str(),
                ZVToUtf8(hint.url).c_str());
  } else {
    std::printf("没有匹配任何网址导航数据\n");
  }
  return count;
}

int convert_only_sys(const char16_t* sysDir, const char16_t* listFile, const char16_t* outFile) {
  // Dictionaries are loaded only when the engine is not already initialised. The settings below
  // turn off cell dictionaries, pinyin tips, user phrases and frequency updates, so results come
  // from the system dictionary.
  if (!g_bInitSuccess && !Load(sysDir, u"*", false, nullptr)) return -1;
  g_env.SetValueInt(INT_FreqUpdateMode, 0);
  g_env.SetValueBool(BOOL_UseCellDict, false);
  g_env.SetValueBool(BOOL_PyTip, false);
  g_env.SetValueBool(BOOL_UserPhrase, false);
  g_env.SetValueInt(INT_MaxWordCand, 0);
  g_env.SetValueInt(INT_HanziSet, 5);
  std::ifstream in(ZVToUtf8(listFile), std::ios::binary);
  // The list file is checked before the output is opened, so a missing list creates no output
  // file.
  if (!in) return -1;
  std::FILE* out = std::fopen(ZVToUtf8(outFile).c_str(), "wb");
  if (out == nullptr) return -1;
  std::vector<t_candEntry*> entries(c_onlySysMax, nullptr);
  int written = 0;
  std::string line;
  while (std::getline(in, line)) {
    // The line is stripped of its CR, converted from GBK to UTF-16, and skipped if it comes out
    // empty. GBK never yields more units than bytes, so line.size() + 1 units is enough.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::u16string input(line.size() + 1, u'\0');
    const int n = ZVMultiByteToWideChar(ZV_CP_GBK, 0, line.c_str(), static_cast<int>(line.size()), input.data(),
                                        static_cast<int>(input.size()));
    input.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (input.empty()) continue;
    t_error err;
    uint16_t status = 0;
    const t_candLast empty;
    const int count = n_convertor::ConvertPy(err, g_env, input.c_str(), 0, nullptr, empty, entries.data(), 0,
                                             c_onlySysMax, true, nullptr, nullptr, status, nullptr, nullptr, nullptr);
    int numbered = 0;
    // numbered restarts at 1 for each input line and counts only the candidates that pass the
    // gate. written counts every output line across the whole file.
    for (int i = 0; i < count; ++i) {
      if (entries[static_cast<size_t>(i)]->m_prPos <= c_onlySysGate) continue;
      const std::u16string word = Text(entries[static_cast<size_t>(i)]->m_lstrCand);
      // GBK needs at most two bytes per unit; the extra two bytes are slack.
      std::string gbk(2 * word.size() + 2, '\0');
      const int bytes = ZVWideCharToMultiByte(ZV_CP_GBK, 0, word.c_str(), static_cast<int>(word.size()), gbk.data(),
                                              static_cast<int>(gbk.size()), nullptr, nullptr);
      gbk.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
      std::fprintf(out, "%s\t%s\t%d\n", line.c_str(), gbk.c_str(), ++numbered);
      ++written;
    }
  }
  // Returns the number of lines written, or -1 when the output cannot be closed cleanly.
  return std::fclose(out) == 0 ? written : -1;
}

bool encryptBin(const char16_t* inFile, const char16_t* outFile) {
  std::ifstream in(ZVToUtf8(inFile), std::ios::binary);
  if (!in) {
    std::printf("无法打开文件");
    return false;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::FILE* out = std::fopen(ZVToUtf8(outFile).c_str(), "wb");
  if (out == nullptr) {
    std::printf("不能打开文件");
    return false;
  }
  const t_cryptText crypt(false);
  // Each chunk of up to 256 bytes becomes one enciphered text line, and the last chunk may be
  // shorter. An empty input writes an empty file and still reports success.
  for (size_t at = 0; at < bytes.size(); at += c_cryptBlock) {
    const size_t n = bytes.size() - at < c_cryptBlock ? bytes.size() - at : c_cryptBlock;
    char* line = crypt.EncodeBin(bytes.data() + at, n);
    const bool ok = line != nullptr && std::fprintf(out, "%s\n", line) >= 0;
    std::free(line);
    // On a write failure the file is closed but left as written so far.
    if (!ok) {
      std::printf("写加密文件错误");
      std::fclose(out);
      return false;
    }
  }
  if (std::fclose(out) != 0) {
    std::printf("加密文件保存失败");
    return false;
  }
  std::printf("加密成功\n");
  return true;
}

bool decryptBin(const char16_t* inFile, const char16_t* outFile) {
  t_error err;
  // Delegates to the global decryptBin and adds only the success message.
  if (!::decryptBin(err, inFile, outFile)) return false;
  std::printf("解密成功\n");
  return true;
}

}  // namespace n_console
