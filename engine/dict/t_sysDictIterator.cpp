/*
 * Walks the system dictionary's pinyin index one syllable id at a time. The first two syllables
 * are looked up in the key table of t_sysDict, and deeper ones in its trie node array, where a
 * node's children directly follow it and its skip tells how far away its next sibling is. The walk
 * keeps the current key, node and word, plus a stack of ancestor nodes for Rollback. The subtree
 * queries read that position without changing it. A node holds a signed 16-bit skip at byte 0, a
 * 16-bit syllable id at byte 2 and a 32-bit first word index at byte 4.
 */
#include "dict/t_sysDictIterator.h"

#include <cstring>

#include "base/lstring.h"
#include "base/t_heap.h"
#include "dict/coreFileFormat.h"
#include "dict/t_sysDict.h"

using n_byteCoding::Get16;
using n_byteCoding::GetS16;
using n_byteCoding::GetS32;

namespace {

// A trie node: skip, syllable, first word.
int NodeSkip(const unsigned char* node) { return GetS16(node); }
int NodePy(const unsigned char* node) { return GetS16(node + 2); }
int NodeWord(const unsigned char* node) { return GetS32(node + 4); }
// Skip 1 marks a leaf whose sibling comes next. Skip above 1 marks a node whose children fill the
// skip - 1 nodes after it. Skip 0 is a last sibling with children, and a negative skip is a last
// leaf. Example: node 10 with skip 4 has children 11..13 and its sibling at 14.
bool NodeHasChildren(int skip) { return skip == 0 || skip > 1; }

}  // namespace

void t_sysDictIterator::setFirstLevel(int py) {
  m_key = pykey1(py);
  m_firstPy = static_cast<int16_t>(py);
  // Bytes 4..7 of a key entry hold the first word of that pinyin, negative when there is none.
  m_word = GetS32(m_dict->KeyEntry(m_key) + 4);
  m_depth = 1;
}

void t_sysDictIterator::setSecondLevel(int py) {
  m_key = pykey2(m_firstPy, py);
  const unsigned char* entry = m_dict->KeyEntry(m_key);
  // Bytes 0..3 of a key entry give the first trie node below it; -1 there means no longer pinyin,
  // so the mask is cleared rather than read.
  m_childMask = GetS32(entry) == -1 ? 0 : Get16(entry + 8);
  m_word = GetS32(entry + 4);
  m_depth = 2;
}

bool t_sysDictIterator::MatchNext(int py, bool& matched) {
  matched = false;
  // An out-of-range id returns with matched false before any state is touched.
  if (py < 0 || py > n_coreFile::kMaxPinyinId) return false;
  // Depths 0 and 1 always count as matched, and only the returned word tells whether anything ends
  // there.
  if (m_depth == 0) {
    setFirstLevel(py);
  } else if (m_depth == 1) {
    setSecondLevel(py);
  } else {
    // The depth cap keeps m_levels[m_depth] below inside its kMaxLevels slots.
    if (!MayHasChild(py) || m_depth >= kMaxLevels - 1) return false;
    int n = FirstChild();
    const int count = m_dict->GetNodeCount();
    // Siblings are sorted by ascending syllable id, so a larger id ends the search; a skip below 1
    // means the last sibling was passed.
    for (;;) {
      if (n < 0 || n >= count) return false;
      const unsigned char* node = m_dict->Node(n);
      const int nodePy = NodePy(node);
      if (nodePy == py) break;
      if (nodePy > py) return false;
      const int skip = NodeSkip(node);
      if (skip < 1) return false;
      n += skip;
    }
    const unsigned char* node = m_dict->Node(n);
    // Only trie nodes are pushed, because at depth 2 the parent is a key entry that Rollback
    // rebuilds from m_firstPy.
    if (m_depth >= 3) m_levels[m_depth] = m_node;
    m_node = n;
    ++m_depth;
    m_hasChild = NodeHasChildren(NodeSkip(node));
    m_word = NodeWord(node);
  }
  matched = true;
  return m_word >= 0;
}

bool t_sysDictIterator::MayHasChild(int py) const {
  if (m_depth < 2) return true;
  if (m_depth == 2) return (m_childMask & pyBit16(py)) != 0;
  return m_hasChild;
}

bool t_sysDictIterator::HasChild() const {
  if (m_depth < 2) return true;
  if (m_depth == 2) return m_childMask != 0;
  return m_hasChild;
}

bool t_sysDictIterator::Rollback() {
  // Going back to depth 2 finds its key and mask still intact. Deeper levels pop the saved parent,
  // which has a child because the walk came down from it.
  switch (m_depth) {
    case 0:
      return false;
    case 1:
    case 3:
      break;
    case 2:
      m_key = pykey1(m_firstPy);
      break;
    default:
      m_node = m_levels[m_depth - 1];
      m_hasChild = true;
      break;
  }
  --m_depth;
  return true;
}

int t_sysDictIterator::FirstChild() const {
  if (m_depth == 2) return m_childMask == 0 ? -1 : GetS32(m_dict->KeyEntry(m_key));
  // Children are stored right after their parent node.
  if (m_depth > 2 && m_hasChild) return m_node + 1;
  return -1;
}

int t_sysDictIterator::GetLongPys(const unsigned char* pys, int* indexes, unsigned char** longPys, t_heap& heap,
                                  int max) const {
  return WalkSubtree(indexes, max, pys, longPys, &heap);
}

int t_sysDictIterator::GetSubPys(int* indexes, int max) const {
  return WalkSubtree(indexes, max, nullptr, nullptr, nullptr);
}

// Pre-order over the subtree below the current position. Each level
// remembers where its next sibling is (-1 for a last sibling), so that after
// a last leaf the walk climbs to the nearest level with a sibling left.
int t_sysDictIterator::WalkSubtree(int* indexes, int max, const unsigned char* pys, unsigned char** longPys,
                                   t_heap* heap) const {
  // Below depth 2 there is no node array position to walk from.
  if (m_depth < 2 || max <= 0) return 0;
  int n = FirstChild();
  if (n < 0) return 0;

  // buf is an lstring image: 2 header bytes, then up to 255 ids. Each level writes its syllable at
  // base + level, overwriting what a finished branch left there.
  constexpr int kBufBytes = 512;
  constexpr int kMaxIds = (kBufBytes - 2) / 2;
  unsigned char buf[kBufBytes];
  const int base = pys != nullptr ? n_lstring::GetLen(pys) / 2 : 0;
  if (pys != nullptr) {
    if (base >= kMaxIds) return 0;
    std::memcpy(buf + 2, pys + 2, static_cast<size_t>(base) * 2);
  }

  int nextAt[kMaxLevels];
  int level = 0;
  int stored = 0;
  const int count = m_dict->GetNodeCount();
  while (n >= 0 && n < count && level < kMaxLevels && base + level < kMaxIds) {
    const unsigned char* node = m_dict->Node(n);
    n_byteCoding::Set16(buf + 2 + 2 * (base + level), static_cast<uint16_t>(NodePy(node)));
    if (NodeWord(node) >= 0) {
      indexes[stored] = NodeWord(node);
      if (longPys != nullptr) {
        const int bytes = 2 * (base + level + 1);
        // Only ids up to the current level are copied; with 2 ids in pys at level 1, that is 4 ids
        // or 8 bytes. A failed allocation ends the walk with what was stored.
        longPys[stored] = heap->DupBinToLstr(buf + 2, bytes);
        if (longPys[stored] == nullptr) return stored;
      }
      if (++stored == max) return stored;
    }
    const int skip = NodeSkip(node);
    if (NodeHasChildren(skip)) {
      // Records where this level resumes: the sibling past the children, or -1 for a last sibling.
      nextAt[level++] = skip > 1 ? n + skip : -1;
      ++n;
    } else if (skip == 1) {
      ++n;
    } else {
      // A last leaf pops levels until one still has a sibling; at level 0, n stays -1 and the loop
      // ends.
      n = -1;
      while (level > 0) {
        if (nextAt[--level] >= 0) {
          n = nextAt[level];
          break;
        }
      }
    }
  }
  return stored;
}
