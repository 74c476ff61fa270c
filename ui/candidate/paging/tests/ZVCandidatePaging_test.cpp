/*
 * Checks ZVCandidatePageOf against a table of cases. Each row holds the inputs and the expected
 * start, size, place on the page and neighbour flags. For every case the loop also checks that the
 * page ends at or before the list's end, and that a non-empty list's selection stays inside the
 * list.
 */
#include "ui/candidate/paging/ZVCandidatePaging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// One row of the table: a label, then the three inputs, then the five expected results.
struct Case {
  const char* what;
  uint32_t count, selected, pageSize;
  uint32_t start, size, onPage;
  bool hasPrevious, hasNext;
};

// Valid inputs page as the rule says; stale ones still give a page inside
// the list.
const Case kCases[] = {
    {"first page of a longer list", 12, 3, 5, 0, 5, 3, false, true},
    {"middle page", 12, 7, 5, 5, 5, 2, true, true},
    {"short last page", 8, 6, 5, 5, 3, 1, true, false},
    {"list ends with the page", 10, 9, 5, 5, 5, 4, true, false},
    {"one exact page", 5, 4, 5, 0, 5, 4, false, false},
    {"empty list", 0, 0, 5, 0, 0, 0, false, false},
    {"page size 0 counts as 1", 3, 1, 0, 1, 1, 0, true, true},
    {"page size 0 on an empty list", 0, 0, 0, 0, 0, 0, false, false},
    {"selection at the end", 8, 8, 5, 5, 3, 2, true, false},
    {"selection far beyond", 8, 1000, 5, 5, 3, 2, true, false},
    {"selection beyond an empty list", 0, 7, 5, 0, 0, 0, false, false},
    {"largest values", std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max(),
     std::numeric_limits<uint32_t>::max(), 0, std::numeric_limits<uint32_t>::max(),
     std::numeric_limits<uint32_t>::max() - 1, false, false},
};

// Largest values traced: the selection max is counted as max-1, and start is (max-1) - (max-1) %
// max = 0; since 0 + max is not below max, size is count - 0 = max, and both flags are false.
TEST(ZVCandidatePaging, PagesInsideTheList) {
  for (const Case& c : kCases) {
    // Labels any failure below with the case's name.
    SCOPED_TRACE(c.what);
    const ZVCandidatePageRange page = ZVCandidatePageOf(c.count, c.selected, c.pageSize);
    EXPECT_EQ(page.start, c.start);
    EXPECT_EQ(page.size, c.size);
    EXPECT_EQ(page.selectedOnPage(), c.onPage);
    EXPECT_EQ(page.hasPrevious, c.hasPrevious);
    EXPECT_EQ(page.hasNext, c.hasNext);
    // Added in 64 bits, so a start plus size past 2^32 - 1 shows up as a failure rather than
    // wrapping to a small number.
    EXPECT_LE(uint64_t(page.start) + page.size, c.count);
    if (c.count > 0) {
      EXPECT_LT(page.selected, c.count);
    }
  }
}

}  // namespace
