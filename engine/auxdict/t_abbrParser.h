// Reads a phrase file (Phrases.ini) entry by entry. Line forms:
//   ; comment                  (column 0 only)
//   trigger = phrase [d]       position d (a trailing digit after a blank), else 1
//   trigger ,[-]digits= phrase position as given; the phrase keeps trailing blanks
//   trigger =                  a multi-line phrase: the following lines up to the
//                              next line that looks like an entry, joined by CR LF
// A trigger is 1 to 21 ASCII letters from column 0. Positions of zero or below
// mark a phrase the user switched off. One parser per reading, one thread.
//
// On the engine's front door too, for a program that edits the file (the
// preferences program's phrase page): ReadSteps splits a text where this
// parser splits it, EntryText writes one entry so that this parser reads it
// back, Switched turns a text's entries on or off, and IsMarked with
// UnmarkedText decode the file's bytes as JXInput does, so that an editor
// reads and writes the file by the rule JXInput reads it with.
//
// How a phrase file's bytes are decoded, for JXInput and an editor alike:
// by the byte-order mark they start with (UTF-16LE, UTF-16BE or UTF-8);
// else as UTF-8 when the whole file is valid UTF-8; else as GBK. Editors
// here write UTF-8 without a mark, and UTF-8 Chinese is often valid GBK
// too (which would read as other characters), while GBK Chinese of more
// than a few characters is hardly ever valid UTF-8. A NUL is a character
// of both like any other, so the bytes after it count in the choice; the
// text JXInput reads ends at it all the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/t_str.h"

class t_error;
class t_fileTextRead;
class t_path;

class t_abbrParser {
 public:
  static constexpr int c_maxTriggerLen = 21;
  // Units of the caller's trigger buffer: the letters and a zero unit.
  static constexpr int c_triggerUnits = c_maxTriggerLen + 1;
  // The code page JXInput reads a phrase file in when the file starts with
  // no byte-order mark and is not valid UTF-8 whole.
  static constexpr unsigned int c_codePage = 936;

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

  // ---- the file's text for an editor -------------------------------------

  // 1 to c_maxTriggerLen ASCII letters: what the parser takes as a trigger.
  static bool IsTrigger(std::u16string_view text);

  // One step of the parser over a text: the lines it took and what they give.
  struct t_step {
    size_t begin = 0;    // where its first line starts in the text
    size_t headEnd = 0;  // where its first line ends (before the line break)
    size_t end = 0;      // where its last line ends
    bool entry = false;  // the lines give an entry
    // The first line starts an entry (IsNewAbbrLine): no open step before
    // it takes it as a line of its phrase.
    bool fresh = false;
    // The step took the lines after its first ("trigger=" with nothing
    // after it) up to a line that starts an entry or the end of the text:
    // a line after it that starts no entry would have gone into it.
    bool open = false;
    bool explicitPosition = false;  // "trigger,position=", not "trigger="
    std::u16string trigger;         // of an entry
    std::u16string phrase;          // of an entry; the lines of a phrase of several lines joined by LF
    int16_t position = 0;           // of an entry, as read (the 16-bit wrap included)
  };
  // The steps of `text` as this parser reads the file holding it (UTF-16
  // with its mark): lines end at CR, LF or CR LF, a line break at the end
  // starts no further line, and a NUL ends the text. Every line up to the
  // first NUL belongs to exactly one step, in order.
  static std::vector<t_step> ReadSteps(std::u16string_view text);

  // Why EntryText could not write an entry.
  enum e_entryText {
    e_written = 0,
    e_badTrigger,       // not IsTrigger
    e_badPosition,      // outside what 16 bits read back (-32768 to 32767)
    e_badText,          // empty, a CR or NUL inside, or a first line that is empty
    e_lineStartsEntry,  // a line of the phrase would start an entry of its own
  };
  // The text of one entry that this parser reads back as exactly `trigger`,
  // `position` and `phrase` (whose lines are joined by LF): the phrase on the
  // trigger's line when it is one line that starts with no blank, else on
  // the lines after "trigger,position=". The text holds no line break at its
  // end; what follows it must be a line break and then a line that starts
  // an entry, or the end. Otherwise the reason, with the index of the
  // offending line in `line` for e_lineStartsEntry.
  static e_entryText EntryText(std::u16string_view trigger, long position, std::u16string_view phrase,
                               std::u16string& out, size_t* line = nullptr);

  // `text` with each entry switched on (a position below zero turned to its
  // magnitude) or off (a position above zero turned negative): the first
  // line of each such entry rewritten as "trigger,position=" with the phrase
  // it held on that line. Lines that give no entry, and entries already so,
  // stay as they are. The text is read as the lines of a file, each ended by
  // a line break.
  static std::u16string Switched(std::u16string_view text, bool on);

  // Opens a phrase file into the reader by the rule above: every reading of
  // a phrase file in the engine goes through here.
  static bool Open(t_error& err, t_fileTextRead& reader, const t_path& path);

  // Whether JXInput reads the bytes of a phrase file by the byte-order mark
  // they start with (UTF-16LE, UTF-16BE or UTF-8, the marks of
  // t_fileTextRead) rather than by UnmarkedCodePage.
  static bool IsMarked(std::string_view bytes);
  // The code page of the bytes of a phrase file without a mark: UTF-8
  // (65001) when they are valid UTF-8 whole (no overlong form, no
  // surrogate, nothing above U+10FFFF, nothing cut short), else c_codePage.
  static unsigned int UnmarkedCodePage(std::string_view bytes);
  // The text of the bytes of a phrase file without a mark, decoded from
  // UnmarkedCodePage as JXInput decodes them, a NUL kept as a unit
  // (JXInput's reading ends there). False when a sequence does not decode:
  // JXInput reads only the text before it.
  static bool UnmarkedText(std::string_view bytes, std::u16string& text);

 private:
  const char16_t* NextLine(t_fileTextRead& reader);
  // Gathers the lines of a multi-line phrase.
  int ReadMultiLine(t_fileTextRead& reader, t_str& phrase);

  const char16_t* m_pending = nullptr;  // a line read ahead, inside the reader's text
  bool m_hasPending = false;
  // The lines of the last step, inside the reader's text: its first line,
  // its last line (zero-terminated), whether it read on past its first.
  const char16_t* m_stepFirst = nullptr;
  const char16_t* m_stepLast = nullptr;
  bool m_stepOpen = false;
  bool m_stepExplicit = false;
};
