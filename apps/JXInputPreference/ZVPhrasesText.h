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
