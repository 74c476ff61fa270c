/*
 * Reads a trie image that stays mapped by its caller. The header gives the node table's offset,
 * node count and node size. Each node holds a unit, its first child, its child count and a phrase
 * offset, and the string area follows the nodes. MatchPrefix walks from the root over the text's
 * last character, then the one before it, and so on. It returns the length of the longest ending
 * that has a phrase, and writes that phrase's units to out unless the node marks the characters as
 * kept.
 */
#include "auxdict/t_traDictOperator.h"

#include <cstdio>
#include <cstring>

#include "base/n_byteCoding.h"

using n_byteCoding::Get16;
using n_byteCoding::Get32;

bool t_traDictOperator::Init(const unsigned char* image, uint32_t size) {
  *this = t_traDictOperator();
  if (image == nullptr || size < 20) return false;
  const uint64_t nodesAt = Get32(image);
  const uint64_t count = Get32(image + 12);
  const uint64_t nodeSize = Get32(image + 16);
  // Computed in 64 bits so a huge count times nodeSize cannot wrap past the size check.
  if (count == 0 || nodeSize < 16 || nodesAt + count * nodeSize > size) return false;
  m_image = image;
  m_size = size;
  m_nodes = image + nodesAt;
  m_nodeCount = static_cast<uint32_t>(count);
  m_nodeSize = static_cast<uint32_t>(nodeSize);
  m_strings = m_nodes + count * nodeSize;
  m_stringBytes = static_cast<uint32_t>(size - (nodesAt + count * nodeSize));
  return true;
}

bool t_traDictOperator::GetNode(uint32_t index, t_node& node) const {
  if (index >= m_nodeCount) return false;
  const unsigned char* p = m_nodes + static_cast<uint64_t>(index) * m_nodeSize;
  node.unit = static_cast<char16_t>(Get16(p));
  node.firstChild = Get32(p + 4);
  node.childCount = Get32(p + 8);
  node.phrase = static_cast<int32_t>(Get32(p + 12));
  return true;
}

int t_traDictOperator::FindChild(uint32_t index, char16_t unit) const {
  t_node node{};
  if (!GetNode(index, node)) return -1;
  // The child range must lie inside the node table before the binary search reads it.
  if (node.firstChild >= m_nodeCount || node.childCount > m_nodeCount - node.firstChild) return -1;
  int64_t low = node.firstChild;
  int64_t high = static_cast<int64_t>(node.firstChild) + node.childCount - 1;
  while (low <= high) {
    // Binary search over the children, so a node's children must be sorted by ascending unit.
    const int64_t mid = (low + high) / 2;
    const auto u = static_cast<char16_t>(Get16(m_nodes + static_cast<uint64_t>(mid) * m_nodeSize));
    if (u == unit) return static_cast<int>(mid);
    if (u < unit) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

bool t_traDictOperator::getTraWord(int32_t offset, const unsigned char*& units, int& count) const {
  if (offset < 0 || static_cast<uint64_t>(offset) + 2 > m_stringBytes) return false;
  const uint32_t bytes = Get16(m_strings + offset);
  if (static_cast<uint64_t>(offset) + 2 + bytes > m_stringBytes) return false;
  units = m_strings + offset + 2;
  // The length word counts bytes; example: 6 bytes give 3 units.
  count = static_cast<int>(bytes / 2);
  return true;
}

int t_traDictOperator::MatchPrefix(char16_t* out, int capacity, const char16_t* text, int length) const {
  // out is zero-filled first, so units past the copied phrase read as zero.
  if (out != nullptr && capacity > 0) std::memset(out, 0, sizeof(char16_t) * static_cast<size_t>(capacity));
  if (m_nodes == nullptr) return 0;
  uint32_t node = 0;
  int best = 0;
  int32_t bestPhrase = c_noPhrase;
  for (int walked = 1; walked <= length; ++walked) {
    // Matching runs backwards. Example: for the text ABC, C is looked up under the root, then B
    // under C, then A under B.
    const int child = FindChild(node, text[length - walked]);
    if (child < 0) break;
    node = static_cast<uint32_t>(child);
    t_node n{};
    GetNode(node, n);
    // Nodes without a phrase are passed through. best keeps the longest walk that ended on a
    // phrase.
    if (n.phrase != c_noPhrase) {
      best = walked;
      bestPhrase = n.phrase;
    }
  }
  if (best > 0 && bestPhrase != c_keepCharacters && out != nullptr) {
    const unsigned char* units = nullptr;
    int count = 0;
    if (!getTraWord(bestPhrase, units, count)) return best;  // a broken phrase keeps the characters
    // The copy stops at capacity, so a longer phrase is cut short.
    for (int i = 0; i < count && i < capacity; ++i) out[i] = static_cast<char16_t>(Get16(units + 2 * i));
  }
  return best;
}

void t_traDictOperator::ShowTree(uint32_t index, int depth) const {
  t_node node{};
  // The depth limit stops runaway recursion on a cyclic or deep image.
  if (!GetNode(index, node) || depth > 64) return;
  for (int i = 0; i < depth; ++i) std::printf(" ");
  std::printf("%04X", node.unit);
  if (node.phrase == c_keepCharacters)
    std::printf("(**)");
  else if (node.phrase != c_noPhrase)
    std::printf("(%d)", node.phrase);
  std::printf("\r\n");
  for (uint32_t c = 0; c < node.childCount && node.firstChild + c < m_nodeCount; ++c)
    ShowTree(node.firstChild + c, depth + 1);
}
