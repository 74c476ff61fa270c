// itl::ImmMap, the hash map: chains over a prime-sized bin array that follows
// the entry count, nodes carved from blocks (itl::ImmPlex) and recycled; key
// traits and an allocator class (C heap or t_heap) are parameters. The owner
// serialises access; a map that is only read may be read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/crt.h"

namespace itl {

// Allocator over the C library's malloc, realloc and free.
class ImmPlexAllocDefault {
 public:
  constexpr ImmPlexAllocDefault() : m_allocate(&std::malloc), m_reallocate(&std::realloc), m_release(&std::free) {}
  constexpr ImmPlexAllocDefault(const ImmPlexAllocDefault&) = default;
  ImmPlexAllocDefault& operator=(const ImmPlexAllocDefault&) = default;

  void* Malloc(std::size_t n) { return m_allocate(n); }
  void* Realloc(void* p, std::size_t n) { return m_reallocate(p, n); }
  void Free(void* p) { m_release(p); }
  static constexpr std::uintptr_t GetStartBuf() { return 0; }

 private:
  void* (*m_allocate)(std::size_t);
  void* (*m_reallocate)(void*, std::size_t);
  void (*m_release)(void*);
};

// A block of nodes: the link to the block made before it, then the nodes.
struct ImmPlex {
  ImmPlex* m_pNext;

  void* data() { return this + 1; }

  // Links a new block of count nodes of nodeSize bytes in front of head;
  // null, with the chain unchanged, when the allocator has no memory.
  template <typename Allocator>
  static ImmPlex* Create(ImmPlex*& head, std::size_t count, std::size_t nodeSize, Allocator& alloc) {
    auto* block = static_cast<ImmPlex*>(alloc.Malloc(sizeof(ImmPlex) + count * nodeSize));
    if (block == nullptr) return nullptr;
    block->m_pNext = head;
    head = block;
    return block;
  }

  template <typename Allocator>
  void FreeDataChain(Allocator& alloc) {
    ImmPlex* block = this;
    while (block != nullptr) {
      ImmPlex* next = block->m_pNext;
      alloc.Free(block);
      block = next;
    }
  }
};

// ---- traits ---------------------------------------------------------------
// A key-traits class offers Hash(key) -> uint32, CompareElements(a, b) ->
// equal, and, for ordered containers, CompareElementsOrdered(a, b) -> -1/0/1.

template <typename T>
struct CDefaultHashTraits {};

template <>
struct CDefaultHashTraits<unsigned int> {
  static std::uint32_t Hash(unsigned int v) { return v; }
};

template <>
struct CDefaultHashTraits<int> {
  static std::uint32_t Hash(int v) { return static_cast<std::uint32_t>(v); }
};

template <typename T>
struct CDefaultCompareTraits {
  static bool CompareElements(const T& a, const T& b) { return a == b; }
  static int CompareElementsOrdered(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

template <>
struct CDefaultCompareTraits<const char16_t*> {
  static bool CompareElements(const char16_t* a, const char16_t* b) { return crt_wcscmp(a, b) == 0; }
  static int CompareElementsOrdered(const char16_t* a, const char16_t* b) {
    const int r = crt_wcscmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
};

template <typename T>
struct CNoCaseHashTraits {};

// Case-insensitive (A-Z only) hash of a zero-terminated wide string.
std::uint32_t NoCaseStringHash(const char16_t* s);

template <>
struct CNoCaseHashTraits<const char16_t*> {
  static std::uint32_t Hash(const char16_t* s) { return NoCaseStringHash(s); }
};

template <typename T>
struct CNoCaseCompareTraits {};

template <>
struct CNoCaseCompareTraits<const char16_t*> {
  static bool CompareElements(const char16_t* a, const char16_t* b) { return crt_wcsicmp(a, b) == 0; }
  static int CompareElementsOrdered(const char16_t* a, const char16_t* b) {
    const int r = crt_wcsicmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
};

template <typename T>
struct CElementTraits : CDefaultHashTraits<T>, CDefaultCompareTraits<T> {};

template <typename T>
struct CNoCaseElementTraits : CNoCaseHashTraits<T>, CNoCaseCompareTraits<T> {};

// ---- the map ----------------------------------------------------------------

// The bin counts: the first prime of the table not below target, or target
// itself past the last prime.
std::uint32_t PickPrimeBinCount(std::uint32_t target);

template <typename K, typename V, typename KTraits = CElementTraits<K>, typename VTraits = CElementTraits<V>,
          typename Allocator = ImmPlexAllocDefault>
class ImmMap {
 public:
  class CPair {
   public:
    K m_key;
    V m_value;

   protected:
    explicit CPair(const K& key) : m_key(key) {}
  };

  class CNode : public CPair {
   public:
    CNode* m_pNext = nullptr;
    std::uint32_t m_nHash;

    CNode(const K& key, std::uint32_t hash) : CPair(key), m_nHash(hash) {}
  };

  template <typename NodePtr, typename MapPtr, typename PairPtr>
  class IteratorT {
   public:
    IteratorT() = default;
    IteratorT(NodePtr node, MapPtr map) : m_node(node), m_map(map) {}
    PairPtr operator->() const { return m_node; }
    auto& operator*() const { return *static_cast<PairPtr>(m_node); }
    IteratorT& operator++() {
      m_node = m_map->FindNextNode(m_node);
      return *this;
    }
    IteratorT operator++(int) {
      IteratorT old = *this;
      ++*this;
      return old;
    }
    bool operator==(const IteratorT& other) const { return m_node == other.m_node; }
    NodePtr GetNode() const { return m_node; }

   private:
    NodePtr m_node = nullptr;
    MapPtr m_map = nullptr;
  };
  using _Iterator = IteratorT<CNode*, const ImmMap*, CPair*>;
  using _Const_Iterator = IteratorT<const CNode*, const ImmMap*, const CPair*>;
  using iterator = _Iterator;
  using const_iterator = _Const_Iterator;

  explicit ImmMap(const Allocator& alloc, std::uint32_t nBins = 17, float fOptimalLoad = 0.75f,
                  float fLoThreshold = 0.25f, float fHiThreshold = 2.25f, std::uint32_t nBlockSize = 10)
      : m_nBins(nBins != 0 ? nBins : 1), m_nBlockSize(nBlockSize != 0 ? nBlockSize : 1), m_alloc(alloc) {
    SetOptimalLoad(fOptimalLoad, fLoThreshold, fHiThreshold, false);
  }
  ImmMap(const ImmMap&) = delete;
  ImmMap& operator=(const ImmMap&) = delete;
  ~ImmMap() { clear(); }

  // The entry of key, created when absent, holding value; end() when the
  // allocator has no memory for a new entry (the map is unchanged then).
  iterator insert(const K& key, const V& value) {
    CNode* node = FindOrCreate(key);
    if (node == nullptr) return end();
    node->m_value = value;
    return iterator(node, this);
  }

  // The value of key, the entry created when absent (its value is then unset
  // until assigned). Stops the process when no memory is left for an entry.
  V& operator[](const K& key) {
    CNode* node = FindOrCreate(key);
    if (node == nullptr) std::abort();
    return node->m_value;
  }

  iterator find(const K& key) { return iterator(Lookup(key), this); }
  const_iterator find(const K& key) const { return const_iterator(Lookup(key), this); }

  CNode* Lookup(const K& key) {
    std::uint32_t bin, hash;
    CNode* prev;
    return GetNode(key, bin, hash, prev);
  }
  const CNode* Lookup(const K& key) const {
    std::uint32_t bin, hash;
    CNode* prev;
    return GetNode(key, bin, hash, prev);
  }

  bool remove(const K& key) {
    std::uint32_t bin, hash;
    CNode* prev;
    CNode* node = GetNode(key, bin, hash, prev);
    if (node == nullptr) return false;
    RemoveNode(node, prev);
    return true;
  }

  void erase(iterator it) {
    CNode* node = it.GetNode();
    if (node == nullptr || m_ppBins == nullptr) return;
    CNode* prev = nullptr;
    for (CNode* n = m_ppBins[node->m_nHash % m_nBins]; n != nullptr; prev = n, n = n->m_pNext) {
      if (n == node) {
        RemoveNode(node, prev);
        return;
      }
    }
  }

  void clear() {
    DisableAutoRehash();
    if (m_ppBins != nullptr) {
      for (std::uint32_t bin = 0; bin < m_nBins; ++bin) {
        CNode* node = m_ppBins[bin];
        while (node != nullptr) {
          CNode* next = node->m_pNext;
          FreeNode(node);
          node = next;
        }
      }
      m_alloc.Free(m_ppBins);
      m_ppBins = nullptr;
    }
    m_nElements = 0;
    FreePlexes();
    EnableAutoRehash();
  }

  bool empty() const { return m_nElements == 0; }
  std::uint32_t size() const { return m_nElements; }

  iterator begin() { return iterator(GetStartPosition(), this); }
  iterator end() { return iterator(nullptr, this); }
  const_iterator begin() const { return const_iterator(GetStartPosition(), this); }
  const_iterator end() const { return const_iterator(nullptr, this); }

  // The first node of the lowest-numbered non-empty bin; null when empty.
  CNode* GetStartPosition() const {
    if (m_nElements == 0 || m_ppBins == nullptr) return nullptr;
    for (std::uint32_t bin = 0; bin < m_nBins; ++bin)
      if (m_ppBins[bin] != nullptr) return m_ppBins[bin];
    return nullptr;
  }

  // The node after node in iteration order (bins ascending, each chain front
  // to back); null at the end.
  CNode* FindNextNode(const CNode* node) const {
    if (node == nullptr || m_nBins == 0 || m_ppBins == nullptr) return nullptr;
    if (node->m_pNext != nullptr) return node->m_pNext;
    for (std::uint32_t bin = node->m_nHash % m_nBins + 1; bin < m_nBins; ++bin)
      if (m_ppBins[bin] != nullptr) return m_ppBins[bin];
    return nullptr;
  }

  void SetOptimalLoad(float fOptimalLoad, float fLoThreshold, float fHiThreshold, bool bRehashNow) {
    m_fOptimalLoad = fOptimalLoad;
    m_fLoThreshold = fLoThreshold;
    m_fHiThreshold = fHiThreshold;
    UpdateRehashThresholds();
    if (bRehashNow && (m_nElements > m_nHiRehashThreshold || m_nElements < m_nLoRehashThreshold))
      Rehash(PickSize(m_nElements));
  }

  void DisableAutoRehash() { ++m_nLockCount; }
  void EnableAutoRehash() { --m_nLockCount; }
  bool IsLocked() const { return m_nLockCount != 0; }

  // The node of key with the node before it in its chain; bin and hash are
  // returned even when the map has no bin array.
  CNode* GetNode(const K& key, std::uint32_t& bin, std::uint32_t& hash, CNode*& prev) const {
    hash = KTraits::Hash(key);
    bin = hash % m_nBins;
    prev = nullptr;
    if (m_ppBins == nullptr) return nullptr;
    for (CNode* node = m_ppBins[bin]; node != nullptr; prev = node, node = node->m_pNext)
      if (node->m_nHash == hash && KTraits::CompareElements(node->m_key, key)) return node;
    prev = nullptr;
    return nullptr;
  }

  // A new entry of key in bin; null when no memory is left.
  CNode* CreateNode(const K& key, std::uint32_t bin, std::uint32_t hash) {
    if (m_ppBins == nullptr && !InitHashTable(m_nBins, true)) return nullptr;
    return NewNode(key, bin, hash);
  }

  std::uint32_t PickSize(std::uint32_t n) const {
    const float target = static_cast<float>(n) / m_fOptimalLoad;
    if (!(target < 4294967296.0f)) return UINT32_MAX;  // also a NaN load
    return PickPrimeBinCount(target > 0.0f ? static_cast<std::uint32_t>(target) : 0);
  }

  // Replaces the bin array by one of n bins (n = 0: sized for the count);
  // without memory for it the map stays as it was.
  void Rehash(std::uint32_t n = 0) {
    if (n == 0) n = PickSize(m_nElements);
    if (n == m_nBins) return;
    if (m_ppBins == nullptr) {
      InitHashTable(n, false);
      return;
    }
    CNode** bins = AllocBins(n);
    if (bins == nullptr) return;
    for (std::uint32_t bin = 0; bin < m_nBins; ++bin) {
      CNode* node = m_ppBins[bin];
      while (node != nullptr) {
        CNode* next = node->m_pNext;
        const std::uint32_t target = node->m_nHash % n;
        node->m_pNext = bins[target];
        bins[target] = node;
        node = next;
      }
    }
    m_alloc.Free(m_ppBins);
    m_ppBins = bins;
    m_nBins = n;
    UpdateRehashThresholds();
  }

  bool InitHashTable(std::uint32_t n, bool bAllocNow) {
    if (n == 0) return false;
    if (m_ppBins != nullptr) {
      m_alloc.Free(m_ppBins);
      m_ppBins = nullptr;
    }
    if (bAllocNow) {
      m_ppBins = AllocBins(n);
      if (m_ppBins == nullptr) return false;
    }
    m_nBins = n;
    UpdateRehashThresholds();
    return true;
  }

 protected:
  CNode* FindOrCreate(const K& key) {
    std::uint32_t bin, hash;
    CNode* prev;
    CNode* node = GetNode(key, bin, hash, prev);
    return node != nullptr ? node : CreateNode(key, bin, hash);
  }

  CNode** AllocBins(std::uint32_t n) {
    auto** bins = static_cast<CNode**>(m_alloc.Malloc(static_cast<std::size_t>(n) * sizeof(CNode*)));
    if (bins != nullptr)
      for (std::uint32_t i = 0; i < n; ++i) bins[i] = nullptr;
    return bins;
  }

  CNode* NewNode(const K& key, std::uint32_t bin, std::uint32_t hash) {
    static_assert(alignof(CNode) <= alignof(ImmPlex), "node blocks are not aligned for this entry");
    if (m_pFree == nullptr) {
      ImmPlex* block = ImmPlex::Create(m_pBlocks, m_nBlockSize, sizeof(CNode), m_alloc);
      if (block == nullptr) return nullptr;
      auto* slots = static_cast<unsigned char*>(block->data());
      for (std::uint32_t i = m_nBlockSize; i-- > 0;) PushFree(slots + static_cast<std::size_t>(i) * sizeof(CNode));
    }
    void* slot = m_pFree;
    m_pFree = *static_cast<void**>(slot);
    CNode* node = new (slot) CNode(key, hash);
    ++m_nElements;
    node->m_pNext = m_ppBins[bin];
    m_ppBins[bin] = node;
    if (m_nElements > m_nHiRehashThreshold && !IsLocked()) Rehash(PickSize(m_nElements));
    return node;
  }

  void RemoveNode(CNode* node, CNode* prev) {
    if (prev == nullptr)
      m_ppBins[node->m_nHash % m_nBins] = node->m_pNext;
    else
      prev->m_pNext = node->m_pNext;
    FreeNode(node);
  }

  void FreeNode(CNode* node) {
    node->~CNode();
    PushFree(node);
    --m_nElements;
    if (m_nElements < m_nLoRehashThreshold && !IsLocked()) Rehash(PickSize(m_nElements));
    if (m_nElements == 0) FreePlexes();
  }

  // A free slot is raw memory holding only the link to the next free slot.
  void PushFree(void* slot) {
    *static_cast<void**>(slot) = m_pFree;
    m_pFree = slot;
  }

  void FreePlexes() {
    m_pFree = nullptr;
    if (m_pBlocks != nullptr) {
      m_pBlocks->FreeDataChain(m_alloc);
      m_pBlocks = nullptr;
    }
  }

  void UpdateRehashThresholds() {
    m_nHiRehashThreshold = ToCount(m_fHiThreshold * static_cast<float>(m_nBins));
    m_nLoRehashThreshold = ToCount(m_fLoThreshold * static_cast<float>(m_nBins));
    if (m_nLoRehashThreshold < 17) m_nLoRehashThreshold = 0;
  }

  // A float product truncated toward zero, held within the 32-bit range.
  static std::uint32_t ToCount(float v) {
    if (!(v > 0.0f)) return 0;
    if (!(v < 4294967296.0f)) return UINT32_MAX;
    return static_cast<std::uint32_t>(v);
  }

  CNode** m_ppBins = nullptr;
  std::uint32_t m_nElements = 0;
  std::uint32_t m_nBins;
  float m_fOptimalLoad = 0;
  float m_fLoThreshold = 0;
  float m_fHiThreshold = 0;
  std::uint32_t m_nHiRehashThreshold = UINT32_MAX;
  std::uint32_t m_nLoRehashThreshold = 0;
  int m_nLockCount = 0;
  std::uint32_t m_nBlockSize;
  ImmPlex* m_pBlocks = nullptr;
  void* m_pFree = nullptr;
  Allocator m_alloc;
};

}  // namespace itl
