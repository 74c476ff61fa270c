// The two fixed emoji tables compiled into the input method: Chinese word to
// the emoji that stand for it, and emoji to the words that describe it. Each
// table is built on its first request and kept for the process. Main thread
// only (first-use creation is not locked).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>

// One generated row: a key and its values joined by single spaces (UTF-8).
struct ZVEmojiTableRow {
  const char* key;
  const char* values;
};

// The generated rows (ZVEmojiTables.cpp, written by gen_emoji_tables.py).
extern const ZVEmojiTableRow kZVEmojiWordRows[];
extern const std::size_t kZVEmojiWordRowCount;
extern const ZVEmojiTableRow kZVEmojiEmojiRows[];
extern const std::size_t kZVEmojiEmojiRowCount;

class ZVEmojiSearchUtil {
 public:
  using Table = QHash<QString, QStringList>;

  // Word -> emoji, most fitting first.
  static const Table& emojiWithWordDict();
  // Emoji -> words (an empty list for an emoji no word is given for).
  static const Table& wordWithEmojiDict();
};
