// The custom-phrase file's text, both ways: "trigger,position=phrase" lines
// (the INI reader's rules: ";" starts a comment, a line without "=" goes on
// the previous phrase after a line feed, a later trigger and position
// replace an earlier one). Qt Core only, so the reader can be fuzzed alone.
#pragma once

#include <QString>
#include <QVariantList>

// The entries of `text` ({phraseKey, phrasePosition, phraseValue}; a key
// without exactly one comma gives phraseValue alone). `enabled` is cleared
// when a position is negative.
QVariantList ZVPhrasesFromText(const QString& text, bool* enabled);

// The file text for `phrases`: entries with a blank trigger or phrase are
// left out, one line per trigger and position (the later phrase in the
// earlier place), positions negated when `enabled` is false, the whole text
// trimmed and ended by one line feed.
QString ZVPhrasesText(const QVariantList& phrases, bool enabled);

#include <QByteArray>

#include <optional>
#include <vector>

// An import file's text: UTF-16 in the order of its byte-order mark,
// little-endian without one; empty optional for an odd number of bytes and
// for bytes without a mark that hold no NUL (text in another encoding).
std::optional<QString> ZVDecodePhraseImport(const QByteArray& bytes);

// One counted line of an import file ("key=position,phrase"); `failed`
// when the key is longer than 16, the phrase empty or the position above 9,
// and for what the phrase file cannot hold as written: a lone CR or LF or a
// NUL in the key or phrase, an unpaired surrogate, a "," in the key (it
// separates the position) or a key starting with ";" (a comment line).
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
