// One place that shows the candidate page: it is handed the highlighted
// page of the candidate list, the composition and the caret of the client,
// and draws them however it draws. The candidate-window facade
// (CandidatesWindow) drives one view at a time; the first is the client's
// own page display (ZVClientCandidateView). Views are called on the main
// thread only.
#pragma once

#include "platform/imk/IMKTypes.h"

#include <QString>
#include <QStringList>

// The page of the candidate list that holds the highlighted candidate.
struct ZVCandidatePage {
  QStringList candidates;    // the display texts, at most a page
  QStringList labels;        // the selection key of each: "1", "2", ...
  int highlighted = -1;      // place on the page; -1 when the page is empty
  quint32 firstIndex = 0;    // index of the page's first candidate in the whole list
  bool hasPrevious = false;  // pages before this one
  bool hasMore = false;      // candidates after this page, among those fetched so far
  bool operator==(const ZVCandidatePage&) const = default;
};

// The composition as it is shown: the pinyin with its separators, and the
// cursor as a place in that text.
struct ZVComposition {
  QString text;
  quint32 cursor = 0;
  bool operator==(const ZVComposition&) const = default;
};

class ZVPageDisplay {
 public:
  virtual ~ZVPageDisplay() = default;
  // Shows `page` for `composition` (an empty page shows no candidates);
  // `caret` is the client's caret rectangle in points, origin at the
  // bottom left of the screen.
  virtual void showCandidates(const ZVCandidatePage& page, const ZVComposition& composition, const IMKRect& caret) = 0;
  // Takes a shown page away.
  virtual void hideCandidates() = 0;
};
