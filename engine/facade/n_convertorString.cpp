/*
 * Completes typed text that is not pinyin from one of the string dictionaries and mixes the user's
 * fixed-position custom phrases into the page. ConvertStringInput clears g_convertorHeap, collects
 * phrases and dictionary matches there, turns each match into a candidate and merges the two lists
 * by position. The other functions give the URL guide's hint for the typed text or the current
 * candidates, reset the learned strings of a dictionary and build the letter ids of a Latin
 * composition.
 */
#include "facade/n_convertorString.h"

#include <ctime>
#include <string>

#include "auxdict/strClassify.h"
#include "auxdict/t_abbrMap.h"
#include "auxdict/t_engDict.h"
#include "auxdict/t_engInputDict.h"
#include "auxdict/t_engtraDict_ng.h"
#include "auxdict/t_urlDict.h"
#include "auxdict/t_urlGuideFilemap.h"
#include "auxdict/t_urlGuideSearcher.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "facade/n_convertorSupport.h"
#include "pinyin/n_convertorEng.h"
#include "pinyin/n_showScript.h"
#include "pinyin/t_arrayWord.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"
#include "users/t_runtime.h"

namespace n_convertor {

namespace {

constexpr int16_t c_stringFreq = 29999;

int StringUnits(const char16_t* text) { return static_cast<int>(std::char_traits<char16_t>::length(text)); }

// Folds ASCII capitals only; other units compare as they are.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualsIgnoringCase(const unsigned char* lstr, const char16_t* text) {
  const int n = n_lstring::GetTcharLen(lstr);
  if (n != StringUnits(text)) return false;
  for (int i = 0; i < n; ++i) {
    if (Fold(n_lstring::UnitAt(lstr, i)) != Fold(text[i])) return false;
  }
  return true;
}

// The URL flag wins over e_strEngFill; with neither set the English input dictionary is used.
t_strDict* DictOf(unsigned flags) {
  if ((flags & e_strUrl) != 0) return t_urlDict::Instance();
  if ((flags & e_strEngFill) != 0) return t_engDict::Instance();
  return t_engInputDict::Instance();
}

// The fixed-position custom phrases of typed for the page at first; the
// number of phrases placed before the page goes to passed.
int CustomPhrases(const char16_t* typed, int first, int capacity, t_candEntry**& phrases, int& passed) {
  passed = 0;
  phrases = nullptr;
  t_abbrMap* abbr = t_abbrMap::Instance();
  t_error err;
  // A failed version check, lock or allocation means no phrases, with passed 0.
  if (abbr == nullptr || !abbr->CheckVersion(err, false)) return 0;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return 0;
  // Capacity plus one zeroed slots.
  auto** page = static_cast<t_candEntry**>(g_convertorHeap.Calloc(sizeof(t_candEntry*) * (capacity + 1ul)));
  if (page == nullptr) return 0;
  t_arrayWord list(lock, page, first, capacity, 0, nullptr, g_convertorHeap);
  if (!list.BeReady() || !list.EnableDelFilter(err, lock)) return 0;
  if (list.AddPhrases(lock, *abbr, typed, g_convertorHeap) <= 0) return 0;
  t_candEntry** all = nullptr;
  const int n = list.CopyOutFixEntryPtrArray(g_convertorHeap, all);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // Phrases fixed at or before position first belong to earlier pages; they are counted in
    // passed and the rest are compacted to the front, e.g. first 5 with phrases at 3 and 7 gives
    // passed 1 and one kept phrase.
    if (all[i]->m_fixPos <= first) {
      ++passed;
    } else {
      all[kept++] = all[i];
    }
  }
  phrases = all;
  return kept;
}

// Completions into texts / fromUser; -1 on a failed query.
int MatchStrings(t_error& err, t_strDict* dict, unsigned flags, const char16_t* typed, bool exact, int first,
                 int capacity, int matchOffset, const unsigned char** texts, bool* fromUser) {
  int total = 0;
  int returned = 0;
  if (!dict->PrefixMatchInOrder(err, g_convertorHeap, typed, exact, first, capacity, matchOffset, texts, fromUser,
                                total, returned, nullptr)) {
    err << u"英文匹配出错";
    return -1;
  }
  // When the first match is the typed text itself, ignoring case, the plain matches are kept.
  if (returned > 0 && EqualsIgnoringCase(texts[0], typed)) return returned;
  // For English completion only, results of the segment match replace the plain ones whenever it
  // finds any.
  if ((flags & e_strUrl) == 0 && (flags & e_strEngFill) != 0) {
    // Capitalised words typed together complete by their last segment.
    const auto** segTexts =
        static_cast<const unsigned char**>(g_convertorHeap.Calloc(sizeof(unsigned char*) * (capacity + 1ul)));
    auto* segUser = static_cast<bool*>(g_convertorHeap.Calloc(capacity + 1ul));
    if (segTexts == nullptr || segUser == nullptr) return returned;
    int segReturned = 0;
    if (!MatchEngFillBySeg(err, g_convertorHeap, typed, exact, first, capacity, matchOffset, segTexts, segUser,
                           segReturned, dict)) {
      err << u"英文补全分段匹配出错";
      return -1;
    }
    if (segReturned <= 0) return returned;
    for (int i = 0; i < segReturned; ++i) {
      texts[i] = segTexts[i];
      fromUser[i] = segUser[i];
    }
    return segReturned;
  }
  if ((flags & e_strUrl) != 0) {
    // The offset of the pointer into typed is passed on; a found mail address becomes the only
    // result.
    if (const char16_t* at = IsInputingMail(typed)) {
      bool user = false;
      const unsigned char* mail =
          AppendBestMailNS(g_convertorHeap, typed, static_cast<int>(at - typed), user, matchOffset);
      if (mail != nullptr) {
        texts[0] = mail;
        fromUser[0] = false;
        return 1;
      }
    }
  }
  return returned;
}

t_candEntry* MakeStringEntry(t_lockerMemSharable& lock, t_engtraDict_ng* glosses, const unsigned char* text,
                             bool fromUser, bool url, int typedUnits) {
  auto* entry = g_convertorHeap.New<t_candEntry>();
  if (entry == nullptr) return nullptr;
  const unsigned char* show = nullptr;
  if (glosses != nullptr) {
    t_error ignored;
    unsigned char* first = nullptr;
    unsigned char* second = nullptr;
    if (glosses->GetWordData(ignored, lock, g_convertorHeap, text, first, second)) show = first;
  }
  // The gloss, when the translation dictionary has one, is shown beside the text.
  entry->SetCandShow(text, show);
  // Each completion covers the whole typed text.
  entry->m_cComp = typedUnits;
  entry->m_bWord = false;
  entry->m_freqType = t_candEntry::e_freqFixPos;
  entry->m_realType =
      url ? (fromUser ? c_realTypeUrlUser : c_realTypeUrlSys) : (fromUser ? c_realTypeEngUser : c_realTypeEngSys);
  entry->m_sysFreq = c_stringFreq;
  entry->m_szScript = g_bShowScript ? u"英文输入法" : nullptr;
  return entry;
}

}  // namespace

bool ConvertStringFill(t_error& err, const char16_t* typed, int unused, unsigned flags, int first, int capacity,
                       t_candEntry** out, int& count, bool withPhrases) {
  // Same as ConvertStringInput with no least completion length.
  return ConvertStringInput(err, typed, unused, flags, first, capacity, 0, out, count, withPhrases);
}

bool ConvertStringInput(t_error& err, const char16_t* typed, int, unsigned flags, int first, int capacity,
                        int matchOffset, t_candEntry** out, int& count, bool withPhrases) {
  count = 0;
  // Clears the heap, so the entries of any earlier facade conversion are gone.
  g_convertorHeap.Clear();
  // Nothing typed completes to nothing: an empty prefix would match every
  // string of the dictionaries and rank them all.
  if (typed == nullptr || typed[0] == 0 || out == nullptr || capacity <= 0) return t_error::SUCCEED();
  t_engtraDict_ng* glosses = t_engtraDict_ng::GetInstance();
  // A failed gloss-data check is logged and then cleared, so the conversion goes on.
  if (glosses != nullptr && !glosses->CheckVersion(err, false)) {
    err << u"扩展词库检查数据更替失败";
    err.Reset();
  }
  t_strDict* dict = DictOf(flags);
  const auto** texts =
      static_cast<const unsigned char**>(g_convertorHeap.Calloc(sizeof(unsigned char*) * (capacity + 1ul)));
  auto* fromUser = static_cast<bool*>(g_convertorHeap.Calloc(capacity + 1ul));
  if (texts == nullptr || fromUser == nullptr) return t_error::SUCCEED();

  t_env env;
  if (!GetEnv(err, env, UserManagerSingleton()->GetCurrentUserId())) {
    return err << u"n_convertor::ConvertStringInput()初始化环境失败";
  }
  // Without e_strExactSetting matching is always exact; with it the user's setting decides.
  const bool exact = (flags & e_strExactSetting) == 0 || env.GetValueBool(BOOL_EnglishInput_ExactMatches);

  t_candEntry** phrases = nullptr;
  int passed = 0;
  const int phraseCount = withPhrases ? CustomPhrases(typed, first, capacity, phrases, passed) : 0;

  // Phrases on earlier pages took list places, so dictionary matches start that many earlier, e.g.
  // first 5 and passed 1 starts matches at 4.
  const int matches =
      MatchStrings(err, dict, flags, typed, exact, first - passed, capacity, matchOffset, texts, fromUser);
  if (matches < 0) {
    count = -1;
    return err << u"进行字符串补全查询时发生异常";
  }
  t_candEntry** entries = nullptr;
  int made = 0;
  if (matches > 0) {
    entries = static_cast<t_candEntry**>(g_convertorHeap.Calloc(sizeof(t_candEntry*) * matches));
    if (entries == nullptr) return t_error::SUCCEED();
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"加锁失败";
    const bool url = (flags & e_strUrl) != 0;
    for (; made < matches; ++made) {
      entries[made] = MakeStringEntry(lock, glosses, texts[made], fromUser[made], url, StringUnits(typed));
      // An allocation failure stops here; only the entries made so far are offered.
      if (entries[made] == nullptr) break;
    }
  }

  int nextPhrase = 0;
  int nextMatch = 0;
  // A phrase goes in when its fixed position is at or before the next slot's place in the whole
  // list (first + count + 1) or the matches have run out; e.g. first 0 and a phrase at 2 gives
  // match, phrase, then matches.
  while (count < capacity && (nextPhrase < phraseCount || nextMatch < made)) {
    const bool phraseDue =
        nextPhrase < phraseCount && (phrases[nextPhrase]->m_fixPos <= first + count + 1 || nextMatch >= made);
    out[count++] = phraseDue ? phrases[nextPhrase++] : entries[nextMatch++];
  }
  return t_error::SUCCEED();
}

namespace {

// The guide's answer when it cannot be used.
int Unavailable(t_error& err, const char16_t* message) {
  // 2 tells the caller the guide cannot be used.
  err << message;
  return 2;
}

}  // namespace

int GuideUrl(t_error& err, const t_candRecover* cands, int, int count, const char16_t* typed, t_urlHint& hint) {
  t_urlGuideFilemap* guide = t_urlGuideFilemap::Instance();
  // A failed data check is logged but the guide is still tried.
  if (guide != nullptr && !guide->CheckVersion(err, false)) err << u"网址提示数据升级、加载过程中出现错误";
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return Unavailable(err, u"网址提示内存数据加锁失败");
  const unsigned char* base =
      guide != nullptr ? static_cast<const t_urlGuideFilemap*>(guide)->GetBasePtr(lock) : nullptr;
  if (base == nullptr) return Unavailable(err, u"网址提示内存数据尚未准备好");
  t_urlGuideSearcher searcher;
  if (!searcher.SetBasePtr(base, guide->GetContentSize())) return Unavailable(err, u"网址提示内存数据没有准备好");

  t_runtime* runtime = GetRuntime();
  const bool inBrowser = runtime != nullptr && runtime->IsInBrowser();
  const t_urlTipData* tip = typed != nullptr ? searcher.MatchInput(typed) : nullptr;
  // Browser-only hints are dropped outside a browser.
  if (tip != nullptr && tip->browserOnly != 0 && !inBrowser) tip = nullptr;
  // Candidates are tried in order until one gives a hint.
  for (int i = 0; tip == nullptr && cands != nullptr && i < count; ++i) {
    const t_candRecover& c = cands[i];
    const int32_t t = c.type;
    const bool tried = t == 2 || t == 11 || t == 12 || t == 14 || t == 17 || c.score >= 0.9995 || c.score <= 0.0001;
    if (!tried || c.text == nullptr) continue;
    unsigned char lstr[2 + 2 * 255];
    // Texts longer than the 255 units the buffer holds fail Make and are skipped.
    if (!n_lstring::Make(lstr, sizeof(lstr), c.text, StringUnits(c.text))) continue;
    const t_urlTipData* found = searcher.MatchCand(lstr);
    // A hint found on a later candidate counts only when its notFirstToo flag is set.
    if (found != nullptr && (found->browserOnly == 0 || inBrowser) && (found->notFirstToo != 0 || i == 0)) {
      tip = found;
    }
  }
  if (tip == nullptr) return 1;
  const char16_t* text = searcher.GetSzHint(tip);
  const char16_t* url = searcher.GetSzUrl(tip);
  // The hint must leave room for its terminator in 32 units and the URL in 256 units; longer texts
  // answer 2.
  if (text == nullptr || url == nullptr || StringUnits(text) >= t_urlHint::c_hintUnits ||
      StringUnits(url) > t_urlHint::c_urlUnits - 1) {
    return Unavailable(err, u"网址数据字符串过长");
  }
  crt_wcscpy_s(hint.hint, t_urlHint::c_hintUnits, text);
  crt_wcscpy_s(hint.url, t_urlHint::c_urlUnits, url);
  hint.kind = tip->hintFlag;
  return 0;
}

namespace {

// Notes the reset time in the setting, then forgets the learned strings.
bool ResetStrings(t_error& err, uint32_t userId, t_strDict* dict, const t_envEntry<int>* timeSetting) {
  if (timeSetting != nullptr) {
    t_env env;
    if (!GetEnv(err, env, userId)) return err << u"读取用户环境失败";
    // Reset time is stored as seconds in an int.
    env.SetValueInt(timeSetting, static_cast<int>(time(nullptr)));
    if (!GetUserEnv()->MergeSave(err, userId, env, true)) return err << u"保存用户环境失败";
  }
  // Learned strings are removed whether or not a time was noted.
  return dict->GetManager().RemoveUserData(err, userId);
}

}  // namespace

bool UrlToDefault(t_error& err, uint32_t userId) {
  return ResetStrings(err, userId, t_urlDict::Instance(), INT_TimeSetDefault_UrlAssist);
}

bool EngToDefault(t_error& err, uint32_t userId) {
  return ResetStrings(err, userId, t_engDict::Instance(), INT_TimeSetDefault_EngFill);
}

bool EngInputToDefault(t_error& err, uint32_t userId) {
  return ResetStrings(err, userId, t_engInputDict::Instance(), nullptr);
}

bool MakePysForComp(t_error& err, const char16_t* typed, const unsigned char*& pys) {
  pys = nullptr;
  // Only all-English input is accepted.
  if (typed == nullptr || !IsPureEng(typed)) return err << u"输入串注音补充失败：输入串不是全英文";
  const int n = StringUnits(typed);
  const unsigned char* text = g_convertorHeap.DupStrToLstr(typed, n);
  // Two bytes per letter plus a two-byte prefix.
  auto* ids = static_cast<unsigned char*>(g_convertorHeap.Alloc(2ul * n + 2));
  if (text == nullptr || ids == nullptr) return err << u"输入串注音补充失败：分配内存失败";
  // When MakeEngLstrPys fails, pys stays null and the call still succeeds.
  if (t_sysCopusPy::Instance().MakeEngLstrPys(text, ids)) pys = ids;
  return t_error::SUCCEED();
}

}  // namespace n_convertor
