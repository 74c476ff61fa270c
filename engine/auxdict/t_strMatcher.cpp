/*
 * Runs one query over the user and system string data. InitData prepares the data and takes the
 * shared-memory lock. PrefixMatch splits the input into a lower-cased key, the key as typed and
 * the wildcard segments after the first "*", then counts the items that start with the key.
 * GetNext hands those items out as heap candidates, user ones first. The segments live in the heap
 * given to SaveLstrPre, so that heap must outlast later wildcard tests.
 */
#include "auxdict/t_strMatcher.h"

#include <algorithm>
#include <cstring>

#include "auxdict/t_strMemManager.h"
#include "base/crt.h"
#include "base/lstring.h"

namespace {

// Only ASCII A–Z count as capitals, here and in NoUpcase; other units are never folded.
bool IsUpper(char16_t u) { return u >= u'A' && u <= u'Z'; }
char16_t ToLower(char16_t u) { return IsUpper(u) ? static_cast<char16_t>(u - u'A' + u'a') : u; }

// First position at or after from where needle (n units) occurs in text, or -1.
int FindFrom(const char16_t* text, int len, int from, const char16_t* needle, int n) {
  for (int i = from; i + n <= len; ++i) {
    if (std::equal(needle, needle + n, text + i)) return i;
  }
  return -1;
}

}  // namespace

int t_strMatcher::t_strCandidate::CompareKey(const t_strCandidate& other) const {
  return n_lstring::Compare(text, other.text);
}

bool t_strMatcher::t_strCandidate::NoUpcase() const {
  const int n = n_lstring::GetTcharLen(text);
  for (int i = 0; i < n; ++i) {
    if (IsUpper(n_lstring::UnitAt(text, i))) return false;
  }
  return true;
}

unsigned char* t_strMatcher::t_strLinkInHeap::DupAddToHead(const unsigned char* lstr) {
  auto* node = static_cast<t_node*>(m_heap.Malloc(sizeof(t_node)));
  unsigned char* copy = m_heap.LStrDup(lstr);
  // On a failed allocation the list stays as it was and null is returned.
  if (node == nullptr || copy == nullptr) return nullptr;
  node->text = copy;
  node->next = m_head;
  m_head = node;
  return copy;
}

t_strMatcher::t_strMatcher(t_strMemManager& manager, int minLength) : m_minLength(minLength), m_manager(manager) {}

t_strMatcher::~t_strMatcher() { Destory(); }

// The data is closed only after a successful PrepareData, but the lock is always released, so this
// can follow a failed InitData and run again from the destructor.
void t_strMatcher::Destory() {
  if (m_prepared) m_manager.CloseData(m_lock);
  m_prepared = false;
  m_user = nullptr;
  m_sys = nullptr;
  m_lock.Unlock();
}

bool t_strMatcher::InitData(t_error& err) {
  if (!m_manager.PrepareData(err, false)) {
    m_user = nullptr;
    return err << u"初始化str匹配器失败";
  }
  // The matcher is marked prepared before locking, so Destory still closes the data when the lock
  // fails.
  m_prepared = true;
  m_sys = m_manager.GetSysFileData();
  if (!m_lock.Lock(err)) return err << u"初始化str匹配器失败";
  m_user = m_manager.GetMemUserData(m_lock);
  if (m_sys == nullptr) return err << u"初始化str匹配器失败: 系统str数据指针为空";
  if (m_user == nullptr) return err << u"初始化str匹配器失败: 用户str数据指针为空";
  return true;
}

// Every part of the saved key is cleared first, so a rejected input leaves nothing behind.
bool t_strMatcher::SaveLstrPre(t_heap& heap, const char16_t* input) {
  m_key[0] = 0;
  m_segments = nullptr;
  m_segLens = nullptr;
  m_segCount = 0;
  m_endsInSegment = false;
  m_segHasUpper = false;
  m_keyLen = 0;
  n_lstring::SetLen(m_keyTyped, 0);
  n_lstring::SetLen(m_keyLower, 0);
  if (input == nullptr) return false;
  const int total = static_cast<int>(crt_wcslen(input));
  const char16_t* star = std::find(input, input + total, u'*');
  const int keyLen = static_cast<int>(star - input);
  // Keys over 251 units are rejected: 251 gives 2*251+10 = 512 and passes, while 252 gives 514.
  if (2 * keyLen + 10 > 512) return false;
  m_keyLen = keyLen;
  // The lower-cased key drives the search; the typed key keeps the capitals for CopyWithTypedKey.
  for (int i = 0; i < keyLen; ++i) m_key[i] = ToLower(input[i]);
  m_key[keyLen] = 0;
  n_lstring::Make(m_keyTyped, sizeof(m_keyTyped), input, keyLen);
  n_lstring::Make(m_keyLower, sizeof(m_keyLower), m_key, keyLen);

  // Segments: the maximal runs of non-"*" units after the first "*".
  const int restLen = total - keyLen;
  if (restLen == 0) return true;
  char16_t* rest = heap.DupStrToSz(star, restLen);
  // rest starts with "*" and each segment follows at least one "*", so restLen / 2 + 1 slots are
  // enough.
  m_segments = static_cast<const char16_t**>(heap.Malloc(sizeof(char16_t*) * (restLen / 2 + 1)));
  m_segLens = static_cast<int*>(heap.Malloc(sizeof(int) * (restLen / 2 + 1)));
  if (rest == nullptr || m_segments == nullptr || m_segLens == nullptr) return false;
  // For "ab*cd**e" the key is "ab" and rest is "*cd**e"; the stars become terminators, leaving
  // segments "cd" (2) and "e" (1).
  for (int i = 0; i < restLen;) {
    if (rest[i] == u'*') {
      rest[i++] = 0;
      continue;
    }
    const int start = i;
    while (i < restLen && rest[i] != u'*') {
      if (IsUpper(rest[i])) m_segHasUpper = true;
      ++i;
    }
    m_segments[m_segCount] = rest + start;
    m_segLens[m_segCount++] = i - start;
  }
  // The stars are zeroed, so a nonzero last unit means the input ends in a segment; for "ab*cd*"
  // this is false.
  m_endsInSegment = rest[restLen - 1] != 0;
  return true;
}

int t_strMatcher::PrefixMatchPosUser() {
  m_userPos = {};
  if (m_user == nullptr) return 0;
  m_userPos.count = m_user->FindPrefixRangeNoCase(m_keyLower, m_userPos.first, m_rangeFirst, m_rangeEnd);
  m_userPos.next = m_userPos.first;
  return m_userPos.count;
}

int t_strMatcher::PrefixMatchPosSys() {
  m_sysPos = {};
  if (m_sys == nullptr) return 0;
  m_sysPos.count = m_sys->FindPrefixRangeNoCase(m_keyLower, m_sysPos.first, m_rangeFirst, m_rangeEnd);
  m_sysPos.next = m_sysPos.first;
  return m_sysPos.count;
}

int t_strMatcher::PrefixMatch(t_heap& heap, const char16_t* input) {
  // Positions are reset before the key is parsed, so after a rejected key GetNext returns null at
  // once.
  if (!IsDataOk()) return -1;
  m_userPos = {};
  m_sysPos = {};
  if (!SaveLstrPre(heap, input)) return 0;
  const int user = PrefixMatchPosUser();
  return user + PrefixMatchPosSys();
}

void t_strMatcher::GetSearchResultRange(int& first, int& end) const {
  // Only the system range is reported; the pair 0 and -1, which is also the default search range,
  // means no system match.
  if (m_sysPos.count > 0) {
    first = m_sysPos.first;
    end = m_sysPos.first + m_sysPos.count;
  } else {
    first = 0;
    end = -1;
  }
}

t_strMatcher::t_strCandidate* t_strMatcher::MakeCanditate(const unsigned char* text, bool fromUser,
                                                          const t_strItem& item, t_heap& heap) {
  auto* c = static_cast<t_strCandidate*>(heap.Malloc(sizeof(t_strCandidate)));
  if (c == nullptr) return nullptr;
  c->text = text;
  c->weight = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(item.lastUse)));
  c->useCount = item.useCount;
  c->fromUser = fromUser ? 1 : 0;
  return c;
}

t_strMatcher::t_strCandidate* t_strMatcher::GetNext(t_heap& heap, char16_t*, int) {
  for (;;) {
    t_strDataBase* data = nullptr;
    t_pos* pos = nullptr;
    // User items run out before any system item is used; each call advances one position and skips
    // texts shorter than the minimum length.
    if (m_user != nullptr && m_userPos.next < m_userPos.first + m_userPos.count) {
      data = m_user;
      pos = &m_userPos;
    } else if (m_sys != nullptr && m_sysPos.next < m_sysPos.first + m_sysPos.count) {
      data = m_sys;
      pos = &m_sysPos;
    } else {
      return nullptr;
    }
    const t_strItem& item = data->GetStrItems()[pos->next++];
    const unsigned char* text = data->GetLstrStr(item);
    if (n_lstring::GetTcharLen(text) < m_minLength) continue;
    return MakeCanditate(text, data == m_user, item, heap);
  }
}

bool t_strMatcher::WildcardStringMatch(const unsigned char* text, int keyLen, char16_t* buffer, int units) const {
  // When no segment was parsed, every text passes.
  if (m_segCount == 0) return true;
  const int n = n_lstring::GetTcharLen(text);
  // Skip what the key covers: its letters, and the apostrophes met on the way.
  int letters = 0;
  for (int i = 0; i < keyLen; ++i) {
    if (m_key[i] != u'\'') ++letters;
  }
  // With key "dont" (4 letters) and text "don't" followed by "care", the loop passes d, o, n, "'"
  // and t, so at becomes 5 and the rest is "care".
  int at = 0;
  while (at < n && letters > 0) {
    if (n_lstring::UnitAt(text, at) != u'\'') --letters;
    ++at;
  }
  while (at < n && n_lstring::UnitAt(text, at) == u'\'') ++at;
  const int restLen = n - at;
  // The rest must be non-empty and must leave room for the terminator in buffer.
  if (restLen <= 0 || restLen >= units) return false;
  for (int i = 0; i < restLen; ++i) {
    const char16_t u = n_lstring::UnitAt(text, at + i);
    // Matching ignores case unless some segment has a capital; in that case the text is compared
    // as stored.
    buffer[i] = m_segHasUpper ? u : ToLower(u);
  }
  buffer[restLen] = 0;
  int from = 0;
  // All segments but the last must occur in order without overlap; from moves past each one found.
  for (int s = 0; s + 1 < m_segCount; ++s) {
    const int found = FindFrom(buffer, restLen, from, m_segments[s], m_segLens[s]);
    if (found < 0) return false;
    from = found + m_segLens[s];
  }
  const char16_t* last = m_segments[m_segCount - 1];
  const int lastLen = m_segLens[m_segCount - 1];
  if (restLen < lastLen) return false;
  // When the input ends in a segment, the last one must be a suffix at or past from. For rest
  // "care" with segments "ca" and "e", "ca" is found at 0, from becomes 2, and "e" sits at 3.
  if (m_endsInSegment) {
    return restLen - lastLen >= from && std::equal(last, last + lastLen, buffer + restLen - lastLen);
  }
  return FindFrom(buffer, restLen, from, last, lastLen) >= 0;
}

void t_strMatcher::SortCandidates(t_strCandidate** candidates, int count) {
  // Stable sorting puts greater weights first and keeps the incoming user-first order among equal
  // weights.
  std::stable_sort(candidates, candidates + count, [](const t_strCandidate* a, const t_strCandidate* b) {
    return t_strCandidate::CompareFreq(*a, *b) < 0;
  });
}

int t_strMatcher::HeadMatchWordInData(t_heap& heap, const t_strDataBase* data, int minUseCount,
                                      const unsigned char* text, int length, t_strLinkInHeap& list) {
  // Only the first length - 1 units are searched, so a length of 0 or 1 finds nothing.
  if (data == nullptr || length <= 1) return 0;
  const int n = std::min(length - 1, n_lstring::GetTcharLen(text));
  auto* folded = static_cast<unsigned char*>(heap.Malloc(2 + 2 * static_cast<unsigned long>(n)));
  if (folded == nullptr) return 0;
  n_lstring::SetLen(folded, 2 * n);
  for (int i = 0; i < n; ++i) {
    const char16_t u = ToLower(n_lstring::UnitAt(text, i));
    std::memcpy(n_lstring::GetAt(folded, 2 * i), &u, 2);
  }
  t_strDataBase::t_wordMatchData state;
  int found = 0;
  // state carries the search across calls; the loop stops when no word is returned or a copy
  // fails.
  while (const unsigned char* word = data->FindWordPrefixNoCase(folded, state, minUseCount)) {
    unsigned char* copy = list.DupAddToHead(word);
    if (copy == nullptr) break;
    // The word takes the text's spelling (its capitals) where both have letters.
    const int wn = n_lstring::GetTcharLen(copy);
    // For text "Hello" (search key "hell"), the word "he" is stored as "He".
    for (int i = 0; i < wn && i < n; ++i) {
      const char16_t t = n_lstring::UnitAt(text, i);
      if (ToLower(t) == ToLower(n_lstring::UnitAt(copy, i))) std::memcpy(n_lstring::GetAt(copy, 2 * i), &t, 2);
    }
    ++found;
  }
  return found;
}

int t_strMatcher::HeadMatchWordInUser(t_heap& heap, const unsigned char* text, int length, t_strLinkInHeap& list) {
  // User words need a use count of at least 2 here, while system words are searched with 0.
  return HeadMatchWordInData(heap, m_user, 2, text, length, list);
}

int t_strMatcher::HeadMatchWordInSys(t_heap& heap, const unsigned char* text, int length, t_strLinkInHeap& list) {
  return HeadMatchWordInData(heap, m_sys, 0, text, length, list);
}

const unsigned char* t_strMatcher::CopyWithTypedKey(t_heap& heap, const unsigned char* text,
                                                    bool skipApostrophes) const {
  unsigned char* copy = heap.LStrDup(text);
  if (copy == nullptr) return text;
  const int n = n_lstring::GetTcharLen(copy);
  int at = 0;
  for (int k = 0; k < m_keyLen && at < n; ++k, ++at) {
    const char16_t ku = n_lstring::UnitAt(m_keyTyped, k);
    // With key "Dont" over text "don't" and skipApostrophes, the loop writes D, o and n, steps
    // over the "'" at 3 and writes t at 4, giving "Don't".
    if (skipApostrophes && ku != u'\'') {
      while (at < n && n_lstring::UnitAt(copy, at) == u'\'') ++at;
      if (at >= n) break;
    }
    std::memcpy(n_lstring::GetAt(copy, 2 * at), &ku, 2);
  }
  return copy;
}
