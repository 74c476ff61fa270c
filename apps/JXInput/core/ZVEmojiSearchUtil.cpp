#include "ZVEmojiSearchUtil.h"

namespace {

// Each row key becomes a hash key, and the values string is split on single spaces with empty
// pieces dropped. A row with empty values therefore maps to an empty list, and a repeated key
// keeps the later row.
ZVEmojiSearchUtil::Table buildTable(const ZVEmojiTableRow* rows, std::size_t count) {
  ZVEmojiSearchUtil::Table table;
  table.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i) {
    table.insert(QString::fromUtf8(rows[i].key),
                 QString::fromUtf8(rows[i].values).split(QLatin1Char(' '), Qt::SkipEmptyParts));
  }
  return table;
}

}  // namespace

const ZVEmojiSearchUtil::Table& ZVEmojiSearchUtil::emojiWithWordDict() {
  static const Table table = buildTable(kZVEmojiWordRows, kZVEmojiWordRowCount);
  return table;
}

const ZVEmojiSearchUtil::Table& ZVEmojiSearchUtil::wordWithEmojiDict() {
  static const Table table = buildTable(kZVEmojiEmojiRows, kZVEmojiEmojiRowCount);
  return table;
}
