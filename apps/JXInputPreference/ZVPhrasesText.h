// The custom-phrase file's text, both ways: "trigger,position=phrase" lines
// (the INI reader's rules: ";" starts a comment, a line without "=" goes on
// the previous phrase after a line feed, a later trigger and position
// replace an earlier one). Qt Core only, so the reader can be fuzzed alone.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Whether `trigger` can start a line of the phrase file and read back as
// written: no CR, LF or NUL (a row of its own), no unpaired surrogate (the
// file would not decode again), no "," (it separates the position), no ";"
// first (a comment line) and no white space first (the writer trims the
// text, so a first line would lose it). The reader, the writer and the
// import all hold triggers to it.
bool ZVPhraseTriggerStorable(const QString& trigger);

// The entries of `text` ({phraseKey, phrasePosition, phraseValue}), for
// the pairs whose key is a trigger the file can hold
// (ZVPhraseTriggerStorable, not empty), one comma and the position, and
// whose phrase holds no CR. Any other pair cannot be shown and written back
// as it stands, yet JXInput may offer it ("abc=phrase" at position 1, "y"
// from "x<CR>y,1=phrase"): it gives no entry, and its text (the line, the
// lines that go on it and the comment lines among them) is appended to
// `kept`, in file order, to be written back as it is. `enabled` is cleared
// when the position of an entry is negative.
QVariantList ZVPhrasesFromText(const QString& text, bool* enabled, QStringList* kept = nullptr);

// The file text for `phrases`: entries with a blank trigger or phrase or a
// trigger the file cannot hold are left out, one line per trigger and
// position (the later phrase in the earlier place; a phrase of several
// lines on the lines after "="), positions negated when `enabled` is
// false, the text trimmed and ended by one line feed; then
// each text of `kept` as it is, ended by a line feed.
QString ZVPhrasesText(const QVariantList& phrases, bool enabled, const QStringList& kept = {});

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
// surrogate in the phrase.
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
