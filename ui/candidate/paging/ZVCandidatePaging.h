// The page of a candidate list that holds the selection: the one paging
// rule of every candidate view and of the candidate window's hand-over.
// Plain C++, no Qt.
//
// With n candidates, selection s and page size p, the page starts at
// s - s mod p and holds p candidates, or the rest of the list when fewer
// remain. Inputs a caller may hand over stale never read past the list: a
// page size of 0 counts as 1, and a selection at or beyond the end of a
// non-empty list counts as its last candidate (of an empty list, as 0).
#pragma once

#include <cstdint>

struct ZVCandidatePageRange {
  uint32_t start = 0;        // index of the page's first candidate in the whole list
  uint32_t size = 0;         // candidates on the page; 0 only for an empty list
  uint32_t selected = 0;     // the selection as counted (see above)
  uint32_t pageSize = 1;     // the page size as counted (at least 1)
  bool hasPrevious = false;  // a page before this one
  bool hasNext = false;      // candidates after this page
  // The selection's place on the page.
  uint32_t selectedOnPage() const { return selected - start; }
  bool operator==(const ZVCandidatePageRange&) const = default;
};

ZVCandidatePageRange ZVCandidatePageOf(uint32_t count, uint32_t selected, uint32_t pageSize);
