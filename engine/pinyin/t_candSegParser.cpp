/*
 * Hands out a candidate's text one part per call: the cursor skips either one character or a whole
 * run of ASCII letters, and the counts of parts and characters returned grow with it.
 */
#include "t_candSegParser.h"

#include "base/lstring.h"

t_candSegParser::t_candSegParser(const unsigned char* cand) : m_cand(cand), m_length(n_lstring::GetTcharLen(cand)) {}

const char16_t* t_candSegParser::GetNextCandSeg(int& length) {
  if (m_cursor >= m_length) return nullptr;
  const int start = m_cursor;
  if (isEngLetter(n_lstring::UnitAt(m_cand, m_cursor))) {
    while (m_cursor < m_length && isEngLetter(n_lstring::UnitAt(m_cand, m_cursor))) ++m_cursor;
  } else {
    ++m_cursor;
  }
  length = m_cursor - start;
  ++m_gotSegs;
  m_gotChars += length;
  return n_lstring::TcharAt(m_cand, start);
}
