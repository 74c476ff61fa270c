/*
 * Learns, deletes and looks up English words and web addresses in a string dictionary made of a
 * system file and a shared-memory user area reached through m_manager. Add and Delete build a
 * 512-byte lstring key under the shared-memory lock and call CloseData on every path after
 * PrepareData succeeds. The match functions create a t_strMatcher per call and reuse the last
 * result range when the input extends the previous key. They drop texts the user deleted before
 * picking, ranking or testing candidates. PrefixMatchBestOne, PrefixMatchInOrder and IsStrSysWord
 * all build on PrefixMatch.
 */
#include "auxdict/t_strDict.h"

#include <memory>

#include "auxdict/t_delWordDict.h"
#include "auxdict/t_doubleSortedTopN.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_hzCommonFunc.h"

namespace {

constexpr int c_bufferUnits = 256;

// The text, behind the filter when one is given, was deleted by the user.
// A failed test counts as not deleted.
bool IsDeleted(t_heap& heap, const unsigned char* text, const unsigned char* filter) {
  const unsigned char* tested = text;
  if (filter != nullptr) {
    // With a filter, its text units are put in front of the candidate before the deleted-word
    // lookup. A failed combine counts as not deleted.
    tested = heap.strCombine(n_lstring::TcharAt(filter, 0), n_lstring::GetTcharLen(filter), text);
    if (tested == nullptr) return false;
  }
  t_error err;
  bool deleted = false;
  return t_delWordDict::Instance()->Query(err, tested, deleted) && deleted;
}

bool EqualIgnoringCase(const unsigned char* text, const char16_t* input) {
  return n_lstring::IsEqualToSz(text, input, true);
}

}  // namespace

t_strDict::t_strDict(i_strDictConsts& consts) : m_manager(consts) {}

void t_strDict::Prepare(const char16_t* createFailed, const char16_t* loadFailed) {
  t_error err;
  // Errors go to a local t_error, so Prepare reports nothing to its caller.
  if (!m_manager.Create(err)) {
    err << createFailed;
    return;
  }
  if (!m_manager.CheckVersion(err, false)) err << loadFailed;
}

bool t_strDict::MakeKey(t_error& err, const char16_t* text, bool lowerCase, unsigned char* out) {
  const size_t n = crt_wcslen(text);
  // Over-long texts are refused before anything is written into the caller's 512-byte key.
  if (n > static_cast<size_t>(c_maxTextUnits)) return err(u"str字符串过长：%d", static_cast<int>(n));
  n_lstring::Make(out, 512, text, static_cast<int>(n));
  if (lowerCase) {
    for (size_t i = 0; i < n; ++i) {
      char16_t* u = n_lstring::TcharAt(out, static_cast<int>(i));
      // Only ASCII capitals are folded.
      if (*u >= u'A' && *u <= u'Z') *u = static_cast<char16_t>(*u - u'A' + u'a');
    }
  }
  return true;
}

bool t_strDict::Add(t_error& err, const char16_t* text, bool keepKnown, bool lowerCase, long now) {
  if (text == nullptr) return err << u"欲学习的字符串为空";
  for (const char16_t* p = text; *p != 0; ++p) {
    // A single Chinese character rejects the whole text.
    if (t_hzCommonFunc::isChinese(*p)) return err << u"英文或网址字符串中含有中文";
  }
  if (!m_manager.PrepareData(err, true)) return err << u"准备str数据失败";
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) {
    // CloseData runs even when locking fails, so data prepared above is released.
    m_manager.CloseData(lock);
    return err << u"学习str时加锁失败";
  }
  // Aligned to 2 because TcharAt writes 16-bit units into it.
  alignas(2) unsigned char key[512];
  bool ok = MakeKey(err, text, lowerCase, key);
  t_strMemData* user = m_manager.GetMemUserData(lock);
  if (ok && user != nullptr) {
    int index = 0;
    const bool inUser = user->FindStrPos(key, index);
    int sysIndex = 0;
    t_strFileData* sys = m_manager.GetSysFileData();
    const bool inSys = sys != nullptr && sys->FindStrPos(key, sysIndex);
    // Decision order: under keepKnown, a word in the system file or used more than once by the
    // user is left alone. A user word gets UpdateItem. Otherwise the key is inserted, and a word
    // also in the system file is updated at once.
    if (keepKnown && (inSys || (inUser && user->GetStrItems()[index].useCount > 1))) {
      // Known already: nothing to learn.
    } else if (inUser) {
      user->UpdateItem(index, now);
    } else if (user->InsertItem(index, key, now)) {
      // A learnt system word is offered at once.
      if (inSys) user->UpdateItem(index, now);
    } else {
      ok = err << u"str数据空间不足";
    }
  }
  m_manager.CloseData(lock);
  // A missing user area fails without an error message.
  return ok && user != nullptr;
}

bool t_strDict::Delete(t_error& err, const char16_t* text, bool lowerCase) {
  if (text == nullptr || text[0] == 0) return err << u"欲删除的网址为空";
  if (!m_manager.PrepareData(err, false)) return err << u"删除str时准备数据失败";
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) {
    m_manager.CloseData(lock);
    return err << u"删除str数据时加锁失败";
  }
  alignas(2) unsigned char key[512];
  bool ok = MakeKey(err, text, lowerCase, key);
  t_strMemData* user = m_manager.GetMemUserData(lock);
  int index = 0;
  // Deleting a text that is not there still succeeds.
  if (ok && user != nullptr && user->FindStrPos(key, index)) user->DeleteItem(index);
  m_manager.CloseData(lock);
  return ok;
}

bool t_strDict::AttachAndSave(t_error& err) {
  // Returns true with nothing saved when AttachToInstance fails.
  if (!AttachToInstance()) return true;
  return SaveIfEverLoad(err);
}

void t_strDict::SetSearchRange(const char16_t* input, t_strMatcher& matcher) {
  size_t n = 0;
  while (input[n] != 0 && input[n] != u'*') ++n;
  const size_t lastLen = crt_wcslen(m_lastKey);
  // Worked: after "goo", input "goog" extends it and the search starts within the range found for
  // "goo". "gap", or an empty last key, resets to (0, -1).
  const bool extends = n >= lastLen && lastLen > 0 && std::equal(m_lastKey, m_lastKey + lastLen, input);
  if (extends) {
    matcher.SetSearchRange(m_lastFirst, m_lastEnd);
  } else {
    matcher.SetSearchRange(0, -1);
  }
  // Keys are stored cut to c_keyUnits, so a longer input matches against only its first c_keyUnits
  // units.
  if (n > static_cast<size_t>(t_strMatcher::c_keyUnits)) n = t_strMatcher::c_keyUnits;
  std::copy(input, input + n, m_lastKey);
  m_lastKey[n] = 0;
}

bool t_strDict::PrefixMatch(t_error& err, t_heap& heap, const char16_t* input, bool exactFirst, int minLength,
                            t_strMatcher::t_strCandidate**& candidates, int& count, int& exactFound, int& total,
                            const unsigned char* filter) {
  candidates = nullptr;
  // total stays -1 when setup or allocation fails; 0 means no match.
  total = -1;
  if (input == nullptr) return err << u"创建初始化str匹配器失败";
  std::unique_ptr<t_strMatcher> matcher(NewMatcher(minLength));
  if (!matcher || !matcher->InitData(err)) return err << u"创建初始化str匹配器失败";
  SetSearchRange(input, *matcher);
  total = matcher->PrefixMatch(heap, input);
  // The result range is saved even without a match, for the next SetSearchRange.
  matcher->GetSearchResultRange(m_lastFirst, m_lastEnd);
  if (total <= 0) return true;

  candidates =
      static_cast<t_strMatcher::t_strCandidate**>(heap.Malloc(sizeof(void*) * static_cast<unsigned long>(total)));
  if (candidates == nullptr) {
    total = -1;
    return true;
  }
  char16_t buffer[c_bufferUnits];
  int kept = 0;
  for (int i = 0; i < total; ++i) {
    t_strMatcher::t_strCandidate* c = matcher->GetNext(heap, buffer, c_bufferUnits);
    // Stops early if the matcher runs out before total.
    if (c == nullptr) break;
    if (!IsDeleted(heap, c->text, filter)) candidates[kept++] = c;
  }
  // count and total both become the number kept after deleted texts are dropped.
  count = total = kept;
  exactFound = 0;
  if (exactFirst) {
    for (int i = 0; i < kept; ++i) {
      // Case-sensitive test. The swap moves the first exact text to slot 0 and the displaced
      // candidate to its place.
      if (!n_lstring::IsEqualToSz(candidates[i]->text, input, false)) continue;
      if (i != 0) std::swap(candidates[0], candidates[i]);
      exactFound = 1;
      break;
    }
  }
  return true;
}

const unsigned char* t_strDict::PrefixMatchBestOne(t_heap& heap, const char16_t* input, int minLength, bool& fromUser,
                                                   bool* alsoInSystem, const unsigned char* filter) {
  t_error err;
  t_strMatcher::t_strCandidate** candidates = nullptr;
  int count = 0;
  int exact = 0;
  int total = 0;
  if (!PrefixMatch(err, heap, input, false, minLength, candidates, count, exact, total, filter) || total <= 0)
    return nullptr;
  int pick = 0;
  // An exact match ignoring case beats any inexact one, and within either group the higher value
  // wins. Worked: an inexact candidate of high value loses to an exact one of lower value.
  bool pickEqual = EqualIgnoringCase(candidates[0]->text, input);
  for (int i = 1; i < count; ++i) {
    const bool equal = EqualIgnoringCase(candidates[i]->text, input);
    if (equal && !pickEqual) {
      pick = i;
      pickEqual = true;
    } else if ((equal || !pickEqual) && candidates[i]->ValueBiggerThan(*candidates[pick])) {
      pick = i;
    }
  }
  fromUser = candidates[pick]->fromUser != 0;
  if (alsoInSystem != nullptr) {
    *alsoInSystem = false;
    // Only a user pick is checked for a system candidate with the same text.
    for (int i = 0; fromUser && i < count; ++i) {
      if (candidates[i]->fromUser == 0 && n_lstring::Compare(candidates[i]->text, candidates[pick]->text) == 0)
        *alsoInSystem = true;
    }
  }
  return candidates[pick]->text;
}

bool t_strDict::PrefixMatchInOrder(t_error& err, t_heap& heap, const char16_t* input, bool exactFirst, int first,
                                   int count, int minLength, const unsigned char** texts, bool* fromUser, int& total,
                                   int& returned, const unsigned char* filter) {
  returned = 0;
  total = 0;
  t_strMatcher::t_strCandidate** candidates = nullptr;
  int found = 0;
  int exact = 0;
  int all = 0;
  if (!PrefixMatch(err, heap, input, exactFirst, minLength, candidates, found, exact, all, filter)) return false;
  if (all <= 0) return true;
  t_doubleSortedTopN<t_strMatcher::t_strCandidate> top;
  // Room for first + count items, enough to page from first.
  if (first < 0 || count < 0 || !top.init(err, heap, first + count)) return err << u"PrefixMatchInOrder失败";
  // exact is 0 or 1, so candidates[0] is skipped only when it holds the exact match, which is
  // inserted separately.
  for (int i = exact; i < found; ++i) top.insert(candidates[i]);
  if (exact != 0) top.insert(candidates[0], 0);
  for (int i = first; i < top.getAmount() && returned < count; ++i, ++returned) {
    texts[returned] = top.getItem(i)->text;
    fromUser[returned] = top.getItem(i)->fromUser != 0;
  }
  // total is the number of candidates found, not the number returned.
  total = found;
  return true;
}

bool t_strDict::IsStrSysWord(t_error&, t_heap& heap, const char16_t* text) {
  // The match's errors go to a local t_error; the caller's err is never touched.
  t_error own;
  t_strMatcher::t_strCandidate** candidates = nullptr;
  int count = 0;
  int exact = 0;
  int total = 0;
  if (!PrefixMatch(own, heap, text, false, 0, candidates, count, exact, total, nullptr) || total <= 0) return false;
  for (int i = 0; i < count; ++i) {
    // Only a system candidate equal to text ignoring case counts.
    if (candidates[i]->fromUser == 0 && EqualIgnoringCase(candidates[i]->text, text)) return true;
  }
  return false;
}

bool t_strDict::HeadMatchWord(t_error& err, t_heap& heap, bool user, const unsigned char* text, unsigned long length,
                              t_strMatcher::t_strLinkInHeap& list, int& count) {
  std::unique_ptr<t_strMatcher> matcher(NewMatcher(0));
  if (!matcher || !matcher->InitData(err)) return err << u"创建初始化字符串匹配器失败";
  const int n = static_cast<int>(length);
  count = user ? matcher->HeadMatchWordInUser(heap, text, n, list) : matcher->HeadMatchWordInSys(heap, text, n, list);
  return true;
}
