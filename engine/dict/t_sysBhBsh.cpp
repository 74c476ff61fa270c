/*
 * Reads a mapped stroke-and-component table and answers character queries from it. Attach or
 * AttachMemory checks each section once, then keeps only pointers into the image. ConvertBh turns
 * typed stroke keys into candidate entries by searching the sorted stroke groups. The component
 * filter goes through SetBhBshFilter into m_keys, m_keyCodes and m_filterBh. Match_Wildcard then
 * tests words against it with a recursive matcher over split records. m_workBh is a scratch buffer
 * that both ConvertBh and HzPrefixBh_Wildcard overwrite.
 */
#include "dict/t_sysBhBsh.h"

#include <cstring>
#include <new>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"
#include "base/n_dictAlgorithm.h"
#include "base/t_singleton.h"
#include "dict/t_candEntry.h"
#include "dict/t_hanziSetFilter.h"
#include "dict/t_hzCommonFunc.h"
#include "dict/t_pyToneString.h"
#include "dict/t_sysCopusPy.h"

namespace {

constexpr const char16_t* c_bhBshMapName = n_crossProcessNames::c_strokeMap;
constexpr char16_t c_noSplitMark = u'*';
constexpr char16_t c_hiddenChar = u'@';

// Little-endian reads of unaligned fields.
char16_t Unit(const uint8_t* units, int32_t i) { return static_cast<char16_t>(n_byteCoding::Get16(units + 2 * i)); }

// The number of units of a split record, or 0 when the record is to be
// treated as absent.
int32_t PartsCount(const uint8_t* record) {
  // The count byte is read as signed, so any value above 127 is negative and, like 0 or anything
  // over c_maxParts, gives 0.
  const auto k = static_cast<int8_t>(record[0]);
  return k >= 1 && k <= t_bhBshBinHeader::c_maxParts ? k : 0;
}

// The group at offset lies inside the block: its codes are strokes, it lists
// at least one character. Sets the group's size.
bool GroupValid(const uint8_t* block, int64_t bytes, int64_t offset, int64_t& size) {
  // A group needs at least its 2-byte length and one stroke byte before anything else can be read.
  if (offset < 0 || offset + 3 > bytes) return false;
  const int n = n_lstring::GetLen(block + offset);
  if (n < 1 || n > t_bhBshBinHeader::c_maxStrokes || offset + 2 + n + 1 > bytes) return false;
  for (int i = 0; i < n; ++i)
    if (!t_bhBshCommon::IsBhCode(block[offset + 2 + i])) return false;
  const int m = block[offset + 2 + n];
  // Layout: stroke lstring (2 + n bytes), one byte with the character count m, then m 16-bit
  // characters. Three strokes and two characters make 2 + 3 + 1 + 4 = 10 bytes.
  size = 2 + n + 1 + 2 * static_cast<int64_t>(m);
  return m >= 1 && offset + size <= bytes;
}

}  // namespace

bool FindHzIndex(char16_t ch, const t_hzBhItem* items, int32_t count, int32_t& index) {
  struct t_byHz {
    int Compare(char16_t key, const t_hzBhItem& item) const { return t_hzCommonFunc::compareHz(key, item.hz); }
  };
  // The search runs over the whole range 0..count-1, using the same compareHz order that
  // AttachMemory requires of the items.
  return n_dictAlgorithm::BinFindPos(items, 0, count - 1, ch, t_byHz(), index);
}

t_sysBhBsh::~t_sysBhBsh() = default;

t_sysBhBsh& t_sysBhBsh::Instance() {
  return t_singleton<t_sysBhBsh, e_singletonLife::untilDestroy>::Get([] { return new t_sysBhBsh(); });
}

void t_sysBhBsh::Reset() {
  m_header = nullptr;
  m_items = nullptr;
  m_offsets = nullptr;
  m_groups = nullptr;
  m_readingIds = nullptr;
  m_readingTones = nullptr;
  m_parts = nullptr;
  m_splitCount = 0;
}

void t_sysBhBsh::Detach() {
  Reset();
  m_map.Destroy();
}

bool t_sysBhBsh::Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path) {
  Detach();
  if (!m_map.OpenFile(err, lock, path, c_bhBshMapName)) return false;
  // Hints the mapping before AttachMemory touches every section once for its checks.
  m_map.AdviseSparseUse();
  if (AttachMemory(err, m_map.GetBasePtr(), m_map.GetLength(), path)) {
    // Checked whole once; stroke and component queries read a few pages.
    m_map.ReleaseResidentPages();
    return true;
  }
  m_map.Destroy();
  return false;
}

bool t_sysBhBsh::AttachMemory(t_error& err, const void* data, uint64_t length, const char16_t* name) {
  Reset();
  const auto* base = static_cast<const uint8_t*>(data);
  if (base == nullptr || length < sizeof(t_bhBshBinHeader)) return err(u"笔画部首数据文件（%s）\n长度不足", name);
  const auto* h = reinterpret_cast<const t_bhBshBinHeader*>(base);
  // The header's totalLen must match the length calcLen derives from the section sizes, so the
  // section pointers below cannot go past totalLen.
  if (h->hzCount <= 0 || h->bhCount <= 0 || h->bhBytes < 0 || h->partsBytes < 0 || h->multiPyCount < 0 ||
      h->totalLen != t_bhBshBinHeader::calcLen(h->hzCount, h->bhCount, h->bhBytes, h->multiPyCount, h->partsBytes))
    return err(u"笔画部首数据文件（%s）\n头部数据错误（%d:%d:%d:%d:%d）", name, h->version, h->hzCount, h->bhCount,
               h->bhBytes, h->totalLen);
  if (length < static_cast<uint64_t>(h->totalLen)) return err(u"笔画部首数据文件（%s）\n长度不足", name);

  const auto* items = reinterpret_cast<const t_hzBhItem*>(base + sizeof(t_bhBshBinHeader));
  // Sections follow each other: the header, 16 bytes per item, 4 bytes per group offset, the group
  // block, 2 bytes per multi-reading id, 1 tone byte per multi-reading, then the split records.
  const uint8_t* offsets = base + sizeof(t_bhBshBinHeader) + 16 * static_cast<int64_t>(h->hzCount);
  const uint8_t* groups = offsets + 4 * static_cast<int64_t>(h->bhCount);
  const uint8_t* readingIds = groups + h->bhBytes;
  const uint8_t* readingTones = readingIds + 2 * static_cast<int64_t>(h->multiPyCount);
  const uint8_t* parts = readingTones + h->multiPyCount;

  // Groups: each inside the block, in strictly ascending stroke order.
  const uint8_t* previous = nullptr;
  for (int32_t i = 0; i < h->bhCount; ++i) {
    int64_t size = 0;
    const int32_t offset = n_byteCoding::GetS32(offsets + 4 * i);
    if (!GroupValid(groups, h->bhBytes, offset, size)) return err(u"笔画部首数据文件（%s）\n笔画数据错误", name);
    // Strictly ascending groups are what lets ConvertBh binary-search them, and they make every
    // stroke sequence unique.
    if (previous != nullptr && t_bhBshCommon::CompareBh(previous, groups + offset) >= 0)
      return err(u"笔画部首数据文件（%s）\n笔画数据错误", name);
    previous = groups + offset;
  }
  // Items: ascending, references inside their sections.
  for (int32_t i = 0; i < h->hzCount; ++i) {
    const t_hzBhItem& item = items[i];
    int64_t size = 0;
    bool ok = i == 0 || t_hzCommonFunc::compareHz(items[i - 1].hz, item.hz) < 0;
    // An offset of -1 marks a character with no strokes, and -1 as partsOffset marks one with no
    // split record.
    ok = ok && (item.strokeOffset == -1 || GroupValid(groups, h->bhBytes, item.strokeOffset, size));
    if (ok && item.partsOffset != -1) {
      ok = item.partsOffset >= 0 && item.partsOffset < h->partsBytes;
      // The whole record must fit the block: one count byte plus two bytes per unit.
      ok = ok && item.partsOffset + 1 + 2 * static_cast<int64_t>(PartsCount(parts + item.partsOffset)) <= h->partsBytes;
    }
    if (ok && item.readingKind >= t_hzBhItem::c_multiReading)
      ok = item.reading >= 0 && item.reading + (item.readingKind - 7) <= h->multiPyCount;
    if (!ok) return err(u"笔画部首数据文件（%s）\n数据错误（%d）", name, i);
  }

  m_header = h;
  m_items = items;
  m_offsets = offsets;
  m_groups = groups;
  m_readingIds = readingIds;
  m_readingTones = readingTones;
  // With an empty parts section, m_parts stays null, so GetPartsForZi answers false for every
  // character.
  m_parts = h->partsBytes > 0 ? parts : nullptr;
  m_splitCount = h->splitCount;
  return true;
}

int32_t t_sysBhBsh::IdBhAt(int32_t i) const { return n_byteCoding::GetS32(m_offsets + 4 * i); }

const uint8_t* t_sysBhBsh::LstrMemBhsByHzPos(int32_t itemIndex) const {
  const int32_t offset = m_items[itemIndex].strokeOffset;
  return offset < 0 ? nullptr : LPtrBh(offset);
}

const t_hzBhItem* t_sysBhBsh::FindItem(char16_t ch) const {
  int32_t index = 0;
  return m_header != nullptr && FindHzIndex(ch, m_items, m_header->hzCount, index) ? &m_items[index] : nullptr;
}

int t_sysBhBsh::HzToLstrBh(char16_t ch, uint8_t* out) const {
  const t_hzBhItem* item = FindItem(ch);
  if (item == nullptr || item->strokeOffset < 0) return 0;
  const uint8_t* strokes = LPtrBh(item->strokeOffset);
  const int n = n_lstring::GetLen(strokes);
  // Copies the 2-byte length prefix along with the n stroke bytes.
  std::memcpy(out, strokes, static_cast<size_t>(n) + 2);
  return n;
}

int t_sysBhBsh::GetHzPyWithTone(char16_t ch, t_str& out) const {
  const t_hzBhItem* item = FindItem(ch);
  if (item == nullptr || item->readingKind == t_hzBhItem::c_noReading) return 0;
  if (t_sysCopusPy::Instance().Count() == 0) return -1;
  const bool multi = item->readingKind >= t_hzBhItem::c_multiReading;
  // A single-reading item keeps the pinyin id in reading and the tone in readingKind; a
  // multi-reading item keeps an index and a count.
  const int count = multi ? item->readingKind - 7 : 1;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const int16_t id = multi ? n_byteCoding::GetS16(m_readingIds + 2 * (item->reading + i)) : item->reading;
    const uint8_t tone = multi ? m_readingTones[item->reading + i] : item->readingKind;
    char16_t text[t_pyBinRecord::c_units + 1] = {};
    // Readings whose id has no text are skipped, so the count returned can be smaller than the
    // stored count.
    if (!t_pyToneString::pyToneToString(id, tone, text)) continue;
    if (written > 0) out.Cat(u',');
    out.Cat(text);
    ++written;
  }
  return written;
}

int t_sysBhBsh::ConvertBh(t_heap& heap, const char16_t* comp, t_candEntry** out, int start, int max) {
  // Any key after the converted strokes makes the composition longer than m_workBh, and it is
  // refused.
  if (t_bhBshCommon::SzCompToLstrBh_Wildcard(comp, m_workBh) == 0) return 0;
  // Every key must have been converted: a longer composition is no stroke input.
  if (comp[n_lstring::GetLen(m_workBh)] != 0) return 0;
  return ConvertBh(heap, out, start, max);
}

int t_sysBhBsh::ConvertBh(t_heap& heap, t_candEntry** out, int start, int max) const {
  if (BhCount() == 0 || max <= 0) return 0;
  // The entries live in the caller's heap; they are built in place, and only the first filled of
  // them are handed out.
  void* block = heap.Calloc(sizeof(t_candEntry) * static_cast<unsigned long>(max));
  if (block == nullptr) return 0;
  auto* entries = static_cast<t_candEntry*>(block);
  for (int i = 0; i < max; ++i) new (&entries[i]) t_candEntry;

  // The first group equal to the typed strokes or beginning with them.
  int32_t lo = 0;
  int32_t hi = BhCount() - 1;
  int32_t first = -1;
  // Halves the group range until at most nine groups remain, then scans them. CompareBh gives 0
  // for an equal group, 1 for a group that extends the typed strokes, and a negative value for
  // groups before them. An equal group can end the search early, because extensions sort after it.
  while (hi > lo + 8) {
    const int32_t mid = (lo + hi) / 2;
    const int order = t_bhBshCommon::CompareBh(LPtrBhAt(mid), m_workBh);
    if (order == 0) {
      first = mid;
      break;
    }
    if (order < 0)
      lo = mid;
    else
      hi = mid;
  }
  for (int32_t i = lo; first < 0 && i <= hi; ++i) {
    const int order = t_bhBshCommon::CompareBh(LPtrBhAt(i), m_workBh);
    // A 2 means the scan has passed every group that could match, so nothing is returned.
    if (order == 2) return 0;
    if (order == 0 || order == 1) first = i;
  }
  if (first < 0) return 0;

  int counted = 0;
  int filled = 0;
  for (int32_t g = first; g < BhCount(); ++g) {
    const uint8_t* group = LPtrBhAt(g);
    // After the first group, only groups that extend the typed strokes follow on; the first group
    // that does not ends the walk.
    if (g != first && t_bhBshCommon::CompareBh(group, m_workBh) != 1) break;
    const int n = n_lstring::GetLen(group);
    const int m = group[2 + n];
    const uint8_t* chars = group + 2 + n + 1;
    for (int c = 0; c < m; ++c) {
      const char16_t ch = Unit(chars, c);
      if (ch == c_hiddenChar) continue;
      unsigned char* word = heap.DupStrToLstr(&ch, 1);
      if (word == nullptr) break;
      if (m_ziFilter != nullptr && !m_ziFilter->CanPassLstr(word)) continue;
      // start counts only characters that passed the filter, so paging skips the same characters
      // the list would show.
      if (counted++ < start) continue;
      if (filled == max) {
        // Setting g to BhCount ends the outer loop as well once max entries are full.
        g = BhCount();
        break;
      }
      t_candEntry& entry = entries[filled++];
      entry.SetNoFreq();
      entry.SetCandShow(word, word);
      t_str readings;
      // With readings, the shown text becomes the character followed by its readings in
      // parentheses, such as "(hǎo,hào)"; the match text stays the bare character.
      if (GetHzPyWithTone(ch, readings) > 0) {
        t_str show;
        show.Cat(ch);
        show.Cat(u'(');
        show += readings;
        show.Cat(u')');
        unsigned char* text = heap.DupStrToLstr(show.sz(), static_cast<int>(show.GetLength()));
        if (text != nullptr) entry.m_lstrShow = text;
      }
    }
  }
  for (int i = 0; i < filled; ++i) {
    entries[i].SetNoFreq();
    out[i] = &entries[i];
  }
  return filled;
}

int t_sysBhBsh::SetSplitCodes(const char16_t* keys) {
  m_keyLen = 0;
  const int n = keys != nullptr ? static_cast<int>(crt_wcslen(keys)) : 0;
  // An empty key string or one longer than c_maxKeys leaves m_keyLen at 0, which switches the
  // component filter off.
  if (n == 0 || n > c_maxKeys) return 0;
  // Every key gets its stroke code, so a long key matches strokes to its end.
  for (int i = 0; i < n; ++i) {
    // Only the low byte of a key is kept; it is compared with '?' and with the code letters of
    // components.
    m_keys[i] = static_cast<char>(keys[i] & 0xFF);
    m_keyCodes[i] = t_bhBshCommon::KeyToBhCode(keys[i]);
  }
  m_keys[n] = 0;
  m_keyLen = n;
  return n;
}

void t_sysBhBsh::SetBhBshFilter(const char16_t* keys) {
  if (keys == nullptr || keys[0] == 0) {
    ClearBhBshFilter();
    return;
  }
  SetSplitCodes(keys);
  // Strokes filter only when every key is a stroke key or the wildcard; the
  // first 38 of them make the filter.
  n_lstring::SetLen(m_filterBh, 0);
  // Any key that has no stroke code leaves m_filterBh empty, so only the component filter stays
  // active.
  for (const char16_t* p = keys; *p != 0; ++p)
    if (t_bhBshCommon::KeyToBhCode(*p) == t_bhBshCommon::c_unknown) return;
  t_bhBshCommon::SzCompToLstrBh_Wildcard(keys, m_filterBh);
}

void t_sysBhBsh::ClearBhBshFilter() {
  m_keyLen = 0;
  n_lstring::SetLen(m_filterBh, 0);
}

bool t_sysBhBsh::Match_Wildcard(const uint8_t* lstrWord) {
  if (IsBshFilterOk() && MatchZiCodes_Wildcard(lstrWord)) return true;
  // With a failed or unset component filter, the stroke filter judges the word's first character,
  // if the word has at least one unit (two bytes).
  if (IsBhFilterOk() && n_lstring::GetCBLen(lstrWord) >= 2) return HzPrefixBh_Wildcard(n_lstring::UnitAt(lstrWord, 0));
  // With neither filter set, every word passes; with a filter set and not matched, the word fails.
  return !IsBshFilterOk() && !IsBhFilterOk();
}

bool t_sysBhBsh::HzPrefixBh_Wildcard(char16_t ch) {
  if (HzToLstrBh(ch, m_workBh) == 0) return false;
  const int order = t_bhBshCommon::MatchBh_Wildcard(m_filterBh, m_workBh);
  // MatchBh_Wildcard results 0 and -1 both count as a match of the filter strokes against the
  // character's strokes.
  return order == 0 || order == -1;
}

bool t_sysBhBsh::MatchZiCodes_Wildcard(const uint8_t* lstrWord) const {
  // Each character takes at least one key, so more than c_maxKeys + 1
  // characters never matter.
  char16_t chars[c_maxKeys + 1];
  int32_t n = n_lstring::GetTcharLen(lstrWord);
  if (n > c_maxKeys + 1) n = c_maxKeys + 1;
  for (int32_t i = 0; i < n; ++i) chars[i] = n_lstring::UnitAt(lstrWord, i);
  return MatchZiStringRecursive(chars, n, 0);
}

bool t_sysBhBsh::GetPartsForZi(char16_t ch, int32_t& count, const uint8_t*& units) const {
  if (m_parts == nullptr) return false;
  const t_hzBhItem* item = FindItem(ch);
  // The offset is checked again here, so a record outside the section is never read.
  if (item == nullptr || item->partsOffset < 0 || item->partsOffset >= m_header->partsBytes) return false;
  const uint8_t* record = m_parts + item->partsOffset;
  count = PartsCount(record);
  units = record + 1;
  return count > 0;
}

bool t_sysBhBsh::MatchBhParts(const uint8_t* units, int32_t count, int32_t keyPos, int32_t& matched) const {
  matched = 0;
  // Consumes leading stroke units while keys remain. A key matches when it equals the stroke or is
  // the wildcard, and the scan stops at the first unit that is not a stroke code.
  for (; matched < count && keyPos + matched < m_keyLen; ++matched) {
    const char16_t unit = Unit(units, matched);
    if (!t_bhBshCommon::IsBhCode(unit)) break;
    const uint8_t key = m_keyCodes[keyPos + matched];
    if (key != t_bhBshCommon::c_wildcard && key != unit) return false;
  }
  return true;
}

bool t_sysBhBsh::MatchPartByBh(char16_t ch, int32_t keyPos, int32_t& matched) const {
  matched = 0;
  const t_hzBhItem* item = FindItem(ch);
  if (item == nullptr || item->strokeOffset < 0) return false;
  const uint8_t* strokes = LPtrBh(item->strokeOffset);
  const int n = n_lstring::GetLen(strokes);
  // The component's own stroke sequence is matched from its start; running out of keys in the
  // middle still counts as a match of the strokes consumed.
  for (; matched < n && keyPos + matched < m_keyLen; ++matched) {
    const uint8_t key = m_keyCodes[keyPos + matched];
    if (key != t_bhBshCommon::c_wildcard && key != strokes[2 + matched]) return false;
  }
  return matched > 0;
}

bool t_sysBhBsh::MatchZiStringRecursive(const char16_t* chars, int32_t n, int32_t pos) const {
  // All keys consumed means the word matched; leftover characters do not matter.
  if (pos == m_keyLen) return true;
  int32_t count = 0;
  const uint8_t* units = nullptr;
  if (n <= 0 || !GetPartsForZi(chars[0], count, units)) return false;
  // A leading '*' in a split record marks a character that may not be split further; the mark
  // itself is dropped before matching.
  const bool splittable = Unit(units, 0) != c_noSplitMark;
  if (!splittable) {
    units += 2;
    --count;
  }
  return MatchZiPartRecursive(units, count, splittable, pos, chars, n, nullptr, 0);
}

bool t_sysBhBsh::MatchZiPartRecursive(const uint8_t* units, int32_t count, bool splittable, int32_t pos,
                                      const char16_t* chars, int32_t n, const t_partsStack* frame,
                                      int32_t depth) const {
  if (pos == m_keyLen) return true;
  // When a parts list runs out, matching resumes with the interrupted parent list, restoring its
  // depth. With no parent, it moves on to the next character.
  while (count == 0) {
    if (frame == nullptr) return MatchZiStringRecursive(chars + 1, n - 1, pos);
    units = frame->units;
    count = frame->count;
    splittable = frame->splittable;
    depth = frame->depth;
    frame = frame->parent;
  }
  const char16_t unit = Unit(units, 0);
  // A stroke unit in a split record is matched against the keys one stroke per key.
  if (t_bhBshCommon::IsBhCode(unit)) {
    int32_t matched = 0;
    if (!MatchBhParts(units, count, pos, matched)) return false;
    return MatchZiPartRecursive(units + 2 * matched, count - matched, splittable, pos + matched, chars, n, frame,
                                depth);
  }
  const char key = m_keys[pos];
  const t_hzBhItem* item = FindItem(unit);
  if (item == nullptr) {
    // A component that is not in the item table can only be matched by the '?' wildcard.
    return key == '?' && MatchZiPartRecursive(units + 2, count - 1, splittable, pos + 1, chars, n, frame, depth);
  }
  // Tried first: one key equal to the component's code letter, or '?', consumes the whole
  // component. For keys k1 k2 and parts P, Q with those letters, pos goes 0 → 1 → 2 = m_keyLen and
  // the word matches.
  if ((key == '?' || static_cast<uint8_t>(key) == item->codeLetter) &&
      MatchZiPartRecursive(units + 2, count - 1, splittable, pos + 1, chars, n, frame, depth))
    return true;
  if (!splittable) return false;
  int32_t subCount = 0;
  const uint8_t* sub = nullptr;
  if (depth < c_maxSplitDepth && GetPartsForZi(unit, subCount, sub)) {
    // The rest of the current list waits in a stack frame that lives for the duration of the
    // nested call. The component's own parts are then matched first, at the same key position.
    const t_partsStack rest{units + 2, count - 1, splittable, frame, depth};
    const bool subSplittable = Unit(sub, 0) != c_noSplitMark;
    if (!subSplittable) {
      sub += 2;
      --subCount;
    }
    if (MatchZiPartRecursive(sub, subCount, subSplittable, pos, chars, n, &rest, depth + 1)) return true;
  }
  int32_t matched = 0;
  // As a last resort, the component is matched by its stroke sequence, and the keys it consumed
  // are skipped.
  return MatchPartByBh(unit, pos, matched) &&
         MatchZiPartRecursive(units + 2, count - 1, splittable, pos + matched, chars, n, frame, depth);
}
