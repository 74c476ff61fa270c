/*
 * Keeps (code, phrase) pairs in one caller-owned block of little-endian numbers: a header of
 * counts and capacities, fixed-size records, a rank sorted by code, a rank sorted by phone-keypad
 * digits, a deleted list sorted by size and a UTF-16 area holding each record's code, phrase and
 * keypad strings side by side. Callers size it with CPhraseProcess_GetBlockSize, lay it out with
 * CPhraseProcess_BuildBlock and get a handle from CPhraseProcess_Initialize, which checks every
 * offset first. Store reads and writes through that handle; inserts and deletes keep both ranks
 * sorted by shifting entries, and reuse deleted records before the string area grows.
 */
#include "CPhraseProcess.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

using namespace CPhraseLayout;

namespace {

// Reads four bytes as an unsigned little-endian number whatever the host's byte order: bytes 01 00
// 00 00 give 1.
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Writes the low byte first, the inverse of Get32, so a block reads the same on any host.
void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Stored as the keypad offset of a record without keypad digits; CheckBlock tests that offset only
// when the keypad length is nonzero, so this value never has to lie inside the string area.
constexpr uint32_t c_noKeypad = 0xFFFFFFFFu;

// Picks one of the two sorted arrays of record numbers: code orders records by their code, keypad
// by their keypad digits.
enum class Rank { code, keypad };

// Typed access to a checked block through its handle.
class Store {
 public:
  // Holds only the handle; every read and write goes straight to the block, so Stores made at
  // different times over one handle see the same data.
  explicit Store(CPhraseHandle* h) : m_h(h) {}

  uint32_t header(size_t at) const { return Get32(m_h->block + at); }
  void setHeader(size_t at, uint32_t v) { Put32(m_h->block + at, v); }

  uint32_t recordCapacity() const { return header(c_recordCapacityAt); }
  // Records ever handed out, live or deleted, which is also the next new record number;
  // phraseCount counts only the live ones in the code rank.
  uint32_t recordsInUse() const { return header(c_recordsInUseAt); }
  uint32_t phraseCount() const { return header(c_phraseCountAt); }
  uint32_t stringCapacity() const { return header(c_stringCapacityAt); }
  // String counts and capacities are in 16-bit units, not bytes.
  uint32_t stringInUse() const { return header(c_stringInUseAt); }
  uint32_t deletedCapacity() const { return header(c_deletedCapacityAt); }
  uint32_t deletedCount() const { return header(c_deletedCountAt); }
  uint32_t keypadCapacity() const { return header(c_keypadCapacityAt); }
  uint32_t keypadCount() const { return header(c_keypadCountAt); }

  uint32_t field(uint32_t record, size_t at) const { return Get32(recordPtr(record) + at); }
  void setField(uint32_t record, size_t at, uint32_t v) { Put32(recordPtr(record) + at, v); }

  // Offsets are unit positions from the start of the string area; each unit is two bytes, low byte
  // first.
  char16_t unit(uint32_t offset) const {
    const unsigned char* p = m_h->block + m_h->stringAt + 2 * static_cast<size_t>(offset);
    return static_cast<char16_t>(p[0] | p[1] << 8);
  }
  void setUnit(uint32_t offset, char16_t c) {
    unsigned char* p = m_h->block + m_h->stringAt + 2 * static_cast<size_t>(offset);
    p[0] = static_cast<unsigned char>(c);
    p[1] = static_cast<unsigned char>(c >> 8);
  }

  // Both ranks share one set of accessors: the code rank's count is phraseCount and its capacity
  // recordCapacity, as every live record sits in it once.
  uint32_t rankCount(Rank r) const { return r == Rank::code ? phraseCount() : keypadCount(); }
  uint32_t rankCapacity(Rank r) const { return r == Rank::code ? recordCapacity() : keypadCapacity(); }
  void setRankCount(Rank r, uint32_t n) { setHeader(r == Rank::code ? c_phraseCountAt : c_keypadCountAt, n); }
  uint32_t rankEntry(Rank r, uint32_t pos) const { return Get32(rankPtr(r) + 4 * static_cast<size_t>(pos)); }
  void setRankEntry(Rank r, uint32_t pos, uint32_t v) { Put32(rankPtr(r) + 4 * static_cast<size_t>(pos), v); }

  uint32_t deleted(uint32_t pos) const { return Get32(m_h->block + m_h->deletedAt + 4 * static_cast<size_t>(pos)); }
  void setDeleted(uint32_t pos, uint32_t v) { Put32(m_h->block + m_h->deletedAt + 4 * static_cast<size_t>(pos), v); }

  // The key a rank sorts a record by: its code or its keypad code.
  uint32_t keyOffset(uint32_t record, Rank r) const {
    return field(record, r == Rank::code ? c_codeOffsetAt : c_keypadOffsetAt);
  }
  uint32_t keyLength(uint32_t record, Rank r) const {
    return field(record, r == Rank::code ? c_codeLengthAt : c_keypadLengthAt);
  }

  // Units a record occupies in one piece from its code offset, summed in 64 bits so three large
  // lengths cannot wrap; the deleted list is ordered by it.
  uint64_t totalSize(uint32_t record) const {
    return static_cast<uint64_t>(field(record, c_codeLengthAt)) + field(record, c_phraseLengthAt) +
           field(record, c_keypadLengthAt);
  }

 private:
  unsigned char* recordPtr(uint32_t record) const {
    return m_h->block + c_headerSize + c_recordSize * static_cast<size_t>(record);
  }
  unsigned char* rankPtr(Rank r) const { return m_h->block + (r == Rank::code ? m_h->codeRankAt : m_h->keypadRankAt); }

  CPhraseHandle* m_h;
};

// Code order: unit by unit as unsigned values over the shorter length, then
// the shorter first. Compares the record's key with `key`.
int CompareKey(const Store& s, uint32_t record, Rank r, const char16_t* key, uint32_t length) {
  const uint32_t offset = s.keyOffset(record, r);
  const uint32_t own = s.keyLength(record, r);
  const uint32_t common = std::min(own, length);
  for (uint32_t i = 0; i < common; ++i) {
    const auto a = static_cast<uint16_t>(s.unit(offset + i));
    const auto b = static_cast<uint16_t>(key[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // Example: a record key "ab" against "abc" agrees over the two common units, then the shorter
  // record key gives -1; "b" against "abc" gives 1 at the first unit.
  if (own == length) return 0;
  return own < length ? -1 : 1;
}

// Exact match only: the same length and the same units in order.
bool SamePhrase(const Store& s, uint32_t record, const char16_t* phrase, uint32_t length) {
  if (s.field(record, c_phraseLengthAt) != length) return false;
  const uint32_t offset = s.field(record, c_phraseOffsetAt);
  for (uint32_t i = 0; i < length; ++i)
    if (s.unit(offset + i) != phrase[i]) return false;
  return true;
}

// A rank position whose key equals `key`, or -1.
int64_t CPhraseProcess_BinarySearch(const Store& s, Rank r, const char16_t* key, uint32_t length) {
  int64_t low = 0;
  // An empty rank gives high -1, so the loop does not run and the result is -1.
  int64_t high = static_cast<int64_t>(s.rankCount(r)) - 1;
  while (low <= high) {
    const int64_t mid = low + (high - low) / 2;
    const int c = CompareKey(s, s.rankEntry(r, static_cast<uint32_t>(mid)), r, key, length);
    // When several entries share the key, any of them may be hit first; callers widen the hit to
    // the whole run.
    if (c == 0) return mid;
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}

// With a phrase: the rank position of that (key, phrase) entry, or -1.
// Without: the length of the run of entries with the key (-1 when none),
// its first `capacity` positions copied to `out`.
int64_t CPhraseProcess_GetPhraseIndexInRank(const Store& s, Rank r, const char16_t* key, uint32_t length,
                                            const char16_t* phrase, uint32_t phraseLength, uint32_t* out,
                                            int capacity) {
  const int64_t found = CPhraseProcess_BinarySearch(s, r, key, length);
  if (found < 0) return -1;
  // Walks out both ways from the hit so first..end covers every entry with the key; the rank is
  // sorted, so equal keys sit together.
  int64_t first = found;
  while (first > 0 && CompareKey(s, s.rankEntry(r, static_cast<uint32_t>(first - 1)), r, key, length) == 0) --first;
  int64_t end = found + 1;
  while (end < s.rankCount(r) && CompareKey(s, s.rankEntry(r, static_cast<uint32_t>(end)), r, key, length) == 0) ++end;
  if (phrase != nullptr) {
    for (int64_t i = first; i < end; ++i)
      if (SamePhrase(s, s.rankEntry(r, static_cast<uint32_t>(i)), phrase, phraseLength)) return i;
    return -1;
  }
  // Example: a run at positions 4 to 9 with capacity 3 copies 4, 5 and 6 and still returns 6, so
  // the caller can tell the copy was cut short.
  for (int64_t i = first; i < end && i - first < capacity; ++i) out[i - first] = static_cast<uint32_t>(i);
  return end - first;
}

// Inserts after every entry whose key orders before or equal to `key`.
void RankInsert(Store& s, Rank r, uint32_t record, const char16_t* key, uint32_t length) {
  // Shifts larger keys up one slot from the end, writing slot rankCount, so the caller must have
  // checked the rank is not full. Entries with an equal key stay ahead, so a new entry follows its
  // equals.
  uint32_t pos = s.rankCount(r);
  while (pos > 0 && CompareKey(s, s.rankEntry(r, pos - 1), r, key, length) > 0) {
    s.setRankEntry(r, pos, s.rankEntry(r, pos - 1));
    --pos;
  }
  s.setRankEntry(r, pos, record);
  s.setRankCount(r, s.rankCount(r) + 1);
}

// Closes the gap by moving later entries down; the record itself is untouched.
void RankRemove(Store& s, Rank r, uint32_t pos) {
  const uint32_t count = s.rankCount(r);
  for (uint32_t i = pos; i + 1 < count; ++i) s.setRankEntry(r, i, s.rankEntry(r, i + 1));
  s.setRankCount(r, count - 1);
}

// Adds a record to the deleted list, after every record of smaller or equal
// total size; refused when the list is full.
bool CPhraseProcess_MoveDeletedPhrase(Store& s, uint32_t record) {
  const uint32_t count = s.deletedCount();
  if (count >= s.deletedCapacity()) return false;
  const uint64_t size = s.totalSize(record);
  uint32_t pos = count;
  // Keeps the list ascending by size, so CPhraseProcess_GetFreeAddress meets the smallest record
  // that fits first; equal sizes keep their order of deletion.
  while (pos > 0 && s.totalSize(s.deleted(pos - 1)) > size) {
    s.setDeleted(pos, s.deleted(pos - 1));
    --pos;
  }
  s.setDeleted(pos, record);
  s.setHeader(c_deletedCountAt, count + 1);
  return true;
}

void DeleteAtRank(Store& s, uint32_t pos) {
  // The record's strings and fields stay in the block; only the ranks and the deleted list change,
  // which is what lets its space be reused.
  const uint32_t record = s.rankEntry(Rank::code, pos);
  RankRemove(s, Rank::code, pos);
  CPhraseProcess_MoveDeletedPhrase(s, record);
  // The scan stops at the first match since a record is ranked by keypad at most once; a record
  // without keypad digits is not found and nothing more is removed.
  for (uint32_t i = 0; i < s.keypadCount(); ++i)
    if (s.rankEntry(Rank::keypad, i) == record) {
      RankRemove(s, Rank::keypad, i);
      break;
    }
}

// The phone-keypad digits of a code of lower-case letters; false for a
// code holding any other character.
bool KeypadCode(const char16_t* code, int length, char16_t* out) {
  // Letter-to-digit table of a phone keypad: abc give 2, pqrs 7, wxyz 9, so "hello" becomes
  // "43556".
  static constexpr char c_digits[] = "22233344455566677778889999";
  for (int i = 0; i < length; ++i) {
    if (code[i] < u'a' || code[i] > u'z') return false;
    out[i] = static_cast<char16_t>(c_digits[code[i] - u'a']);
  }
  return true;
}

// Where a new record goes: its record number, the unit offset of its strings, and whether it
// extends the in-use counts (isNew) or reuses a deleted record.
struct FreePlace {
  uint32_t record;
  uint32_t offset;
  bool isNew;
};

// Room for `needed` units: a new record at the end of the string area, or
// the smallest deleted record that holds them (taken off the deleted list).
bool CPhraseProcess_GetFreeAddress(Store& s, uint64_t needed, FreePlace& place) {
  // Strict less-than: growing is refused when the new strings would end exactly at the capacity.
  const bool newFits = s.stringInUse() + needed < s.stringCapacity() && s.recordsInUse() < s.recordCapacity();
  if (s.deletedCount() == 0 && newFits) {
    place = {s.recordsInUse(), s.stringInUse(), true};
    return true;
  }
  for (uint32_t i = 0; i < s.deletedCount(); ++i) {
    const uint32_t record = s.deleted(i);
    const uint32_t offset = s.field(record, c_codeOffsetAt);
    // The record's space must also hold the new strings in one piece inside
    // the string area in use (as it always does in a sound store).
    if (s.totalSize(record) < needed || offset + needed > s.stringInUse()) continue;
    // The chosen record leaves the deleted list at once, later entries shifting down, so it cannot
    // be handed out twice.
    for (uint32_t j = i; j + 1 < s.deletedCount(); ++j) s.setDeleted(j, s.deleted(j + 1));
    s.setHeader(c_deletedCountAt, s.deletedCount() - 1);
    place = {record, offset, false};
    return true;
  }
  // Reached when no deleted record is large enough: growing is still allowed if there is room,
  // otherwise the insert reports no room.
  if (!newFits) return false;
  place = {s.recordsInUse(), s.stringInUse(), true};
  return true;
}

// The record of a (code, phrase) pair, or -1.
int64_t FindPair(const Store& s, const char16_t* code, int codeLength, const char16_t* phrase, int phraseLength) {
  // Passing a phrase makes the search return the rank position of the exact pair; the rank entry
  // there is the record number.
  const int64_t pos = CPhraseProcess_GetPhraseIndexInRank(s, Rank::code, code, static_cast<uint32_t>(codeLength),
                                                          phrase, static_cast<uint32_t>(phraseLength), nullptr, 0);
  if (pos < 0) return -1;
  return static_cast<int64_t>(s.rankEntry(Rank::code, static_cast<uint32_t>(pos)));
}

bool FillItem(const Store& s, uint32_t record, CPhraseItem& item) {
  const uint32_t codeLength = s.field(record, c_codeLengthAt);
  const uint32_t phraseLength = s.field(record, c_phraseLengthAt);
  const uint32_t keypadLength = s.field(record, c_keypadLengthAt);
  // Records longer than 16 code, 60 phrase or 16 keypad units are refused rather than copied;
  // CPhraseProcess_GetPhrase skips them and CPhraseProcess_GetPhraseItem reports false.
  if (codeLength > 16 || phraseLength > 60 || keypadLength > 16) return false;
  std::memset(&item, 0, sizeof item);
  const uint32_t flags = s.field(record, c_flagsAt);
  item.codeLength = static_cast<int32_t>(codeLength);
  item.phraseLength = static_cast<int32_t>(phraseLength);
  item.keypadLength = static_cast<int32_t>(keypadLength);
  item.position = static_cast<int32_t>(s.field(record, c_positionAt));
  item.keyboardType = static_cast<int32_t>(flags & c_keyboardTypeMask);
  // The user bit set means a user phrase and clear means a system one, the inverse of
  // InsertPhrase's isSystem argument.
  item.isSystem = (flags & c_userPhrase) == 0 ? 1 : 0;
  for (uint32_t i = 0; i < codeLength; ++i) item.code[i] = s.unit(s.field(record, c_codeOffsetAt) + i);
  for (uint32_t i = 0; i < phraseLength; ++i) item.phrase[i] = s.unit(s.field(record, c_phraseOffsetAt) + i);
  for (uint32_t i = 0; i < keypadLength; ++i) item.keypad[i] = s.unit(s.field(record, c_keypadOffsetAt) + i);
  // The record number lets CPhraseProcess_SynChroniseDisplayLocationInfo write an edited position
  // back.
  item.record = static_cast<int32_t>(record);
  return true;
}

// Tests offset + length <= limit without adding, so no sum can wrap: offset 10, length 5, limit 12
// fails as 5 > 2.
bool Inside(uint64_t offset, uint64_t length, uint64_t limit) { return offset <= limit && length <= limit - offset; }

// Checks the block and lays the handle over it.
bool CheckBlock(unsigned char* block, size_t length, CPhraseHandle& h) {
  // The 32-bit bound matches the handle's 32-bit length and section offsets.
  if (block == nullptr || length <= c_headerSize || length > std::numeric_limits<uint32_t>::max()) return false;
  if (Get32(block + c_magicAt) != c_magic) return false;
  const auto at = [&](size_t offset) -> uint64_t { return Get32(block + offset); };
  const uint64_t records = at(c_recordCapacityAt);
  // The code rank holds one slot per record, so its capacity must equal the record capacity; the
  // layout below counts it that way.
  if (at(c_codeRankCapacityAt) != records) return false;
  h.block = block;
  h.length = static_cast<uint32_t>(length);
  // Sections follow the header in this order: records, keypad rank, code rank, deleted list,
  // strings. Sums run in 64 bits so huge capacities in a damaged header cannot wrap past the
  // length test.
  uint64_t end = c_headerSize + c_recordSize * records;
  const uint64_t keypadRankAt = end;
  end += 4 * at(c_keypadCapacityAt);
  const uint64_t codeRankAt = end;
  end += 4 * records;
  const uint64_t deletedAt = end;
  end += 4 * at(c_deletedCapacityAt);
  const uint64_t stringAt = end;
  end += 2 * at(c_stringCapacityAt);
  if (end > length) return false;
  h.keypadRankAt = static_cast<uint32_t>(keypadRankAt);
  h.codeRankAt = static_cast<uint32_t>(codeRankAt);
  h.deletedAt = static_cast<uint32_t>(deletedAt);
  h.stringAt = static_cast<uint32_t>(stringAt);

  const Store s(&h);
  // Counts may not exceed their capacities; together with the layout test, this keeps every later
  // accessor inside its section.
  if (s.recordsInUse() > s.recordCapacity() || s.phraseCount() > s.recordsInUse() ||
      s.stringInUse() > s.stringCapacity() || s.deletedCount() > s.deletedCapacity() ||
      s.keypadCount() > s.keypadCapacity())
    return false;
  const uint64_t used = s.stringInUse();
  // Each record in use, deleted ones included, must keep its strings inside the units in use,
  // since a deleted record is later reused at its code offset.
  for (uint32_t r = 0; r < s.recordsInUse(); ++r) {
    if (!Inside(s.field(r, c_codeOffsetAt), s.field(r, c_codeLengthAt), used) ||
        !Inside(s.field(r, c_phraseOffsetAt), s.field(r, c_phraseLengthAt), used))
      return false;
    const uint32_t keypadLength = s.field(r, c_keypadLengthAt);
    if (keypadLength != 0 && !Inside(s.field(r, c_keypadOffsetAt), keypadLength, used)) return false;
  }
  // Every rank and deleted-list entry must name a record in use, so following one never reads past
  // the records in use.
  for (uint32_t i = 0; i < s.phraseCount(); ++i)
    if (s.rankEntry(Rank::code, i) >= s.recordsInUse()) return false;
  for (uint32_t i = 0; i < s.keypadCount(); ++i)
    if (s.rankEntry(Rank::keypad, i) >= s.recordsInUse()) return false;
  for (uint32_t i = 0; i < s.deletedCount(); ++i)
    if (s.deleted(i) >= s.recordsInUse()) return false;
  return true;
}

// Lookups and inserts by pair need a non-empty code and phrase.
bool ValidArgs(const CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase, int phraseLength) {
  return h != nullptr && code != nullptr && codeLength > 0 && phrase != nullptr && phraseLength > 0;
}

}  // namespace

int CPhraseProcess_GetVersion() { return 1; }

// Bytes for `records` records: 44 bytes of record and list slots each, plus string units for a
// code, a phrase and keypad digits as long as the code. Example: 100 records, phrases of 10 and
// codes of 8 give (32 + 20 + 44) × 100 = 9600 bytes plus the header. Negative input gives 0.
int64_t CPhraseProcess_GetBlockSize(int records, int longestPhrase, int longestCode) {
  if (records < 0 || longestPhrase < 0 || longestCode < 0) return 0;
  return (4 * static_cast<int64_t>(longestCode) + 2 * static_cast<int64_t>(longestPhrase) + 44) * records +
         static_cast<int64_t>(c_headerSize);
}

bool CPhraseProcess_BuildBlock(void* buffer, size_t length, int records, int longestPhrase, int longestCode) {
  const int64_t size = CPhraseProcess_GetBlockSize(records, longestPhrase, longestCode);
  if (buffer == nullptr || size <= 0 || length < static_cast<uint64_t>(size) ||
      length > std::numeric_limits<uint32_t>::max())
    return false;
  auto* b = static_cast<unsigned char*>(buffer);
  const auto n = static_cast<uint32_t>(records);
  // Whatever the 44-byte slots leave becomes string area in units: for the block of that example,
  // (9600 − 4400) / 2 = 2600 units, 26 per record. An odd leftover byte goes unused.
  const auto strings = static_cast<uint32_t>((length - c_headerSize - 44 * static_cast<uint64_t>(n)) / 2);
  std::memset(b, 0, c_headerSize);
  Put32(b + c_magicAt, c_magic);
  Put32(b + c_versionAt, c_version);
  // Only the header is written: every count starts at zero, so records and lists need no clearing;
  // records, both ranks and the deleted list get the same capacity.
  Put32(b + c_blockSizeAt, static_cast<uint32_t>(c_headerSize + 44 * static_cast<uint64_t>(n) + 2ull * strings));
  Put32(b + c_recordCapacityAt, n);
  Put32(b + c_codeRankCapacityAt, n);
  Put32(b + c_stringCapacityAt, strings);
  Put32(b + c_deletedCapacityAt, n);
  Put32(b + c_keypadCapacityAt, n);
  return true;
}

int CPhraseProcess_GetInstanceSize() { return static_cast<int>(sizeof(CPhraseHandle)); }

// `memory` must hold CPhraseProcess_GetInstanceSize() bytes. The handle is built there from a
// checked local one, so nothing is written to it when the block fails; it points into `buffer`,
// which must outlive it.
CPhraseHandle* CPhraseProcess_Initialize(void* memory, void* buffer, size_t length) {
  if (memory == nullptr) return nullptr;
  CPhraseHandle h{};
  if (!CheckBlock(static_cast<unsigned char*>(buffer), length, h)) return nullptr;
  return new (memory) CPhraseHandle(h);
}

int CPhraseProcess_Update(void* source, size_t sourceLength, void* target, size_t targetLength) {
  CPhraseHandle from{};
  CPhraseHandle to{};
  if (!CheckBlock(static_cast<unsigned char*>(source), sourceLength, from) ||
      !CheckBlock(static_cast<unsigned char*>(target), targetLength, to))
    return c_phraseInvalid;
  const Store s(&from);
  std::u16string code, phrase;
  // Copies the source's live phrases in code order; deleted records sit in no rank and are not
  // copied.
  for (uint32_t i = 0; i < s.phraseCount(); ++i) {
    const uint32_t r = s.rankEntry(Rank::code, i);
    code.resize(s.field(r, c_codeLengthAt));
    phrase.resize(s.field(r, c_phraseLengthAt));
    for (size_t k = 0; k < code.size(); ++k) code[k] = s.unit(s.field(r, c_codeOffsetAt) + static_cast<uint32_t>(k));
    for (size_t k = 0; k < phrase.size(); ++k)
      phrase[k] = s.unit(s.field(r, c_phraseOffsetAt) + static_cast<uint32_t>(k));
    const Store t(&to);
    // A pair already in the target is left alone, keeping the target's position, which
    // InsertPhrase would otherwise overwrite.
    if (!code.empty() && !phrase.empty() &&
        FindPair(t, code.data(), static_cast<int>(code.size()), phrase.data(), static_cast<int>(phrase.size())) >= 0)
      continue;
    // isSystem false sets the user bit on each copied phrase, whatever the source flags say.
    const int result = CPhraseProcess_InsertPhrase(
        &to, code.data(), static_cast<int>(code.size()), phrase.data(), static_cast<int>(phrase.size()),
        static_cast<int>(s.field(r, c_positionAt)), false, s.field(r, c_flagsAt));
    // Stops at the first insert that is not done, such as no room, and returns its code; pairs
    // copied so far stay. A source record with an empty code or phrase ends the copy with
    // c_phraseInvalid.
    if (result != c_phraseDone) return result;
  }
  return c_phraseDone;
}

// Holds no state of its own to release; handle and block belong to the caller.
int CPhraseProcess_Terminate() { return 1; }

int CPhraseProcess_InsertPhrase(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                int phraseLength, int position, bool isSystem, uint32_t flags) {
  if (!ValidArgs(h, code, codeLength, phrase, phraseLength)) return c_phraseInvalid;
  Store s(h);
  // A pair is never stored twice: a repeat only changes its position, and -1 leaves even that.
  const int64_t existing = FindPair(s, code, codeLength, phrase, phraseLength);
  if (existing >= 0) {
    if (position != -1) s.setField(static_cast<uint32_t>(existing), c_positionAt, static_cast<uint32_t>(position));
    return c_phrasePresent;
  }
  // The code rank has one slot per record, so a full rank means no room even when deleted records
  // could be reused.
  if (s.phraseCount() >= s.recordCapacity()) return c_phraseNoRoom;
  // Keypad-type phrases reserve room for digits as long as the code: code "ni" with a one-unit
  // phrase needs 2 + 1 + 2 = 5 units.
  const bool keypadType = (flags & 0x3FFFFFFFu) == c_keypadType;
  const uint64_t needed = static_cast<uint64_t>(codeLength) + static_cast<uint64_t>(phraseLength) +
                          (keypadType ? static_cast<uint64_t>(codeLength) : 0);
  FreePlace place{};
  if (!CPhraseProcess_GetFreeAddress(s, needed, place)) return c_phraseNoRoom;

  // Ranking before the fields are written works because RankInsert compares other records' keys
  // with the `code` argument and never reads the new record.
  RankInsert(s, Rank::code, place.record, code, static_cast<uint32_t>(codeLength));
  const auto cl = static_cast<uint32_t>(codeLength);
  const auto pl = static_cast<uint32_t>(phraseLength);
  // Code, phrase and keypad digits lie side by side from place.offset, the piece that totalSize
  // measures when this record is later deleted and reused.
  for (uint32_t i = 0; i < cl; ++i) s.setUnit(place.offset + i, code[i]);
  for (uint32_t i = 0; i < pl; ++i) s.setUnit(place.offset + cl + i, phrase[i]);
  s.setField(place.record, c_codeOffsetAt, place.offset);
  s.setField(place.record, c_codeLengthAt, cl);
  s.setField(place.record, c_phraseOffsetAt, place.offset + cl);
  s.setField(place.record, c_phraseLengthAt, pl);
  s.setField(place.record, c_keypadOffsetAt, c_noKeypad);
  s.setField(place.record, c_keypadLengthAt, 0);
  s.setField(place.record, c_positionAt, static_cast<uint32_t>(position));
  s.setField(place.record, c_flagsAt, isSystem ? flags & ~c_userPhrase : flags | c_userPhrase);
  // Only a new record advances the units in use; a reused one fits inside its old space.
  if (place.isNew) s.setHeader(c_stringInUseAt, s.stringInUse() + cl + pl);

  // A code with a character outside a to z, or longer than 16, leaves keypad length 0 and the
  // reserved units unused.
  if (keypadType && codeLength <= 16) {
    char16_t digits[16];
    if (KeypadCode(code, codeLength, digits)) {
      const uint32_t at = place.offset + cl + pl;
      for (uint32_t i = 0; i < cl; ++i) s.setUnit(at + i, digits[i]);
      s.setField(place.record, c_keypadOffsetAt, at);
      s.setField(place.record, c_keypadLengthAt, cl);
      // When the keypad rank is full the digits are still stored, but the record can be found by
      // code only.
      if (s.keypadCount() < s.keypadCapacity()) RankInsert(s, Rank::keypad, place.record, digits, cl);
      if (place.isNew) s.setHeader(c_stringInUseAt, s.stringInUse() + cl);
    }
  }
  // A new record takes number recordsInUse from CPhraseProcess_GetFreeAddress, so the count moves
  // past it here.
  if (place.isNew) s.setHeader(c_recordsInUseAt, s.recordsInUse() + 1);
  return c_phraseDone;
}

int CPhraseProcess_GetPhrase(CPhraseHandle* h, const char16_t* input, int length, CPhraseItem* items, int capacity) {
  if (h == nullptr || input == nullptr || length <= 0) return 0;
  // The first unit picks the rank: a lower-case letter searches codes, a digit 2 to 9 keypad
  // digits. The whole input must equal a key; prefixes do not match.
  Rank rank;
  if (input[0] >= u'a' && input[0] <= u'z')
    rank = Rank::code;
  else if (input[0] >= u'2' && input[0] <= u'9')
    rank = Rank::keypad;
  else
    return 0;
  const Store s(h);
  uint32_t positions[c_maxRun];
  const int64_t run = CPhraseProcess_GetPhraseIndexInRank(s, rank, input, static_cast<uint32_t>(length), nullptr, 0,
                                                          positions, c_maxRun);
  if (run <= 0) return 0;
  // At most c_maxRun entries are read even when the run is longer.
  const int found = static_cast<int>(std::min<int64_t>(run, c_maxRun));
  CPhraseItem all[c_maxRun];
  int filled = 0;
  for (int i = 0; i < found; ++i)
    if (FillItem(s, s.rankEntry(rank, positions[i]), all[filled])) ++filled;
  // Stable, so entries with the same position keep their rank order, which among equal keys is
  // insertion order.
  std::stable_sort(all, all + filled,
                   [](const CPhraseItem& a, const CPhraseItem& b) { return a.position < b.position; });
  if (items != nullptr)
    for (int i = 0; i < std::min(filled, capacity); ++i) items[i] = all[i];
  // Returns the entries found, capped at c_maxRun, not the number written: refused records or a
  // small `capacity` can make it larger. Null `items` just counts.
  return found;
}

bool CPhraseProcess_SynChroniseDisplayLocationInfo(CPhraseHandle* h, const CPhraseItem* items, int count) {
  if (h == nullptr || items == nullptr || count < 0) return false;
  Store s(h);
  for (int i = 0; i < count; ++i) {
    // Items are written in order, so one bad record number stops the loop with the earlier
    // positions already stored.
    if (items[i].record < 0 || static_cast<uint32_t>(items[i].record) >= s.recordsInUse()) return false;
    s.setField(static_cast<uint32_t>(items[i].record), c_positionAt, static_cast<uint32_t>(items[i].position));
  }
  return true;
}

bool CPhraseProcess_SetAsSystemPhrase(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                      int phraseLength) {
  if (!ValidArgs(h, code, codeLength, phrase, phraseLength)) return false;
  Store s(h);
  const int64_t r = FindPair(s, code, codeLength, phrase, phraseLength);
  if (r < 0) return false;
  // Clears only the user bit; code, phrase and ranks are unchanged.
  s.setField(static_cast<uint32_t>(r), c_flagsAt, s.field(static_cast<uint32_t>(r), c_flagsAt) & ~c_userPhrase);
  return true;
}

bool CPhraseProcess_SetDisplayLocation(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                       int phraseLength, int position) {
  // Positions set here run 1 to 9; InsertPhrase stores any value it is given.
  if (!ValidArgs(h, code, codeLength, phrase, phraseLength) || position < 1 || position > 9) return false;
  Store s(h);
  const int64_t r = FindPair(s, code, codeLength, phrase, phraseLength);
  if (r < 0) return false;
  s.setField(static_cast<uint32_t>(r), c_positionAt, static_cast<uint32_t>(position));
  return true;
}

bool CPhraseProcess_SetKeyboardType(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                    int phraseLength, uint32_t type) {
  if (!ValidArgs(h, code, codeLength, phrase, phraseLength)) return false;
  Store s(h);
  const int64_t r = FindPair(s, code, codeLength, phrase, phraseLength);
  if (r < 0) return false;
  const uint32_t flags = s.field(static_cast<uint32_t>(r), c_flagsAt);
  // Replaces only the bits under c_keyboardTypeMask, keeping the user bit and all others.
  s.setField(static_cast<uint32_t>(r), c_flagsAt, (flags & ~c_keyboardTypeMask) | (type & c_keyboardTypeMask));
  return true;
}

bool CPhraseProcess_DeletePhrase(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                 int phraseLength) {
  if (h == nullptr || code == nullptr || codeLength <= 0) return false;
  Store s(h);
  if (s.phraseCount() == 0) return false;
  const auto cl = static_cast<uint32_t>(codeLength);
  if (phrase != nullptr) {
    // A negative phrase length is taken as 0.
    const int64_t pos = CPhraseProcess_GetPhraseIndexInRank(
        s, Rank::code, code, cl, phrase, static_cast<uint32_t>(std::max(phraseLength, 0)), nullptr, 0);
    if (pos < 0) return false;
    DeleteAtRank(s, static_cast<uint32_t>(pos));
    return true;
  }
  uint32_t positions[c_maxRun];
  // Repeats because a run longer than c_maxRun is removed c_maxRun entries at a time; true is
  // returned even when the code had no entries.
  for (;;) {
    const int64_t run = CPhraseProcess_GetPhraseIndexInRank(s, Rank::code, code, cl, nullptr, 0, positions, c_maxRun);
    if (run <= 0) break;
    // From the last so the earlier positions stay where they are.
    for (int64_t i = std::min<int64_t>(run, c_maxRun) - 1; i >= 0; --i) DeleteAtRank(s, positions[i]);
  }
  return true;
}

bool CPhraseProcess_DeleteAllPhrase(CPhraseHandle* h) {
  if (h == nullptr) return false;
  Store s(h);
  // Capacities stay, so the emptied block takes new phrases from the start of the string area; old
  // record contents are not cleared.
  for (size_t at : {c_phraseCountAt, c_recordsInUseAt, c_stringInUseAt, c_deletedCountAt, c_keypadCountAt})
    s.setHeader(at, 0);
  return true;
}

int CPhraseProcess_GetPhraseTotal(CPhraseHandle* h) {
  // Counts live phrases only; deleted records are not in the code rank.
  return h == nullptr ? 0 : static_cast<int>(Store(h).phraseCount());
}

bool CPhraseProcess_GetPhraseItem(CPhraseHandle* h, int index, CPhraseItem* item) {
  if (h == nullptr || item == nullptr || index < 0) return false;
  const Store s(h);
  if (static_cast<uint32_t>(index) >= s.phraseCount()) return false;
  // `index` is a position in code order, so 0 is the phrase with the smallest code.
  return FillItem(s, s.rankEntry(Rank::code, static_cast<uint32_t>(index)), *item);
}

void CPhraseKernel_GetManagerInterfacePtr(CPhraseKernelInterface* t) {
  // The sixteen entry points are given in the order of the table's members, which the aggregate
  // fills by position.
  if (t == nullptr) return;
  *t = {CPhraseProcess_GetVersion,        CPhraseProcess_GetBlockSize,
        CPhraseProcess_BuildBlock,        CPhraseProcess_GetInstanceSize,
        CPhraseProcess_Initialize,        CPhraseProcess_Update,
        CPhraseProcess_Terminate,         CPhraseProcess_InsertPhrase,
        CPhraseProcess_GetPhrase,         CPhraseProcess_SynChroniseDisplayLocationInfo,
        CPhraseProcess_SetAsSystemPhrase, CPhraseProcess_SetDisplayLocation,
        CPhraseProcess_DeletePhrase,      CPhraseProcess_DeleteAllPhrase,
        CPhraseProcess_GetPhraseTotal,    CPhraseProcess_GetPhraseItem};
}
