// Records and lists uses of quick-input texts on one image of the usage
// records (t_qiudHeader.h). Made on the stack for one operation; the caller
// holds the shared-memory lock over the image.
#pragma once

#include <cstdint>

#include "auxdict/t_qiudHeader.h"
#include "auxdict/t_quickInputEntry.h"
#include "base/t_error.h"
#include "base/t_heap.h"

// Orders a time against a time record.
struct t_qiudTimeComparer {
  int Compare(int32_t time, const t_qiudTimeIndex& record) const {
    return time < record.m_time ? -1 : (time > record.m_time ? 1 : 0);
  }
};

// Orders a content lstring against a content record.
struct t_qiudContentComparer {
  const unsigned char* m_store;
  int Compare(const unsigned char* content, const t_qiudItem& record) const;
};

class t_qiudDictOperator {
 public:
  explicit t_qiudDictOperator(t_qiudHeader& image) : m_h(image) {}

  // Records a use of content at time: a content used before moves to the
  // newest place and counts one more use; a use in a second that already
  // holds one is ignored. The texts may be null.
  bool Add(t_error& err, int32_t type, int32_t value, const unsigned char* text1, const unsigned char* text2,
           const unsigned char* content, int32_t time);
  // The newest uses first: character art only (onlyArt) or everything but
  // character art; at most max entries, made on heap with their own copies
  // of the texts.
  bool GetLastUsed(t_error& err, t_heap& heap, bool onlyArt, t_quickInputEntry**& out, int max, int& count) const;

 private:
  // The text at a store offset copied to heap; null for -1.
  const unsigned char* CopyText(t_heap& heap, int32_t offset) const;

  t_qiudHeader& m_h;
};
