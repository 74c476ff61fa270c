// How the candidate rows view (ZVCandTextView) reports to the candidate
// view that holds it: a chosen candidate, whether paging is possible, the
// two steps of deleting a word, and the tips of the emoji and contact
// candidates. The skinned candidate views implement it. Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <cstdint>

class ZVCandidateDelegateProtocol {
 public:
  virtual ~ZVCandidateDelegateProtocol() = default;

  // The candidate at `index` of the data source's whole list was clicked.
  // (The name's spelling is the one every caller uses.)
  virtual void selecteCandidateAtIndex(int32_t index) = 0;
  // Whether an earlier and a later page exist.
  virtual void setCanPageUp(bool canPageUp) = 0;
  virtual void setCanPageDown(bool canPageDown) = 0;
  // A removable row at `place` on the page was pressed: the word that may
  // be deleted next.
  virtual void prepareDeleteWordAtIndex(int32_t place) = 0;
  // The pressed row was dragged out of the candidate window: delete it.
  virtual void submitDeleteWord() = 0;

  // Optional: a tip for the row at `place`, beside `screenRect` (screen
  // coordinates: origin at the bottom left of the primary screen, y
  // upward), and its closing. Each returns false when the delegate does not
  // take it.
  virtual bool showCandidateTips(const JXRect& screenRect, int32_t place) {
    (void)screenRect;
    (void)place;
    return false;
  }
  virtual bool closeCandidateTipsAtIndex(int32_t place) {
    (void)place;
    return false;
  }
};
