#include "ZVCandidatePaging.h"

ZVCandidatePageRange ZVCandidatePageOf(uint32_t count, uint32_t selected, uint32_t pageSize) {
  ZVCandidatePageRange page;
  page.pageSize = pageSize == 0 ? 1 : pageSize;
  if (count == 0)
    page.selected = 0;
  else
    page.selected = selected < count ? selected : count - 1;
  page.start = page.selected - page.selected % page.pageSize;
  // start <= selected < count, so neither the sum below nor the difference
  // can leave the list.
  page.size = uint64_t(page.start) + page.pageSize < count ? page.pageSize : count - page.start;
  page.hasPrevious = page.start >= page.pageSize;
  page.hasNext = uint64_t(page.start) + page.size < count;
  return page;
}
