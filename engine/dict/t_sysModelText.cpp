/*
 * Reads tab-separated UTF-8 text files one line at a time and passes checked values to a
 * t_sysModelPacker or t_pyTipMaker. The readers share state, so they must run in order.
 * ReadSyllables fills m_syllableIds, which ParsePinyin looks up. ReadGrams fills m_gramIds,
 * m_unigram and m_backoff, which ReadWords and ReadPairs need. ReadWords fills m_wordIndexes,
 * which ReadNames matches against. Each reader stops at the first bad line, and Fail leaves its
 * file, line and reason in m_error.
 */
#include "dict/t_sysModelText.h"

#include <algorithm>

#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_fileText.h"
#include "dict/coreFileFormat.h"
#include "dict/t_pyTipMaker.h"
#include "dict/t_sysModelPacker.h"

using namespace n_coreFile;

namespace {

// Always returns at least one field, because each tab starts a new one. Two tabs in a row give an
// empty field between them, and a trailing tab adds an empty last field.
std::vector<std::u16string> SplitTabs(const char16_t* line) {
  std::vector<std::u16string> fields(1);
  for (const char16_t* p = line; *p != 0; ++p) {
    if (*p == u'\t')
      fields.emplace_back();
    else
      fields.back().push_back(*p);
  }
  return fields;
}

// A decimal integer with an optional minus sign, nothing else.
bool ParseInt(const std::u16string& text, int64_t& value) {
  // i skips a leading minus. An empty text or a lone "-" is refused, and so is anything over 12
  // units, which keeps value * 10 within int64. For example, "-42" builds 42 and is then negated.
  size_t i = text.size() > 0 && text[0] == u'-' ? 1 : 0;
  if (i == text.size() || text.size() > 12) return false;
  value = 0;
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] < u'0' || text[j] > u'9') return false;
    value = value * 10 + (text[j] - u'0');
  }
  if (i == 1) value = -value;
  return true;
}

// Code points of a UTF-16 text: a surrogate pair is one character.
size_t CharCount(const std::u16string& text) {
  // Counts every unit outside 0xDC00..0xDFFF. A surrogate pair therefore adds 1, for its high
  // half, and a lone low surrogate adds 0.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char16_t c) { return c < 0xDC00 || c > 0xDFFF; }));
}

// Calls each(lineNumber, fields) for every non-empty line; stops at false.
template <typename Each>
bool ForEachLine(const char16_t* path, Each each, bool& opened) {
  t_error err;
  t_fileTextRead file;
  // opened tells the caller whether the file could be read at all, since a failed open and a
  // failed line both return false.
  opened = file.Open(err, path, nullptr, ZV_CP_UTF8);
  if (!opened) return false;
  // Empty lines are counted too, so a message names the line as it stands in the file.
  int number = 0;
  for (const char16_t* line = file.GetNextLine(false); line != nullptr; line = file.GetNextLine(false)) {
    ++number;
    if (line[0] == 0) continue;
    if (!each(number, SplitTabs(line))) return false;
  }
  return true;
}

}  // namespace

bool t_sysModelText::Fail(const char16_t* path, int line, const std::string& what) {
  m_error = ZVToUtf8(path) + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
  return false;
}

// Splits at each apostrophe and looks every piece up, so "ni'hao" gives the ids of "ni" and "hao".
// One unknown piece fails the whole reading and leaves ids partly filled. ids is cleared first, so
// callers can reuse one vector across lines.
bool t_sysModelText::ParsePinyin(const std::u16string& text, std::vector<int16_t>& ids) const {
  ids.clear();
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(u'\'', start);
    // With no apostrophe left, substr with npos takes the rest of the text.
    const auto it = m_syllableIds.find(text.substr(start, end == std::u16string::npos ? end : end - start));
    if (it == m_syllableIds.end()) return false;
    ids.push_back(it->second);
    if (end == std::u16string::npos) return true;
    start = end + 1;
  }
}

bool t_sysModelText::ReadSyllables(const char16_t* path, std::vector<std::u16string>& syllables) {
  // Both are cleared, so reading a second list replaces the first rather than adding to it.
  syllables.clear();
  m_syllableIds.clear();
  bool opened = false;
  const bool ok = ForEachLine(
      path,
      [&](int line, const std::vector<std::u16string>& fields) {
        int64_t magic = 0;
        if (line == 1 && ParseInt(fields[0], magic)) return true;
        // The size check runs before the push, so ids 0 through kMaxPinyinId are accepted and one
        // more is refused.
        if (fields.size() != 1 || syllables.size() > static_cast<size_t>(kMaxPinyinId))
          return Fail(path, line, "not one syllable, or more than 441 syllables");
        // The id is the spelling's position in the list, and it is what ParsePinyin later returns.
        if (!m_syllableIds.emplace(fields[0], static_cast<int16_t>(syllables.size())).second)
          return Fail(path, line, "syllable listed twice");
        syllables.push_back(fields[0]);
        return true;
      },
      opened);
  if (!opened) return Fail(path, 0, "cannot be read");
  // When ok is false, a line has already set the message. An empty list sets its own message and
  // also returns false.
  return ok && (!syllables.empty() || Fail(path, 0, "no syllables"));
}

bool t_sysModelText::ReadGrams(const char16_t* path, t_sysModelPacker& packer) {
  bool opened = false;
  const bool ok = ForEachLine(
      path,
      [&](int line, const std::vector<std::u16string>& fields) {
        int64_t unigram = 0, backoff = 0;
        if (fields.size() != 3 || !ParseInt(fields[1], unigram) || !ParseInt(fields[2], backoff))
          return Fail(path, line, "expected word, unigram cost, back-off cost");
        // A back-off weight above 1 has a negative cost; the record holds
        // 0 (weight 1) as the nearest it can.
        backoff = std::max<int64_t>(backoff, 0);
        // Ranges are checked here first. When AddGram refuses on its own, the packer's message is
        // passed on instead of the generic one.
        if (unigram < 0 || unigram > 0x3FFF || backoff > 0xFFFF ||
            !packer.AddGram(static_cast<int>(unigram), static_cast<int>(backoff)))
          return Fail(path, line, packer.LastError().empty() ? "cost out of range" : packer.LastError());
        // Right after AddGram, GramCount is this gram's id: its position among the grams, counting
        // from 1.
        if (!m_gramIds.emplace(fields[0], packer.GramCount()).second) return Fail(path, line, "gram listed twice");
        // m_unigram and m_backoff grow in step with the packer, so index id - 1 finds a gram's
        // costs. The back-off stored is the clamped one.
        m_unigram.push_back(static_cast<int>(unigram));
        m_backoff.push_back(static_cast<int>(backoff));
        ++m_stats.grams;
        return true;
      },
      opened);
  return opened ? ok : Fail(path, 0, "cannot be read");
}

bool t_sysModelText::ReadWords(const char16_t* path, t_sysModelPacker& packer) {
  bool opened = false;
  std::vector<int16_t> ids;
  const bool ok = ForEachLine(
      path,
      [&](int line, const std::vector<std::u16string>& fields) {
        int64_t freq = 0, gram = 0;
        if (fields.size() != 4 || !ParseInt(fields[2], freq) || !ParseInt(fields[3], gram))
          return Fail(path, line, "expected word, pinyin, frequency code, gram id");
        if (!ParsePinyin(fields[1], ids)) return Fail(path, line, "unknown syllable");
        // Each character needs one syllable: "你好" needs two ids, and a surrogate pair counts as
        // one character.
        if (ids.size() != CharCount(fields[0])) return Fail(path, line, "syllable count differs from character count");
        // Gram 0 (none) and ids 1..GramCount pass, which is why grams must be read first. Negative
        // ids are left to AddWord to refuse.
        if (gram > packer.GramCount()) return Fail(path, line, "gram id beyond grams");
        // The clamp only makes the cast to int fit. Any code outside 0..2,047 still reaches
        // AddWord out of range and is refused there.
        const int index = packer.AddWord(fields[0], ids, static_cast<int>(std::clamp<int64_t>(freq, -1, 1 << 20)),
                                         static_cast<int>(gram));
        if (index < 0) return Fail(path, line, packer.LastError());
        // The same text and pinyin may be added more than once. Every index is kept so ReadNames
        // can give the record to each copy.
        m_wordIndexes[{fields[0], fields[1]}].push_back(index);
        ++m_stats.words;
        return true;
      },
      opened);
  return opened ? ok : Fail(path, 0, "cannot be read");
}

// A pair's stored cost is what the second word's cost changes by after the
// first: cost(second | first) - cost(second). Without a stored pair the
// model charges the first word's back-off (at most 350), so a pair is kept
// only when its level is cheaper than that.
bool t_sysModelText::ReadPairs(const char16_t* path, t_sysModelPacker& packer) {
  bool opened = false;
  const bool ok = ForEachLine(
      path,
      [&](int line, const std::vector<std::u16string>& fields) {
        int64_t cost = 0;
        if (fields.size() != 3 || !ParseInt(fields[2], cost))
          return Fail(path, line, "expected first word, second word, cost");
        const auto first = m_gramIds.find(fields[0]);
        const auto second = m_gramIds.find(fields[1]);
        if (first == m_gramIds.end() || second == m_gramIds.end()) return Fail(path, line, "word is not a gram");
        ++m_stats.pairsRead;
        // Gram ids start at 1, hence the - 1. Example: a pair cost of 500 for a second word of
        // unigram cost 800 stores -300.
        const int64_t change = cost - m_unigram[static_cast<size_t>(second->second - 1)];
        // The clamp only keeps the cast within int; PairValue then picks the nearest of its
        // levels.
        const int stored = static_cast<int>(std::clamp<int64_t>(change, -100000, 100000));
        // The fall-back is the first word's back-off, capped by kNeutralBigram.
        const int fallback = std::min(kNeutralBigram, m_backoff[static_cast<size_t>(first->second - 1)]);
        // A dropped pair is still counted in pairsRead but not in pairsKept, and it is not an
        // error.
        if (PairCost(t_sysModelPacker::PairValue(stored, false)) >= fallback) return true;
        if (!packer.AddPair(first->second, second->second, stored)) return Fail(path, line, packer.LastError());
        ++m_stats.pairsKept;
        return true;
      },
      opened);
  return opened ? ok : Fail(path, 0, "cannot be read");
}

bool t_sysModelText::ReadNames(const char16_t* path, t_sysModelPacker& packer) {
  bool opened = false;
  const bool ok = ForEachLine(
      path,
      [&](int line, const std::vector<std::u16string>& fields) {
        int64_t attribute = 0, value = 0;
        // Both ranges are checked before the narrowing casts below.
        if (fields.size() != 4 || !ParseInt(fields[2], attribute) || !ParseInt(fields[3], value) || attribute < 0 ||
            attribute > 255 || value < INT32_MIN || value > INT32_MAX)
          return Fail(path, line, "expected word, pinyin, attribute 0..255, 32-bit value");
        const auto it = m_wordIndexes.find({fields[0], fields[1]});
        // A name for a text and pinyin never read as a word is counted and passed over, not
        // treated as an error.
        if (it == m_wordIndexes.end()) {
          ++m_stats.namesUnmatched;
          return true;
        }
        // Every word with this text and pinyin gets the record, yet the line counts only once in
        // names.
        for (int index : it->second) {
          if (!packer.SetName(index, static_cast<uint8_t>(attribute), static_cast<int32_t>(value)))
            return Fail(path, line, packer.LastError());
        }
        ++m_stats.names;
        return true;
      },
      opened);
  return opened ? ok : Fail(path, 0, "cannot be read");
}

bool t_sysModelText::ReadPyTips(const char16_t* path, t_pyTipMaker& maker) {
  bool opened = false;
  std::vector<int16_t> ids;
  const bool ok = ForEachLine(
      path,
      [&](int line, const std::vector<std::u16string>& fields) {
        // The typed reading is parsed against the syllable list, so ReadSyllables must run first.
        if (fields.size() != 3) return Fail(path, line, "expected typed reading, word, shown text");
        if (!ParsePinyin(fields[0], ids)) return Fail(path, line, "unknown syllable");
        if (!maker.Add(ids, fields[1], fields[2])) return Fail(path, line, maker.LastError());
        return true;
      },
      opened);
  return opened ? ok : Fail(path, 0, "cannot be read");
}
