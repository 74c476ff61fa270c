// Character classes of pinyin spelling. Stateless; any thread.
#pragma once

class t_pyParserUtil {
 public:
  // a, e, i, o, u and v (the spelling of ü).
  static bool IsVowelLowChar(char16_t ch) {
    return ch == u'a' || ch == u'e' || ch == u'i' || ch == u'o' || ch == u'u' || ch == u'v';
  }
};
