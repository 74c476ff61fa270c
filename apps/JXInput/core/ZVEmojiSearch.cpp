/*
 * Each lookup is an exact match in one of the two process-wide emoji tables, and it returns a
 * pointer into that table or null. The constructor binds the references once to tables that are
 * static and const, so returned pointers stay valid for the process.
 */
#include "ZVEmojiSearch.h"

namespace {

const QStringList* find(const ZVEmojiSearchUtil::Table& table, const QString& key) {
  const auto it = table.constFind(key);
  return it == table.constEnd() ? nullptr : &it.value();
}

}  // namespace

ZVEmojiSearch& ZVEmojiSearch::sharedInstance() {
  static ZVEmojiSearch* const instance = new ZVEmojiSearch;  // never destroyed
  return *instance;
}

ZVEmojiSearch::ZVEmojiSearch()
    : _infoByWord(ZVEmojiSearchUtil::emojiWithWordDict()), _infoByEmoji(ZVEmojiSearchUtil::wordWithEmojiDict()) {}

const QStringList* ZVEmojiSearch::searchByWord(const QString& word) const { return find(_infoByWord, word); }

const QStringList* ZVEmojiSearch::searchByEmoji(const QString& emoji) const { return find(_infoByEmoji, emoji); }
