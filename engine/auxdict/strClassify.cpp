/*
 * Classifies typed text by scanning its units. Mail addresses are found by their at sign and
 * checked by their dots, and URL-like text by its last dot and a fixed list of endings. The
 * pure-letter tests share All, which treats null as passing. AppendBestMailNS asks the URL
 * dictionary for the best completion from the at sign on and joins it to the part before.
 */
#include "auxdict/strClassify.h"

#include <cstring>

#include "auxdict/t_urlDict.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_hzCommonFunc.h"

namespace {

bool IsLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
bool IsDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

template <typename Pred>
bool All(const char16_t* text, Pred pred) {
  // Null and empty text pass every test built on All.
  if (text == nullptr) return true;
  for (; *text != 0; ++text) {
    if (!pred(*text)) return false;
  }
  return true;
}

constexpr const char16_t* c_urlEndings[] = {u"com",  u"net", u"org",  u"cn",   u"biz",    u"name", u"tv",  u"info",
                                            u"mobi", u"cc",  u"hk",   u"tw",   u"us",     u"eu",   u"gov", u"int",
                                            u"edu",  u"mil", u"coop", u"aero", u"museum", u"arpa"};

}  // namespace

const char16_t* IsInputingMail(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return nullptr;
  // Starting at the second unit, a leading at sign never counts; only the first later one is
  // judged, so "a@b" gives its at sign and "a@.b" gives null.
  for (const char16_t* p = text + 1; *p != 0; ++p) {
    if (*p == u'@') return IsLetter(p[1]) || IsDigit(p[1]) ? p : nullptr;
  }
  return nullptr;
}

const char16_t* IsMailAddr(const char16_t* text) {
  const char16_t* at = IsInputingMail(text);
  if (at == nullptr) return nullptr;
  int dots = 0;
  for (const char16_t* p = at + 1; *p != 0; ++p) {
    if (*p != u'.') continue;
    if (p[1] == u'.') return nullptr;
    ++dots;
  }
  return dots >= 1 && dots <= 3 ? at : nullptr;
}

const unsigned char* AppendBestMailNS(t_heap& heap, const char16_t* input, int atIndex, bool& fromUser, int minLength) {
  if (input == nullptr || atIndex < 0 || static_cast<size_t>(atIndex) > crt_wcslen(input)) return nullptr;
  // minLength counts from the start of the input, the dictionary's minimum from the at sign:
  // minLength 8 with atIndex 3 asks for 5, and atIndex above minLength asks for 0.
  const int min = minLength < atIndex ? 0 : minLength - atIndex;
  const unsigned char* best =
      t_urlDict::Instance()->PrefixMatchBestOne(heap, input + atIndex, min, fromUser, nullptr, nullptr);
  if (best == nullptr) return nullptr;
  return heap.strCombine(input, atIndex, best);
}

char16_t* IsIncludePath(const char16_t* text) {
  if (text == nullptr || text[0] == 0 || text[0] == u'\\' || text[0] == u'/') return nullptr;
  for (const char16_t* p = text + 1; *p != 0; ++p) {
    if (*p != u'\\' && *p != u'/') continue;
    const size_t n = static_cast<size_t>(p - text);
    // The caller owns the copy.
    auto* out = new char16_t[n + 1];
    std::memcpy(out, text, n * sizeof(char16_t));
    out[n] = 0;
    return out;
  }
  return nullptr;
}

bool IsPurePy(const char16_t* text) {
  return All(text, [](char16_t u) { return IsLetter(u) || u == u'\''; });
}

bool IsPureEng(const char16_t* text) { return All(text, IsLetter); }

bool IsEngChinese(const char16_t* text) {
  return All(text, [](char16_t u) { return IsLetter(u) || t_hzCommonFunc::isChinese(u); });
}

bool IsEngOrUrl(const char16_t* text) {
  // Printable ASCII without the space.
  return All(text, [](char16_t u) { return u >= 0x21 && u <= 0x7E; });
}

bool IsUrlLike(const char16_t* text, int length) {
  if (text == nullptr || length <= 0) return false;
  int lastDot = -1;
  for (int i = 0; i < length; ++i) {
    if (text[i] != u'.') continue;
    if (i + 1 >= length || text[i + 1] == u'.') return false;
    lastDot = i;
  }
  if (lastDot < 0) return false;
  const int n = length - lastDot - 1;
  // Endings run 2 to 6 units, so "a.museum" gets past here and "a.c" does not; the list is
  // compared exactly, so upper case fails.
  if (n < 2 || n > 6) return false;
  for (const char16_t* ending : c_urlEndings) {
    if (crt_wcslen(ending) == static_cast<size_t>(n) &&
        std::memcmp(ending, text + lastDot + 1, n * sizeof(char16_t)) == 0)
      return true;
  }
  return false;
}

bool IsEngInsideCand(const unsigned char* lstr) {
  const int n = n_lstring::GetTcharLen(lstr);
  for (int i = 0; i < n; ++i) {
    if (IsLetter(n_lstring::UnitAt(lstr, i))) return true;
  }
  return false;
}
