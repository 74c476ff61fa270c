#include "auxdict/t_abbrParser.h"

namespace {

bool IsAbbrLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAbbrDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

const char16_t* SkipBlanks(const char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Parses "," [-] digits "=" at p; the position wraps at 16 bits. Returns the
// unit after "=", or null when the form does not match.
const char16_t* ParseExplicitPosition(const char16_t* p, int16_t& position) {
  if (*p != u',') return nullptr;
  ++p;
  const bool negative = *p == u'-';
  if (negative) ++p;
  if (!IsAbbrDigit(*p)) return nullptr;
  uint16_t value = 0;
  while (IsAbbrDigit(*p)) value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(*p++ - u'0'));
  if (*p != u'=') return nullptr;
  if (negative) value = static_cast<uint16_t>(0u - value);
  position = static_cast<int16_t>(value);
  return p + 1;
}

}  // namespace

bool t_abbrParser::IsNewAbbrLine(const char16_t* line) {
  const char16_t* p = SkipBlanks(line);
  if (!IsAbbrLetter(*p)) return false;
  while (IsAbbrLetter(*p)) ++p;
  p = SkipBlanks(p);
  if (*p == u'=') return true;
  int16_t ignored = 0;
  return ParseExplicitPosition(p, ignored) != nullptr;
}

const char16_t* t_abbrParser::NextLine(t_fileTextRead& reader) {
  if (m_hasPending) {
    m_hasPending = false;
    return m_pending;
  }
  return reader.GetNextLine(false);
}

int t_abbrParser::ReadMultiLine(t_fileTextRead& reader, t_str& phrase) {
  for (;;) {
    const char16_t* line = reader.GetNextLine(false);
    if (line == nullptr) return phrase.IsEmpty() ? e_end : e_entry;
    if (IsNewAbbrLine(line)) {
      m_pending = line;
      m_hasPending = true;
      return phrase.IsEmpty() ? e_noEntry : e_entry;
    }
    // Empty lines before the first text are dropped; later ones stay.
    if (!phrase.IsEmpty()) phrase.Cat(u"\r\n");
    phrase.Cat(line);
  }
}

int t_abbrParser::getNextAbbr(t_fileTextRead& reader, char16_t* trigger, t_str& phrase, int16_t& position) {
  const char16_t* line = NextLine(reader);
  if (line == nullptr) return e_end;
  if (line[0] == u';') return e_noEntry;

  // Trigger: letters from column 0.
  const char16_t* p = line;
  while (IsAbbrLetter(*p)) ++p;
  const long triggerLen = p - line;
  if (triggerLen == 0 || triggerLen > c_maxTriggerLen || *p == 0) return e_noEntry;
  p = SkipBlanks(p);
  if (*p == 0) return e_noEntry;

  // Separator.
  bool plain = false;
  position = 1;
  if (*p == u'=') {
    plain = true;
    ++p;
  } else {
    p = ParseExplicitPosition(p, position);
    if (p == nullptr) return e_noEntry;
  }
  const char16_t* phraseStart = SkipBlanks(p);
  const long blanks = phraseStart - p;

  for (long i = 0; i < triggerLen; ++i) trigger[i] = line[i];
  trigger[triggerLen] = 0;
  phrase.Reset();

  if (*phraseStart == 0) {
    // A multi-line phrase; two or more blanks and nothing else is no entry.
    if (blanks >= 2) return e_noEntry;
    const int result = ReadMultiLine(reader, phrase);
    if (result == e_entry && plain) position = 1;
    return result;
  }

  const char16_t* end = phraseStart;
  while (*end != 0) ++end;
  if (plain) {
    while (end > phraseStart && IsBlank(end[-1])) --end;
    // A trailing digit after a blank is the position.
    if (end - phraseStart >= 2 && IsAbbrDigit(end[-1]) && IsBlank(end[-2])) {
      position = static_cast<int16_t>(end[-1] - u'0');
      end -= 1;
      while (end > phraseStart && IsBlank(end[-1])) --end;
    }
  }
  phrase.NCopy(phraseStart, static_cast<unsigned int>(end - phraseStart));
  return e_entry;
}
