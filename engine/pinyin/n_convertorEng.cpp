/*
 * Builds English candidates for mixed-case input. ConvertEngHeadWord turns each dictionary head
 * match into a fixed-cost candidate. The segmented paths split the input at known words followed
 * by a capital: WalkMidWords appends each such mid word, found by MatchMidEng, to a heap
 * accumulator and asks a callback to complete the rest. ConvertEngFillBySeg keeps one best
 * completion and MatchEngFillBySeg a page of them, each prefixed by the mid words. All memory
 * comes from the caller's heap.
 */
#include "pinyin/n_convertorEng.h"

#include <cstring>

#include "auxdict/t_engDict.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "pinyin/n_convertorEngFill.h"
#include "pinyin/n_showScript.h"

namespace n_convertor {

namespace {

// Stored with e_freqCost, so it is read as a cost rather than a frequency.
constexpr int16_t kHeadWordCost = 600;
constexpr int32_t kRealTypeUserEng = 7;

// A null dict selects the shared English dictionary instance.
t_strDict& Dict(t_strDict* dict) { return dict != nullptr ? *dict : *t_engDict::Instance(); }

bool IsCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }

// An accumulator lstring with room for `bytes` bytes of text.
struct t_accumulator {
  // Length-prefixed buffer: two bytes of length, then up to room bytes of text.
  unsigned char* lstr = nullptr;
  int room = 0;

  bool Init(t_heap& heap, int bytes) {
    room = bytes;
    lstr = static_cast<unsigned char*>(heap.Alloc(2 + static_cast<unsigned long>(bytes)));
    if (lstr != nullptr) n_lstring::SetLen(lstr, 0);
    return lstr != nullptr;
  }
  int Len() const { return n_lstring::GetLen(lstr); }
  void Truncate(int bytes) { n_lstring::SetLen(lstr, bytes); }
  bool Append(const unsigned char* text) {
    const int add = n_lstring::GetLen(text);
    if (Len() + add > room) return false;
    std::memcpy(lstr + 2 + Len(), text + 2, static_cast<size_t>(add));
    n_lstring::SetLen(lstr, Len() + add);
    return true;
  }
};

// Walks the input by capitalised mid words. For each remainder after a mid
// word, complete(remainder) answers 1 (done), 0 (try the next mid word) or
// -1 (failed). Answers 1 when completed, 0 when no mid word is left, -1 on a
// failed query or an accumulator overflow.
template <typename Complete>
int WalkMidWords(t_error& err, t_heap& heap, t_strDict& dict, const char16_t* input, int length, t_accumulator& acc,
                 Complete complete) {
  const char16_t* rest = input;
  int restLen = length;
  // Each usable mid word is shorter than the remaining input, so restLen falls each round. The
  // loop therefore ends once no mid word fits, at the latest when one unit is left.
  for (;;) {
    const unsigned char* mid = nullptr;
    if (!MatchMidEng(err, heap, dict, mid, rest, restLen)) return -1;
    if (mid == nullptr) return 0;
    if (!acc.Append(mid)) return -1;
    // Advances by UTF-16 units. For "helloWorldFoo" with mid "hello", rest becomes "WorldFoo". A 0
    // answer then tries "World", giving acc "helloWorld" and rest "Foo".
    const int used = n_lstring::GetTcharLen(mid);
    rest += used;
    restLen -= used;
    char16_t* restSz = heap.DupStrToSz(rest, restLen);
    if (restSz == nullptr) return -1;
    const int answer = complete(restSz);
    if (answer != 0) return answer;
  }
}

}  // namespace

// A word is usable only if it is non-empty, shorter than the input, and followed in the input by a
// capital, as "hello" is in "helloWorld".
const unsigned char* Get1stUsableMidEng(const t_strMatcher::t_strLinkInHeap& list, const char16_t* input, int length) {
  for (const auto* node = list.GetHead(); node != nullptr; node = node->next) {
    const int units = n_lstring::GetTcharLen(node->text);
    if (units > 0 && units < length && IsCapital(input[units])) return node->text;
  }
  return nullptr;
}

// Searches both dictionaries for head matches. word stays null when neither has a usable one, and
// that still counts as success.
bool MatchMidEng(t_error& err, t_heap& heap, t_strDict& dict, const unsigned char*& word, const char16_t* input,
                 int length) {
  word = nullptr;
  const unsigned char* text = heap.DupStrToLstr(input, length);
  if (text == nullptr) return err << u"英文分段补全失败";
  t_strMatcher::t_strLinkInHeap user(heap), sys(heap);
  int userCount = 0, sysCount = 0;
  const auto len = static_cast<unsigned long>(length);
  if (!dict.HeadMatchWord(err, heap, true, text, len, user, userCount)) return false;
  if (!dict.HeadMatchWord(err, heap, false, text, len, sys, sysCount)) return false;
  const unsigned char* fromUser = Get1stUsableMidEng(user, input, length);
  const unsigned char* fromSys = Get1stUsableMidEng(sys, input, length);
  // The system word wins when it is at least as long as the user word. Otherwise the user word,
  // possibly null, is taken.
  if (fromSys != nullptr && n_lstring::GetLen(fromSys) >= n_lstring::GetCBLen(fromUser))
    word = fromSys;
  else
    word = fromUser;
  return true;
}

// Each head-match node becomes one candidate covering that word's length. The count comes from
// walking the list, and an empty list returns true with out left null.
bool ConvertEngHeadWord(t_error& err, t_heap& heap, const char16_t* input, int length, t_candEntry**& out, int& count,
                        t_strDict* dict) {
  out = nullptr;
  count = 0;
  const unsigned char* text = heap.DupStrToLstr(input, length);
  if (text == nullptr) return err << u"构造英文选项读音失败：分配内存失败";
  t_strMatcher::t_strLinkInHeap list(heap);
  int found = 0;
  if (!Dict(dict).HeadMatchWord(err, heap, true, text, static_cast<unsigned long>(length), list, found)) return false;
  int n = 0;
  for (const auto* node = list.GetHead(); node != nullptr; node = node->next) ++n;
  if (n == 0) return true;
  auto** entries = static_cast<t_candEntry**>(heap.Alloc(sizeof(t_candEntry*) * static_cast<unsigned long>(n)));
  if (entries == nullptr) return err << u"构造英文选项读音失败：分配内存失败";
  int i = 0;
  for (const auto* node = list.GetHead(); node != nullptr; node = node->next, ++i) {
    t_candEntry* entry = heap.New<t_candEntry>();
    if (entry == nullptr) return err << u"构造英文选项读音失败：分配内存失败";
    const int units = n_lstring::GetTcharLen(node->text);
    entry->m_lstrCand = node->text;
    CompleteEngCandEntry(heap, *entry, units);
    entry->m_szScript = g_bShowScript ? u"英文头匹配" : nullptr;
    entry->m_cComp = units;
    entry->m_sysFreq = kHeadWordCost;
    entry->m_freqType = t_candEntry::e_freqCost;
    entry->m_realType = kRealTypeUserEng;
    entries[i] = entry;
  }
  out = entries;
  count = n;
  return true;
}

// Returns the mid words followed by the best completion of the remainder. It returns null when no
// mid word yields a completion, when memory runs out, or when the text exceeds 2*length+64 bytes.
// Query errors stay in the local err.
t_candEntry* ConvertEngFillBySeg(t_heap& heap, const char16_t* input, int length, t_strDict* dict) {
  if (input == nullptr || length <= 0) return nullptr;
  t_strDict& d = Dict(dict);
  t_accumulator acc;
  if (!acc.Init(heap, 2 * length + 64)) return nullptr;
  t_error err;
  const unsigned char* completion = nullptr;
  const int answer = WalkMidWords(err, heap, d, input, length, acc, [&](const char16_t* rest) {
    bool fromUser = false;
    completion = d.PrefixMatchBestOne(heap, rest, 0, fromUser, nullptr, acc.lstr);
    return completion != nullptr ? 1 : 0;
  });
  if (answer != 1 || !acc.Append(completion)) return nullptr;
  return MakeEngFillCandEntry(heap, acc.lstr, false, length, u"分段英文补全");
}

// Fills texts with completions of the remainder after the first mid word that has any, each
// prefixed by every mid word so far. A true result with returned 0 means no mid word matched.
bool MatchEngFillBySeg(t_error& err, t_heap& heap, const char16_t* input, bool exactFirst, int first, int count,
                       int minLength, const unsigned char** texts, bool* fromUser, int& returned, t_strDict* dict) {
  returned = 0;
  if (input == nullptr) return true;
  const int length = static_cast<int>(crt_wcslen(input));
  t_strDict& d = Dict(dict);
  t_accumulator acc;
  if (!acc.Init(heap, 2 * (length + 32) - 2)) return err << u"为分段英文分配空间失败";
  bool failedMatch = false;
  const int answer = WalkMidWords(err, heap, d, input, length, acc, [&](const char16_t* rest) {
    int total = 0;
    if (!d.PrefixMatchInOrder(err, heap, rest, exactFirst, first, count, minLength, texts, fromUser, total, returned,
                              acc.lstr)) {
      failedMatch = true;
      return -1;
    }
    if (returned == 0) return 0;
    const int base = acc.Len();
    // Each completion is appended and copied out, then the accumulator is cut back to base so the
    // next one reuses the same mid-word prefix.
    for (int i = 0; i < returned; ++i) {
      if (!acc.Append(texts[i])) {
        returned = 0;
        return (err << u"拼接分段英文失败"), -1;
      }
      texts[i] = heap.LStrDup(acc.lstr);
      acc.Truncate(base);
      if (texts[i] == nullptr) {
        returned = 0;
        return (err << u"复制分段英文字符串失败"), -1;
      }
      fromUser[i] = false;
    }
    return 1;
  });
  if (answer >= 0) return true;
  // A failed dictionary query keeps its own error, while every other failure also gets this
  // generic message.
  if (!failedMatch) err << u"英文分段补全失败";
  return false;
}

}  // namespace n_convertor
