// The custom-phrase file's text, both ways, by JXInput's own reader of the
// file (the engine's t_abbrParser): the text is split where the reader
// splits it, and a phrase is written so that the reader reads it back as
// it was given. Qt Core and the engine's front door only, so the reader can
// be fuzzed alone.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Whether `trigger` reads back as the trigger of a line of the phrase file:
// 1 to 21 ASCII letters, the reader's rule. The writer and the import hold
// triggers to it.
bool ZVPhraseTriggerStorable(const QString& trigger);

// Whether `phrase` (its lines joined by a line feed) is written so that the
// reader reads it back as it stands, under any trigger and position: the
// writer's rule (t_abbrParser::EntryText) with valid UTF-16. Not an empty
// phrase, nor one with a line that starts an entry (" a=b").
bool ZVPhraseStorable(const QString& phrase);

// The entries of `text` ({phraseKey, phrasePosition, phraseValue}) as
// JXInput reads them, for the pairs the page can show and write back as it
// reads them: one reader step on lines of their own (no CR inside) that
// gives an entry of the form "trigger,position=", whose phrase is not blank
// and whose trigger and position no earlier entry shown holds. The phrase
// is JXInput's, its lines joined by a line feed; the position is its
// magnitude, and `enabled` is cleared when a position is negative (shown or
// kept). Any other text JXInput may still read (a trigger holding a CR,
// "abc=phrase" at position 1, "y" from "x<CR>y,1=phrase", a later phrase at
// a trigger and position taken, comment and other lines that give no
// entry) gives no entry: its lines, whole, are appended to `kept` to be
// written back as they are, those whose first line could be taken into an
// open phrase before them first, then the others, each in file order; a
// NUL ends what JXInput reads, and the text from it is kept last. Lines of
// white space alone are left out.
QVariantList ZVPhrasesFromText(const QString& text, bool* enabled, QStringList* kept = nullptr);

// The file text for `phrases` and `kept` (as ZVPhrasesFromText gives it):
// kept text whose first line could be taken into a phrase before it, each
// ended by a line break; then one entry per trigger and position (the later
// phrase in the earlier place; entries with a blank trigger or phrase are
// left out), the phrase on the trigger's line or on the lines after it so
// that JXInput reads it back whole, each ended by a line feed; then the
// rest of `kept`. Every position is written positive when `enabled`, else
// negative, those of the entries inside the kept text too; kept text is
// otherwise written as it is. An entry that cannot be written so that
// JXInput reads it back as given is left out, and why goes to `refused`
// (one line for the user each).
QString ZVPhrasesText(const QVariantList& phrases, bool enabled, const QStringList& kept = {},
                      QStringList* refused = nullptr);

#include <QByteArray>

#include <optional>
#include <vector>

// An import file's text: UTF-16 in the order of its byte-order mark,
// little-endian without one; empty optional for an odd number of bytes and
// for bytes without a mark that hold no NUL (text in another encoding).
std::optional<QString> ZVDecodePhraseImport(const QByteArray& bytes);

// One counted line of an import file ("key=position,phrase"); `failed`
// when the key is longer than 16, the phrase empty or the position above 9,
// and for what the phrase file cannot hold as written: a key that
// ZVPhraseTriggerStorable refuses, a lone CR or LF, a NUL or an unpaired
// surrogate in the phrase, a phrase that ZVPhraseStorable refuses.
struct ZVImportLine {
  QString key;
  int position = 0;
  QString value;
  bool failed = false;
};
// The counted lines of `text`, cut at CR LF (the text after the last CR LF
// is not read, so a text without one gives none). Lines without "=", without
// "," after it, or with a position of 0 or less (or none) are skipped.
std::vector<ZVImportLine> ZVPhraseImportLines(const QString& text);
