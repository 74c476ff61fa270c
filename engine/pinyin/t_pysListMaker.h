// Fills the syllable-string list from one start node: walks the syllable
// network depth-first alongside the system dictionary's syllable tree, the
// extension dictionary and the user and address dictionaries, adds the system
// jianpin data for a short tail and hands walks reaching the end to the entry
// loader. A stack object of one pass, under the caller's shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_heap.h"
#include "pinyin/t_pyNetwork.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_splitZiQueryResult.h"

class t_entryLoader;
class t_extDict_ng;
class t_sysDict;
class t_sysDictIterator;
class t_usrDict;

class t_pysListMaker {
 public:
  static constexpr int c_maxDepth = 255;

  t_pysListMaker(t_heap& heap, t_pysList& list, const t_pyNetwork& net, t_lockerMemSharable& lock,
                 const char16_t* keys);

  void SetSysJp(bool bEnable, bool bWide);
  // Arcs of the system, user and address dictionaries must end at or after
  // this node (0 = no limit).
  void SetMinComp(int minEnd) { m_minEnd = minEnd; }

  // Adds every list arc that begins at start.
  void fillPys(int start, bool bExt, bool bUser, t_entryLoader* loader, int longWordGate, t_splitZiQueryResult* split);
  // The jianpin arc start -> N from the system dictionary; false when none.
  bool FillSysJp(int start);

 private:
  // The copies of the walk's two lstrings up to depth, made once per arc.
  struct t_copies {
    const unsigned char* pys = nullptr;
    const unsigned char* ends = nullptr;
  };

  void recursiveFillPys(int node, float weight, int depth, t_sysDictIterator& it, uint32_t extMask, int extPos,
                        bool user);
  void SetWalk(int depth, int py, int end);
  void MakeCopies(int depth, t_copies& copies);
  bool EndAllowed(int end) const { return m_minEnd == 0 || end >= m_minEnd; }

  t_heap& m_heap;
  t_pysList& m_list;
  const t_pyNetwork& m_net;
  t_lockerMemSharable& m_lock;
  const t_sysDict& m_sysDict;
  const t_extDict_ng& m_extDict;
  t_usrDict* m_usrDict;
  unsigned char m_pys[2 + 2 * c_maxDepth];
  unsigned char m_ends[2 + 2 * c_maxDepth];
  t_entryLoader* m_loader = nullptr;
  int32_t m_longWordGate = 0;
  int32_t m_start = 0;
  bool m_bSysJp = false;
  bool m_bSysJpOnlyIf = true;
  bool m_bWalkSys = true;
  const char16_t* m_keys;
  int32_t m_minEnd = 0;
};
