// Reads a phrase file (Phrases.ini) entry by entry. Line forms:
//   ; comment                  (column 0 only)
//   trigger = phrase [d]       position d (a trailing digit after a blank), else 1
//   trigger ,[-]digits= phrase position as given; the phrase keeps trailing blanks
//   trigger =                  a multi-line phrase: the following lines up to the
//                              next line that looks like an entry, joined by CR LF
// A trigger is 1 to 21 ASCII letters from column 0. Positions of zero or below
// mark a phrase the user switched off. One parser per reading, one thread.
#pragma once

#include <cstdint>

#include "base/t_fileText.h"
#include "base/t_str.h"

class t_abbrParser {
 public:
  static constexpr int c_maxTriggerLen = 21;
  // Units of the caller's trigger buffer: the letters and a zero unit.
  static constexpr int c_triggerUnits = c_maxTriggerLen + 1;

  enum e_result {
    e_noEntry = 0,  // the step consumed a line that gives no entry
    e_entry = 1,    // trigger, phrase and position hold an entry
    e_end = 2,      // the end of the file
  };

  t_abbrParser() = default;

  // One step over the reader's lines. The trigger buffer holds at least
  // c_triggerUnits units.
  int getNextAbbr(t_fileTextRead& reader, char16_t* trigger, t_str& phrase, int16_t& position);
  // Forgets a line read ahead.
  void ClearPreLine() { m_hasPending = false; }

  // The line starts a new entry: blanks, letters, blanks, then "=" or
  // "," [-] digits "=". Leading blanks are allowed and the trigger length is
  // not checked, so such a line ends a multi-line phrase even when it is not
  // itself a valid entry.
  static bool IsNewAbbrLine(const char16_t* line);

 private:
  const char16_t* NextLine(t_fileTextRead& reader);
  // Gathers the lines of a multi-line phrase.
  int ReadMultiLine(t_fileTextRead& reader, t_str& phrase);

  const char16_t* m_pending = nullptr;  // a line read ahead, inside the reader's text
  bool m_hasPending = false;
};
