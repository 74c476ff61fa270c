// itl::ImmRBTree, an ordered multimap kept as a red-black tree, and
// itl::ImmRBMap, which holds each key once. Nodes come from blocks, never move
// (entries stay valid until clear()) and link by offsets from GetStartBuf().
// The owner serialises access; a tree that is only read may be read anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/ImmMap.h"

namespace itl {

template <typename K, typename V, typename KTraits = CElementTraits<K>, typename VTraits = CElementTraits<V>,
          typename Allocator = ImmPlexAllocDefault>
class ImmRBTree {
 public:
  class CPair {
   public:
    K m_key;
    V m_value;

   protected:
    CPair(const K& key, const V& value) : m_key(key), m_value(value) {}
  };

  enum : std::int32_t { RB_RED = 0, RB_BLACK = 1 };

  class CNode : public CPair {
   public:
    std::int32_t m_eColor = RB_BLACK;
    std::uintptr_t m_pLeft = 0;
    std::uintptr_t m_pRight = 0;
    std::uintptr_t m_pParent = 0;

    CNode(const K& key, const V& value) : CPair(key, value) {}
  };

  template <typename NodePtr, typename TreePtr, typename PairPtr>
  class IteratorT {
   public:
    IteratorT() = default;
    IteratorT(NodePtr node, TreePtr tree) : m_node(node), m_tree(tree) {}
    PairPtr operator->() const { return m_node; }
    auto& operator*() const { return *static_cast<PairPtr>(m_node); }
    bool operator==(const IteratorT& other) const { return m_node == other.m_node; }
    NodePtr GetNode() const { return m_node; }

   private:
    NodePtr m_node = nullptr;
    TreePtr m_tree = nullptr;
  };
  using _Iterator = IteratorT<CNode*, ImmRBTree*, CPair*>;
  using _Const_Iterator = IteratorT<const CNode*, const ImmRBTree*, const CPair*>;
  using iterator = _Iterator;
  using const_iterator = _Const_Iterator;

  explicit ImmRBTree(std::uint32_t nBlockSize = 10, const Allocator& alloc = Allocator())
      : m_nBlockSize(nBlockSize != 0 ? nBlockSize : 1), m_alloc(alloc) {}
  ImmRBTree(const ImmRBTree&) = delete;
  ImmRBTree& operator=(const ImmRBTree&) = delete;
  ~ImmRBTree() {
    clear();
    if (m_pNil != 0) {
      m_alloc.Free(Nil());
      m_pNil = 0;
      m_pRoot = 0;
    }
  }

  // The first node in order whose key equals key, or null.
  CNode* Find(const K& key) const {
    CNode* node = Root();
    if (node == nullptr) return nullptr;
    CNode* found = nullptr;
    while (!IsNil(node)) {
      const int c = KTraits::CompareElementsOrdered(key, node->m_key);
      if (c == 0) {
        found = node;
        break;
      }
      node = c < 0 ? Left(node) : Right(node);
    }
    if (found == nullptr) return nullptr;
    for (CNode* prev = Predecessor(found); prev != nullptr && KTraits::CompareElements(key, prev->m_key);
         prev = Predecessor(found))
      found = prev;
    return found;
  }

  iterator find(const K& key) { return iterator(Find(key), this); }
  const_iterator find(const K& key) const { return const_iterator(Find(key), this); }
  iterator end() { return iterator(nullptr, this); }
  const_iterator end() const { return const_iterator(nullptr, this); }

  // Adds a node (equal keys allowed, the newest first in order) and
  // rebalances; null, with the tree unchanged, when no memory is left.
  CNode* RBInsert(const K& key, const V& value) {
    CNode* const inserted = InsertImpl(key, value);
    if (inserted == nullptr) return nullptr;
    CNode* x = inserted;
    x->m_eColor = RB_RED;
    while (x != Root() && Parent(x)->m_eColor == RB_RED) {
      CNode* parent = Parent(x);
      CNode* grand = Parent(parent);
      const bool parentIsLeft = parent == Left(grand);
      CNode* uncle = parentIsLeft ? Right(grand) : Left(grand);
      if (uncle->m_eColor == RB_RED) {
        parent->m_eColor = RB_BLACK;
        uncle->m_eColor = RB_BLACK;
        grand->m_eColor = RB_RED;
        x = grand;
        continue;
      }
      if (x == (parentIsLeft ? Right(parent) : Left(parent))) {
        x = parent;
        parentIsLeft ? LeftRotate(x) : RightRotate(x);
      }
      parent = Parent(x);
      grand = Parent(parent);
      parent->m_eColor = RB_BLACK;
      grand->m_eColor = RB_RED;
      parentIsLeft ? RightRotate(grand) : LeftRotate(grand);
    }
    Root()->m_eColor = RB_BLACK;
    Root()->m_pParent = m_pNil;
    return inserted;
  }

  // Releases every node and block; the nil node stays.
  void clear() {
    CNode* root = Root();
    if (root != nullptr && !IsNil(root)) RemovePostOrder(root);
    m_nCount = 0;
    if (ImmPlex* blocks = GetRealBlocks(m_pBlocks)) blocks->FreeDataChain(m_alloc);
    m_pBlocks = 0;
    m_pFree = 0;
    m_pRoot = m_pNil;
  }

  bool IsNil(const CNode* node) const { return node == Nil(); }
  void SetNil(std::uintptr_t& link) const { link = m_pNil; }

  CNode* GetRealNode(std::uintptr_t offset) const {
    return offset == 0 ? nullptr : reinterpret_cast<CNode*>(offset + m_alloc.GetStartBuf());
  }
  std::uintptr_t GetOffsetNode(const CNode* node) const {
    return node == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(node) - m_alloc.GetStartBuf();
  }
  ImmPlex* GetRealBlocks(std::uintptr_t offset) const {
    return offset == 0 ? nullptr : reinterpret_cast<ImmPlex*>(offset + m_alloc.GetStartBuf());
  }
  std::uintptr_t GetOffsetBlocks(const ImmPlex* block) const {
    return block == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(block) - m_alloc.GetStartBuf();
  }

  // In-order predecessor of node; null when node is the first.
  CNode* Predecessor(const CNode* node) const {
    if (!IsNil(Left(node))) return Maximum(Left(node));
    CNode* parent = Parent(node);
    while (!IsNilOrNull(parent) && node == Left(parent)) {
      node = parent;
      parent = Parent(parent);
    }
    return IsNilOrNull(parent) ? nullptr : parent;
  }

  // Rightmost node of the subtree at node; null for null or nil.
  CNode* Maximum(CNode* node) const {
    if (IsNilOrNull(node)) return nullptr;
    while (!IsNil(Right(node))) node = Right(node);
    return node;
  }

 protected:
  CNode* Root() const { return GetRealNode(m_pRoot); }
  CNode* Nil() const { return GetRealNode(m_pNil); }
  CNode* Left(const CNode* n) const { return GetRealNode(n->m_pLeft); }
  CNode* Right(const CNode* n) const { return GetRealNode(n->m_pRight); }
  CNode* Parent(const CNode* n) const { return GetRealNode(n->m_pParent); }
  bool IsNilOrNull(const CNode* n) const { return n == nullptr || IsNil(n); }

  // Links a new red leaf where key belongs, without rebalancing.
  CNode* InsertImpl(const K& key, const V& value) {
    CNode* node = NewNode(key, value);
    if (node == nullptr) return nullptr;
    CNode* parent = nullptr;
    for (CNode* x = Root(); !IsNil(x);) {
      parent = x;
      x = KTraits::CompareElementsOrdered(key, x->m_key) > 0 ? Right(x) : Left(x);
    }
    node->m_pParent = GetOffsetNode(parent);
    if (parent == nullptr)
      m_pRoot = GetOffsetNode(node);
    else if (KTraits::CompareElementsOrdered(key, parent->m_key) > 0)
      parent->m_pRight = GetOffsetNode(node);
    else
      parent->m_pLeft = GetOffsetNode(node);
    return node;
  }

  void LeftRotate(CNode* x) { Rotate(x, &CNode::m_pRight, &CNode::m_pLeft); }
  void RightRotate(CNode* x) { Rotate(x, &CNode::m_pLeft, &CNode::m_pRight); }

  // Rotation at x that lifts its child on the `up` side; `down` is the
  // other side (a left rotation lifts the right child).
  void Rotate(CNode* x, std::uintptr_t CNode::*up, std::uintptr_t CNode::*down) {
    if (x == nullptr) return;
    CNode* y = GetRealNode(x->*up);
    if (IsNilOrNull(y)) return;
    x->*up = y->*down;
    if (CNode* inner = GetRealNode(y->*down); !IsNilOrNull(inner)) inner->m_pParent = GetOffsetNode(x);
    y->m_pParent = x->m_pParent;
    CNode* parent = Parent(x);
    if (IsNilOrNull(parent))
      m_pRoot = GetOffsetNode(y);
    else if (x == Left(parent))
      parent->m_pLeft = GetOffsetNode(y);
    else
      parent->m_pRight = GetOffsetNode(y);
    y->*down = GetOffsetNode(x);
    x->m_pParent = GetOffsetNode(y);
  }

  // A red node holding key and value with nil children; null when no memory.
  CNode* NewNode(const K& key, const V& value) {
    static_assert(alignof(CNode) <= alignof(ImmPlex), "node blocks are not aligned for this entry");
    if (m_pFree == 0) {
      if (m_pNil == 0) {
        void* raw = m_alloc.Malloc(sizeof(CNode));
        if (raw == nullptr) return nullptr;
        std::memset(raw, 0, sizeof(CNode));
        // The sentinel is raw memory: only its color and links are used.
        auto* nil = static_cast<CNode*>(raw);
        m_pNil = GetOffsetNode(nil);
        nil->m_eColor = RB_BLACK;
        nil->m_pLeft = nil->m_pRight = nil->m_pParent = m_pNil;
        m_pRoot = m_pNil;
      }
      ImmPlex* blocks = GetRealBlocks(m_pBlocks);
      if (ImmPlex::Create(blocks, m_nBlockSize, sizeof(CNode), m_alloc) == nullptr) return nullptr;
      m_pBlocks = GetOffsetBlocks(blocks);
      auto* slots = static_cast<unsigned char*>(blocks->data());
      for (std::uint32_t i = m_nBlockSize; i-- > 0;) PushFree(slots + static_cast<std::size_t>(i) * sizeof(CNode));
    }
    void* slot = GetRealNode(m_pFree);
    std::memcpy(&m_pFree, slot, sizeof(m_pFree));
    CNode* node = new (slot) CNode(key, value);
    node->m_eColor = RB_RED;
    node->m_pLeft = node->m_pRight = node->m_pParent = m_pNil;
    ++m_nCount;
    return node;
  }

  void FreeNode(CNode* node) {
    node->~CNode();
    PushFree(node);
    --m_nCount;
  }

  void RemovePostOrder(CNode* node) {
    if (IsNilOrNull(node)) return;
    RemovePostOrder(Left(node));
    RemovePostOrder(Right(node));
    FreeNode(node);
  }

  // A free slot is raw memory holding only the offset of the next free slot.
  void PushFree(void* slot) {
    std::memcpy(slot, &m_pFree, sizeof(m_pFree));
    m_pFree = reinterpret_cast<std::uintptr_t>(slot) - m_alloc.GetStartBuf();
  }

  std::uintptr_t m_pRoot = 0;
  std::uint32_t m_nCount = 0;
  std::uintptr_t m_pFree = 0;
  std::uintptr_t m_pBlocks = 0;
  std::uint32_t m_nBlockSize;
  Allocator m_alloc;
  std::uintptr_t m_pNil = 0;
};

// An ordered map over ImmRBTree that holds each key once.
template <typename K, typename V, typename KTraits = CElementTraits<K>, typename VTraits = CElementTraits<V>,
          typename Allocator = ImmPlexAllocDefault>
class ImmRBMap {
  using Tree = ImmRBTree<K, V, KTraits, VTraits, Allocator>;

 public:
  using iterator = typename Tree::iterator;
  using const_iterator = typename Tree::const_iterator;

  explicit ImmRBMap(std::uint32_t nBlockSize = 10, const Allocator& alloc = Allocator()) : m_tree(nBlockSize, alloc) {}

  // Replaces the value of a key already present, else adds the entry;
  // end() when no memory is left for a new entry.
  iterator insert(const K& key, const V& value) {
    typename Tree::CNode* node = m_tree.Find(key);
    if (node != nullptr)
      node->m_value = value;
    else
      node = m_tree.RBInsert(key, value);
    return iterator(node, &m_tree);
  }

  iterator find(const K& key) { return m_tree.find(key); }
  const_iterator find(const K& key) const { return m_tree.find(key); }
  iterator end() { return m_tree.end(); }
  const_iterator end() const { return m_tree.end(); }

 private:
  Tree m_tree;
};

}  // namespace itl
