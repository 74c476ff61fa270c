// Reads vCard 3.0 and 4.0 text into person records (JXPerson). Stateless;
// any thread. The reader is lenient with what it does not use and strict
// where a card could be misread: folded lines are joined, escaped
// characters decoded, and a card with a line that is not UTF-8 or not a
// content line, or one cut off before its END, is dropped whole.
#pragma once

#include "JXPerson.h"

#include <QByteArray>
#include <QList>

class JXVCardParser {
 public:
  // Limits that keep a hostile file from costing more than a little memory.
  static constexpr qsizetype kMaxCards = 20000;     // cards read from one text
  static constexpr qsizetype kMaxValues = 64;       // values of one multi-valued property
  static constexpr qsizetype kMaxTextChars = 4096;  // longer texts are cut to this length

  // The persons of the well-formed cards in `bytes`, in order, at most
  // `maxCards` of them.
  static QList<JXPerson> parse(const QByteArray& bytes, qsizetype maxCards = kMaxCards);
};
