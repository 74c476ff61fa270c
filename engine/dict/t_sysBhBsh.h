// The stroke and component table ruzu_annex.bin: stroke sequences, split
// records (components) and toned readings of characters. It serves stroke
// input (ConvertBh) and the stroke and component filters of the candidate
// list (Match_Wildcard). One process-wide object (Instance), attached once by
// the dictionary load; it keeps filter state, so one thread at a time uses it,
// under the conversion lock its callers hold.
#pragma once

#include <cstdint>

#include "base/lstring.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_shareMem.h"
#include "base/t_str.h"
#include "dict/t_bhBshBinHeader.h"
#include "dict/t_bhBshCommon.h"

class t_candEntry;
class t_hanziSetFilter;

// Binary search of the items by character; on a miss index is the
// insertion point.
bool FindHzIndex(char16_t ch, const t_hzBhItem* items, int32_t count, int32_t& index);

class t_sysBhBsh {
 public:
  // Key characters of the component filter (the 64th and later clear it).
  static constexpr int c_maxKeys = 63;
  // Nesting of components within components that the matcher follows; a
  // deeper (or cyclic) split fails the match instead of exhausting the stack.
  static constexpr int c_maxSplitDepth = 16;

  // One frame of the component matcher's stack: the rest of an interrupted
  // parts list.
  struct t_partsStack {
    const uint8_t* units;  // 16-bit units, unaligned
    int32_t count;
    bool splittable;
    const t_partsStack* parent;
    int32_t depth;
  };

  t_sysBhBsh() = default;
  t_sysBhBsh(const t_sysBhBsh&) = delete;
  t_sysBhBsh& operator=(const t_sysBhBsh&) = delete;
  virtual ~t_sysBhBsh();

  static t_sysBhBsh& Instance();

  // Maps the file and checks the header, every section against the mapped
  // length and the structure (item order, group offsets and order, reading
  // and split references). Nothing stays attached on failure.
  bool Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path);
  // The same checks over an image the caller keeps alive and unchanged.
  bool AttachMemory(t_error& err, const void* data, uint64_t length, const char16_t* name);
  void Detach();

  int GetVersion() const { return m_header != nullptr ? static_cast<int>(m_header->version) : 0; }
  int32_t HzBhCount() const { return m_header != nullptr ? m_header->hzCount : 0; }
  int32_t BhCount() const { return m_header != nullptr ? m_header->bhCount : 0; }
  int32_t IdBhAt(int32_t i) const;
  // The stroke lstring that starts the group at a byte offset of the block.
  const uint8_t* LPtrBh(int32_t offset) const { return m_groups + offset; }
  const uint8_t* LPtrBhAt(int32_t i) const { return LPtrBh(IdBhAt(i)); }
  // The strokes of an item, null when unknown.
  const uint8_t* LstrMemBhsByHzPos(int32_t itemIndex) const;
  const t_hzBhItem* Items() const { return m_items; }

  // Copies the character's strokes (room t_bhBshCommon::c_lstrBytes) and
  // returns their number; 0 when absent or unknown.
  int HzToLstrBh(char16_t ch, uint8_t* out) const;
  // Appends the toned readings joined by ","; their number, 0 when there are
  // none, -1 when the pinyin table is not attached.
  int GetHzPyWithTone(char16_t ch, t_str& out) const;

  // Stroke input: up to max entries, from the start-th character whose
  // strokes begin with comp's; 0 when comp holds anything but stroke keys.
  int ConvertBh(t_heap& heap, const char16_t* comp, t_candEntry** out, int start, int max);

  int SetSplitCodes(const char16_t* keys);
  // Sets (non-empty keys) or clears both filters.
  void SetBhBshFilter(const char16_t* keys);
  void ClearBhBshFilter();
  // Not owned; null lets every character of stroke input pass.
  void SetZiFilter(t_hanziSetFilter* filter) { m_ziFilter = filter; }
  bool IsBshFilterOk() const { return m_keyLen > 0; }
  bool IsBhFilterOk() const { return n_lstring::GetLen(m_filterBh) != 0; }

  // The candidate filter: the component filter when set, else the stroke
  // filter on the first character when set, else true.
  bool Match_Wildcard(const uint8_t* lstrWord);
  bool HzPrefixBh_Wildcard(char16_t ch);
  bool MatchZiCodes_Wildcard(const uint8_t* lstrWord) const;
  // The split record of a character: count units at units (16-bit, unaligned).
  bool GetPartsForZi(char16_t ch, int32_t& count, const uint8_t*& units) const;

 private:
  void Reset();
  int ConvertBh(t_heap& heap, t_candEntry** out, int start, int max) const;
  const t_hzBhItem* FindItem(char16_t ch) const;
  bool MatchBhParts(const uint8_t* units, int32_t count, int32_t keyPos, int32_t& matched) const;
  bool MatchPartByBh(char16_t ch, int32_t keyPos, int32_t& matched) const;
  bool MatchZiStringRecursive(const char16_t* chars, int32_t n, int32_t pos) const;
  bool MatchZiPartRecursive(const uint8_t* units, int32_t count, bool splittable, int32_t pos, const char16_t* chars,
                            int32_t n, const t_partsStack* frame, int32_t depth) const;

  t_fileMapping_t<t_lockerMemSharable> m_map;
  const t_bhBshBinHeader* m_header = nullptr;
  const t_hzBhItem* m_items = nullptr;
  const uint8_t* m_offsets = nullptr;  // int32 each, unaligned
  const uint8_t* m_groups = nullptr;
  const uint8_t* m_readingIds = nullptr;  // int16 each, unaligned
  const uint8_t* m_readingTones = nullptr;
  t_hanziSetFilter* m_ziFilter = nullptr;
  uint8_t m_workBh[t_bhBshCommon::c_lstrBytes] = {};
  uint8_t m_filterBh[t_bhBshCommon::c_lstrBytes] = {};
  uint32_t m_splitCount = 0;
  const uint8_t* m_parts = nullptr;
  char m_keys[c_maxKeys + 1] = {};
  uint8_t m_keyCodes[c_maxKeys + 1] = {};
  int32_t m_keyLen = 0;
};
