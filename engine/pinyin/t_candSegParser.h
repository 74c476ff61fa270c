// t_candSegParser: walks a candidate's text part by part: one Chinese (or
// other) character at a time, or one run of English letters at a time.
// Points into the caller's lstring and owns nothing; one thread.
#pragma once

#include <cstdint>

class t_candSegParser {
 public:
  explicit t_candSegParser(const unsigned char* cand);

  // The next part and its length; null at the end.
  const char16_t* GetNextCandSeg(int& length);
  int GetNGotChar() const { return m_gotChars; }
  static bool isEngLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

 private:
  int32_t m_gotSegs = 0;
  int32_t m_gotChars = 0;
  const unsigned char* m_cand;
  int m_length;
  int m_cursor = 0;
};
