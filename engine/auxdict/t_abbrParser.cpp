#include "auxdict/t_abbrParser.h"

#include <climits>
#include <cstring>
#include <string>

#include "base/ZVUtf8.h"
#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_fileText.h"

namespace {

constexpr size_t c_none = std::u16string_view::npos;

bool IsAbbrLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAbbrDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

size_t SkipBlanks(std::u16string_view line, size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

size_t SkipLetters(std::u16string_view line, size_t at) {
  while (at < line.size() && IsAbbrLetter(line[at])) ++at;
  return at;
}

// Parses "," [-] digits "=" at `at`; the position wraps at 16 bits. Returns
// the index after "=", or c_none when the form does not match.
size_t ParseExplicitPosition(std::u16string_view line, size_t at, int16_t& position) {
  if (at >= line.size() || line[at] != u',') return c_none;
  ++at;
  const bool negative = at < line.size() && line[at] == u'-';
  if (negative) ++at;
  if (at >= line.size() || !IsAbbrDigit(line[at])) return c_none;
  uint16_t value = 0;
  while (at < line.size() && IsAbbrDigit(line[at]))
    value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(line[at++] - u'0'));
  if (at >= line.size() || line[at] != u'=') return c_none;
  if (negative) value = static_cast<uint16_t>(0u - value);
  position = static_cast<int16_t>(value);
  return at + 1;
}

bool StartsEntry(std::u16string_view line) {
  const size_t letters = SkipBlanks(line, 0);
  const size_t end = SkipLetters(line, letters);
  if (end == letters) return false;
  const size_t at = SkipBlanks(line, end);
  if (at < line.size() && line[at] == u'=') return true;
  int16_t ignored = 0;
  return ParseExplicitPosition(line, at, ignored) != c_none;
}

// Appends "trigger,position=".
void AppendHead(std::u16string& out, std::u16string_view trigger, long position) {
  out += trigger;
  out += u',';
  if (position < 0) out += u'-';
  char16_t digits[24];
  int n = 0;
  for (unsigned long rest = position < 0 ? 0ul - static_cast<unsigned long>(position)
                                         : static_cast<unsigned long>(position);
       n == 0 || rest != 0; rest /= 10)
    digits[n++] = static_cast<char16_t>(u'0' + rest % 10);
  while (n > 0) out += digits[--n];
  out += u'=';
}

}  // namespace

bool t_abbrParser::IsNewAbbrLine(const char16_t* line) { return StartsEntry(line); }

bool t_abbrParser::IsTrigger(std::u16string_view text) {
  return !text.empty() && text.size() <= static_cast<size_t>(c_maxTriggerLen) && SkipLetters(text, 0) == text.size();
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
    m_stepLast = line;
    // Empty lines before the first text are dropped; later ones stay.
    if (!phrase.IsEmpty()) phrase.Cat(u"\r\n");
    phrase.Cat(line);
  }
}

int t_abbrParser::getNextAbbr(t_fileTextRead& reader, char16_t* trigger, t_str& phrase, int16_t& position) {
  m_stepFirst = m_stepLast = nullptr;
  m_stepOpen = m_stepExplicit = false;
  const char16_t* raw = NextLine(reader);
  if (raw == nullptr) return e_end;
  m_stepFirst = m_stepLast = raw;
  const std::u16string_view line(raw);
  if (!line.empty() && line[0] == u';') return e_noEntry;

  // Trigger: letters from column 0.
  size_t p = SkipLetters(line, 0);
  const size_t triggerLen = p;
  if (triggerLen == 0 || triggerLen > c_maxTriggerLen || p == line.size()) return e_noEntry;
  p = SkipBlanks(line, p);
  if (p == line.size()) return e_noEntry;

  // Separator.
  bool plain = false;
  position = 1;
  if (line[p] == u'=') {
    plain = true;
    ++p;
  } else {
    p = ParseExplicitPosition(line, p, position);
    if (p == c_none) return e_noEntry;
  }
  m_stepExplicit = !plain;
  const size_t phraseStart = SkipBlanks(line, p);
  const size_t blanks = phraseStart - p;

  for (size_t i = 0; i < triggerLen; ++i) trigger[i] = line[i];
  trigger[triggerLen] = 0;
  phrase.Reset();

  if (phraseStart == line.size()) {
    // A multi-line phrase; two or more blanks and nothing else is no entry.
    if (blanks >= 2) return e_noEntry;
    m_stepOpen = true;
    const int result = ReadMultiLine(reader, phrase);
    if (result == e_entry && plain) position = 1;
    return result;
  }

  size_t end = line.size();
  if (plain) {
    while (end > phraseStart && IsBlank(line[end - 1])) --end;
    // A trailing digit after a blank is the position.
    if (end - phraseStart >= 2 && IsAbbrDigit(line[end - 1]) && IsBlank(line[end - 2])) {
      position = static_cast<int16_t>(line[end - 1] - u'0');
      end -= 1;
      while (end > phraseStart && IsBlank(line[end - 1])) --end;
    }
  }
  phrase.NCopy(raw + phraseStart, static_cast<unsigned int>(end - phraseStart));
  return e_entry;
}

std::vector<t_abbrParser::t_step> t_abbrParser::ReadSteps(std::u16string_view text) {
  std::vector<t_step> steps;
  // The file as an editor writes it: UTF-16, little-endian, with its mark.
  std::string bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes += "\xFF\xFE";
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  t_error err;
  t_fileTextRead reader;
  if (!reader.LoadMem(err, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), c_codePage))
    return steps;
  t_abbrParser parser;
  char16_t trigger[c_triggerUnits];
  t_str phrase;
  int16_t position = 0;
  // The reader's text is the text itself after the mark, so the first line
  // of the first step is where the text starts.
  const char16_t* base = nullptr;
  for (;;) {
    const int result = parser.getNextAbbr(reader, trigger, phrase, position);
    if (parser.m_stepFirst != nullptr) {
      if (base == nullptr) base = parser.m_stepFirst;
      const std::u16string_view first(parser.m_stepFirst);
      const std::u16string_view last(parser.m_stepLast);
      t_step step;
      step.begin = static_cast<size_t>(parser.m_stepFirst - base);
      step.headEnd = step.begin + first.size();
      step.end = static_cast<size_t>(parser.m_stepLast - base) + last.size();
      step.entry = result == e_entry;
      step.fresh = StartsEntry(first);
      step.open = parser.m_stepOpen;
      step.explicitPosition = parser.m_stepExplicit;
      if (step.entry) {
        step.trigger = trigger;
        // The lines hold no line break, so every CR is one of the joins.
        step.phrase.reserve(phrase.GetLength());
        for (const char16_t* c = phrase.sz(); *c != 0; ++c)
          if (*c != u'\r') step.phrase += *c;
        step.position = position;
      }
      steps.push_back(std::move(step));
    }
    if (result == e_end) break;
  }
  return steps;
}

t_abbrParser::e_entryText t_abbrParser::EntryText(std::u16string_view trigger, long position,
                                                  std::u16string_view phrase, std::u16string& out, size_t* line) {
  out.clear();
  if (!IsTrigger(trigger)) return e_badTrigger;
  if (position < INT16_MIN || position > INT16_MAX) return e_badPosition;
  if (phrase.empty()) return e_badText;
  for (const char16_t c : phrase)
    if (c == u'\r' || c == 0) return e_badText;
  // On the trigger's line the reader skips the blanks after "=".
  if (phrase.find(u'\n') == c_none && !IsBlank(phrase.front())) {
    AppendHead(out, trigger, position);
    out += phrase;
    return e_written;
  }
  // On the lines after it, empty lines before the first text are dropped
  // and a line that starts an entry ends the phrase.
  if (phrase.front() == u'\n') return e_badText;
  size_t index = 0;
  for (size_t at = 0;; ++index) {
    const size_t feed = phrase.find(u'\n', at);
    if (StartsEntry(phrase.substr(at, feed == c_none ? c_none : feed - at))) {
      if (line != nullptr) *line = index;
      return e_lineStartsEntry;
    }
    if (feed == c_none) break;
    at = feed + 1;
  }
  AppendHead(out, trigger, position);
  out += u'\n';
  out += phrase;
  return e_written;
}

std::u16string t_abbrParser::Switched(std::u16string_view text, bool on) {
  std::u16string out(text);
  // Each line of the text ended by a line break, an empty last one too.
  std::u16string lines(text);
  lines += u'\n';
  const std::vector<t_step> steps = ReadSteps(lines);
  // From the last entry back, so that the offsets of earlier ones hold.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const t_step& step = *it;
    if (!step.entry || (on ? step.position >= 0 : step.position <= 0)) continue;
    const long switched = -static_cast<long>(step.position);
    std::u16string first;
    if (step.open) {
      if (switched > INT16_MAX) continue;
      AppendHead(first, step.trigger, switched);
    } else if (EntryText(step.trigger, switched, step.phrase, first) != e_written) {
      continue;
    }
    out.replace(step.begin, step.headEnd - step.begin, first);
  }
  return out;
}

bool t_abbrParser::Open(t_error& err, t_fileTextRead& reader, const t_path& path) {
  return reader.Open(err, path, &UnmarkedCodePage);
}

bool t_abbrParser::IsMarked(std::string_view bytes) {
  for (const t_fileTextRead::t_cpParser& row : t_fileTextRead::c_aCPParser)
    if (bytes.size() >= row.markLength && memcmp(bytes.data(), row.mark, row.markLength) == 0) return true;
  return false;
}

unsigned int t_abbrParser::UnmarkedCodePage(std::string_view bytes) {
  return ZVUtf8Units(bytes) ? ZV_CP_UTF8 : c_codePage;
}

bool t_abbrParser::UnmarkedText(std::string_view bytes, std::u16string& text) {
  text.clear();
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX / 2 - 1) return false;
  const unsigned int codePage = UnmarkedCodePage(bytes);
  // No character takes more units than bytes: one or two bytes of GBK give
  // one unit, one to three bytes of UTF-8 one unit and four bytes two.
  text.resize(bytes.size() + 1);
  const int units = ZVMultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                          static_cast<int>(text.size()));
  if (units < 0) return false;
  text.resize(static_cast<size_t>(units));
  // The conversion stops before a sequence it cannot decode. Valid UTF-8
  // gives the units counted over it; every whole text of GBK encodes back
  // to its own bytes, so a text cut short does not.
  if (codePage == ZV_CP_UTF8) return ZVUtf8Units(bytes) == static_cast<size_t>(units);
  std::string back(bytes.size() + 1, '\0');
  const int written = ZVWideCharToMultiByte(c_codePage, 0, text.data(), units, back.data(),
                                            static_cast<int>(back.size()), nullptr, nullptr);
  return written == static_cast<int>(bytes.size()) && memcmp(back.data(), bytes.data(), bytes.size()) == 0;
}
