// A walk through the system word dictionary's pinyin index, one syllable at
// a time, able to step back. Created by its user on the stack or heap over
// an attached t_sysDict; one walk per object, used by one thread.
#pragma once

#include <cstdint>

class t_heap;
class t_sysDict;

class t_sysDictIterator {
 public:
  static constexpr int kMaxLevels = 100;

  explicit t_sysDictIterator(const t_sysDict& dict) : m_dict(&dict) {}

  // Advances by one syllable. matched tells whether the step exists (a failed
  // step leaves the walk unchanged); the result whether words end there.
  bool MatchNext(int py, bool& matched);
  int word() const { return m_word; }
  int deepth() const { return m_depth; }
  bool MayHasChild(int py) const;
  bool HasChild() const;
  // Back one level; false at depth 0. The word index is not restored.
  bool Rollback();

  // The longer pinyins below the current position in pre-order: for each
  // that has words, its first word index and its full pinyin (pys, the walk
  // so far, followed by the path) as an lstring from heap. At most max.
  int GetLongPys(const unsigned char* pys, int* indexes, unsigned char** longPys, t_heap& heap, int max) const;
  int GetSubPys(int* indexes, int max) const;

  void setFirstLevel(int py);
  void setSecondLevel(int py);

 private:
  // The first node of the subtree below the current position, -1 if none.
  int FirstChild() const;
  int WalkSubtree(int* indexes, int max, const unsigned char* pys, unsigned char** longPys, t_heap* heap) const;

  uint16_t m_depth = 0;
  int m_levels[kMaxLevels] = {};
  int m_key = -1;
  int16_t m_firstPy = -1;
  int m_node = -1;
  int m_word = -1;
  uint16_t m_childMask = 0;
  bool m_hasChild = false;
  const t_sysDict* m_dict;
};
