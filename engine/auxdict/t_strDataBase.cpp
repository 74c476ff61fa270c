/*
 * Runs the searches of a string dictionary view over the sorted items and string area a subclass
 * supplies. Every comparison goes through CompareNoCase with the key first. LowerBound finds where
 * the run of texts the key equals or starts begins. FindPrefixRangeNoCase walks that run over the
 * whole array. FindWordPrefixRange narrows a range to one run, and FindWordPrefixNoCase repeats it
 * one prefix length at a time, keeping its place in t_wordMatchData between calls.
 */
#include "auxdict/t_strDataBase.h"

#include <cstdio>
#include <ctime>

#include "base/lstring.h"

namespace {

int Compare(const t_strDataBase& data, const unsigned char* key, int index) {
  return n_lstring::CompareNoCase(key, data.GetLstrStr(data.GetStrItems()[index]));
}

// First index in first..end-1 whose text does not sort before key, i.e. the
// start of the run of texts equal to or extending the key.
int LowerBound(const t_strDataBase& data, const unsigned char* key, int first, int end) {
  while (first < end) {
    const int mid = first + (end - first) / 2;
    // A text sorting before the key moves the lower edge past mid. Otherwise mid may be the answer
    // and becomes end.
    if (Compare(data, key, mid) > 0) {
      first = mid + 1;
    } else {
      end = mid;
    }
  }
  return first;
}

bool IsPrefixResult(int r) { return r == 0 || r == -1; }

}  // namespace

bool t_strDataBase::FindStrPos(const unsigned char* text, int& index) const {
  return t_strItem::FindStrPos(text, GetStrItems(), GetItemCount(), GetStrDataStore(), index);
}

void t_strDataBase::AdjustSearchRange(int& first, int& end) const {
  first = 0;
  end = GetItemCount();
}

int t_strDataBase::FindPrefixRangeNoCase(const unsigned char* key, int& first, int rangeFirst, int rangeEnd) const {
  // The given range is replaced by 0..count, so rangeFirst and rangeEnd do not affect the result.
  AdjustSearchRange(rangeFirst, rangeEnd);
  const int start = LowerBound(*this, key, rangeFirst, rangeEnd);
  int i = start;
  while (i < rangeEnd && IsPrefixResult(Compare(*this, key, i))) ++i;
  first = start;
  // With no match the result is 0 and first is the lower bound.
  return i - start;
}

bool t_strDataBase::FindWordPrefixRange(const unsigned char* prefix, int& first, int& end, bool& exact) const {
  const int start = LowerBound(*this, prefix, first, end);
  // start == end means every text in the range sorts before the prefix.
  if (start >= end) return false;
  const int r = Compare(*this, prefix, start);
  if (!IsPrefixResult(r)) return false;
  exact = r == 0;
  int stop = start + 1;
  int high = end;
  // The run of texts starting with the prefix ends at the first that differs.
  while (stop < high) {
    // Binary search for the end of the run, relying on the matches being contiguous after start.
    const int mid = stop + (high - stop) / 2;
    if (IsPrefixResult(Compare(*this, prefix, mid))) {
      stop = mid + 1;
    } else {
      high = mid;
    }
  }
  first = start;
  end = stop;
  return true;
}

const unsigned char* t_strDataBase::FindWordPrefixNoCase(const unsigned char* text, t_wordMatchData& data,
                                                         int minUseCount) const {
  // end <= 0 starts a new search: 0 for fresh state, -1 after a miss.
  if (data.end <= 0) {
    data.textLen = n_lstring::GetTcharLen(text);
    if (data.textLen == 0) return nullptr;
    data.first = 0;
    data.end = GetItemCount();
    data.prefixLen = 1;
  }
  while (data.prefixLen <= data.textLen) {
    // Longer prefixes would not fit the prefix buffer.
    if (data.prefixLen > t_wordMatchData::c_prefixUnits) return nullptr;
    for (int i = 0; i < data.prefixLen; ++i) {
      const char16_t u = n_lstring::UnitAt(text, i);
      // Only lower-case ASCII letters are searched; any other unit ends the search.
      if (u < u'a' || u > u'z') return nullptr;
    }
    n_lstring::CopyPart(data.prefix, sizeof(data.prefix), text, 0, 2 * data.prefixLen - 1);
    bool exact = false;
    if (!FindWordPrefixRange(data.prefix, data.first, data.end, exact)) {
      data.end = -1;  // nothing further can match; later calls restart
      return nullptr;
    }
    // Advanced before a word is returned, so the next call resumes at the next longer prefix.
    ++data.prefixLen;
    if (!exact) continue;
    // Equal texts lead the run at data.first. The first with enough uses is returned.
    for (int i = data.first; i < data.end && Compare(*this, data.prefix, i) == 0; ++i) {
      if (GetStrItems()[i].useCount >= minUseCount) return GetLstrStr(GetStrItems()[i]);
    }
  }
  return nullptr;
}

void t_strDataBase::PrintAllStrs() const {
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    const t_strItem& item = GetStrItems()[i];
    std::printf("%d:\t", i);
    n_lstring::Print(u"", GetLstrStr(item), u" \n\t");
    char when[32] = {};
    // lastUse is read as seconds since the epoch; if conversion fails the time prints empty.
    const std::time_t t = static_cast<std::time_t>(item.lastUse);
    std::tm local{};
    if (localtime_r(&t, &local) != nullptr) std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
    std::printf("%d times, last use : %s\n", item.useCount, when);
  }
  std::printf("\n%d diff str(s)\n", count);
}
