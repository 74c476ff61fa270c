/*
 * Collects rows of a pinyin-id reading, a word and a tip as lstrings, then writes them out as one
 * byte table. Add checks the lengths and encodes one row; Make sorts the rows, refuses a repeated
 * reading, and lays out the header, the fixed-size items and the tip block in that order. Rows
 * stay in m_rows after Make, and each failure leaves its reason in m_error.
 */
#include "dict/t_pyTipMaker.h"

#include <algorithm>
#include <cstring>

#include "base/lstring.h"
#include "base/n_byteCoding.h"

namespace {

// Encodes units as an lstring: a 16-bit prefix holding the byte count, then each unit as 16 bits,
// all through n_byteCoding::Set16. Three units give 8 bytes, with 6 in the prefix.
std::vector<unsigned char> Lstring(const char16_t* units, size_t count) {
  std::vector<unsigned char> out(2 + 2 * count);
  n_byteCoding::Set16(out.data(), static_cast<uint16_t>(2 * count));
  for (size_t i = 0; i < count; ++i) n_byteCoding::Set16(out.data() + 2 + 2 * i, static_cast<uint16_t>(units[i]));
  return out;
}

}  // namespace

bool t_pyTipMaker::Add(const std::vector<int16_t>& reading, const std::u16string& word, const std::u16string& tip) {
  if (reading.empty() || reading.size() > static_cast<size_t>(c_maxUnits)) {
    m_error = "a reading must have 1 to 7 syllables";
    return false;
  }
  if (word.empty() || word.size() > static_cast<size_t>(c_maxUnits)) {
    m_error = "a word must have 1 to 7 UTF-16 units";
    return false;
  }
  // 32767 units is the most whose byte count, 65534, still fits the 16-bit lstring prefix.
  if (tip.empty() || tip.size() > 0x7FFF) {
    m_error = "a tip must have 1 to 32767 UTF-16 units";
    return false;
  }
  std::u16string ids;
  // Each pinyin id becomes one 16-bit unit, so a 7-syllable reading fills its 16-byte item field
  // exactly (2 + 2×7).
  for (int16_t id : reading) ids.push_back(static_cast<char16_t>(id));
  m_rows.push_back(
      {Lstring(ids.data(), ids.size()), Lstring(word.data(), word.size()), Lstring(tip.data(), tip.size())});
  return true;
}

bool t_pyTipMaker::Make(int32_t contentVersion, std::vector<unsigned char>& bytes) {
  std::vector<const t_row*> order;
  for (const t_row& r : m_rows) order.push_back(&r);
  std::sort(order.begin(), order.end(), [](const t_row* a, const t_row* b) {
    const int byReading = n_lstring::Compare(a->reading.data(), b->reading.data());
    return byReading != 0 ? byReading < 0 : n_lstring::Compare(a->word.data(), b->word.data()) < 0;
  });
  // After the sort, equal readings sit next to each other, so comparing each pair of neighbours
  // finds every repeat.
  for (size_t i = 1; i < order.size(); ++i) {
    if (n_lstring::Compare(order[i - 1]->reading.data(), order[i]->reading.data()) == 0) {
      m_error = "a reading is given twice";
      return false;
    }
  }
  size_t tipBytes = 0;
  for (const t_row* r : order) tipBytes += r->tip.size();
  // Items start after the header, and the tip block starts where they end: three items end at 16 +
  // 3×36 = 124.
  const size_t itemEnd = c_headerBytes + c_itemBytes * order.size();
  // The bound keeps the file size and every tip offset below 2^31.
  if (itemEnd + tipBytes > 0x7FFFFFFF) {
    m_error = "the table is too large";
    return false;
  }
  bytes.assign(itemEnd + tipBytes, 0);
  n_byteCoding::Set32(bytes.data(), c_magic);
  n_byteCoding::SetS32(bytes.data() + 4, contentVersion);
  n_byteCoding::Set32(bytes.data() + 8, static_cast<uint32_t>(order.size()));
  n_byteCoding::Set32(bytes.data() + 12, static_cast<uint32_t>(tipBytes));
  size_t tipAt = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    unsigned char* item = bytes.data() + c_headerBytes + c_itemBytes * i;
    std::memcpy(item, order[i]->reading.data(), order[i]->reading.size());
    std::memcpy(item + 16, order[i]->word.data(), order[i]->word.size());
    n_byteCoding::Set32(item + 32, static_cast<uint32_t>(tipAt));
    // Tips go into the block in sorted item order, so each item's offset is the sum of the tip
    // sizes before it.
    std::memcpy(bytes.data() + itemEnd + tipAt, order[i]->tip.data(), order[i]->tip.size());
    tipAt += order[i]->tip.size();
  }
  return true;
}
