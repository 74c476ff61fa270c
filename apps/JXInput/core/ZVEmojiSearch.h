// The process-wide emoji search: the emoji of a Chinese word (for emoji
// candidates) and the words of an emoji (for the emoji popup's status
// line), over the fixed tables of ZVEmojiSearchUtil. Exact, case-sensitive
// matches only. Main thread only.
#pragma once

#include "ZVEmojiSearchUtil.h"

class ZVEmojiSearch {
 public:
  static ZVEmojiSearch& sharedInstance();

  // The emoji of `word`, or null when the word is not in the table.
  const QStringList* searchByWord(const QString& word) const;
  // The words of `emoji` (possibly none), or null when it is not in the table.
  const QStringList* searchByEmoji(const QString& emoji) const;

 private:
  ZVEmojiSearch();

  const ZVEmojiSearchUtil::Table& _infoByWord;
  const ZVEmojiSearchUtil::Table& _infoByEmoji;
};
