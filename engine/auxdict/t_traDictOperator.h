// Reads the phrase trie of the traditional conversion (ruzu_tra.bin): a
// header, 16-byte nodes (node 0 the root; children consecutive and sorted by
// unit; every phrase stored from its last character back to its first) and a
// string area of traditional phrases. Holds pointers into an image it does
// not own; every read is checked against the image's size. One thread.
#pragma once

#include <cstdint>

class t_traDictOperator {
 public:
  static constexpr int32_t c_noPhrase = -1;
  static constexpr int32_t c_keepCharacters = -2;

  struct t_node {
    char16_t unit;
    uint32_t firstChild;
    uint32_t childCount;
    int32_t phrase;
  };

  // Takes the image; false (and no content) when its header does not
  // describe a node array that lies inside it.
  bool Init(const unsigned char* image, uint32_t size);
  // The longest phrase that ends at the last of the text's length units:
  // its length (0 without a match). Unless the phrase keeps the character
  // pass, its traditional units are copied to out (at most capacity units).
  int MatchPrefix(char16_t* out, int capacity, const char16_t* text, int length) const;
  // The child of node with the unit, or -1.
  int FindChild(uint32_t node, char16_t unit) const;
  bool GetNode(uint32_t index, t_node& node) const;
  // The traditional phrase at offset of the string area: its units and
  // their count; false when it does not lie inside the area.
  bool getTraWord(int32_t offset, const unsigned char*& units, int& count) const;
  uint32_t GetNodeNum() const { return m_nodeCount; }
  void ShowTree(uint32_t node, int depth) const;

 private:
  const unsigned char* m_image = nullptr;
  uint32_t m_size = 0;
  const unsigned char* m_nodes = nullptr;
  uint32_t m_nodeCount = 0;
  uint32_t m_nodeSize = 0;
  const unsigned char* m_strings = nullptr;
  uint32_t m_stringBytes = 0;
};
