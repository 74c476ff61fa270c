// Builds the extension dictionary image (layout in ExtDictFile_ng.h) from
// several cell dictionaries in one pass: merge, sort by pinyin, combine
// duplicate words and attached records, lay out the indexes and the
// deleted-word table. One builder per build, used on the build's thread.
//
// Words of a failed dictionary (see t_scdMerger_ng) and words whose pinyin
// holds an id the system syllable table does not know are left out.
#pragma once

#include "base/t_error.h"
#include "base/t_heap.h"
#include "cell/t_scdMerger_ng.h"

class t_scdBuilder_ng : public t_scdMerger_ng {
 public:
  static constexpr int c_maxLabels = 16383;  // the label list's length is 16-bit

  explicit t_scdBuilder_ng(int n) : t_scdMerger_ng(n) {}

  // The image, allocated in heap; image and size stay null and 0 unless the
  // build succeeds.
  bool Build(t_error& err, t_heap& heap, unsigned char*& image, int& size);
};
