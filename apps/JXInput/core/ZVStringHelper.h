// Two small edits of a string kept by the composition engines: drop the
// last UTF-16 unit, and empty it. Plain functions; any thread.
#pragma once

#include <QString>

// Removes the last UTF-16 unit (half of a surrogate pair, when it ends one).
inline void ZVDeleteLastCharacter(QString& s) {
  if (!s.isEmpty()) s.chop(1);
}

inline void ZVSetEmpty(QString& s) {
  if (!s.isEmpty()) s.clear();
}
