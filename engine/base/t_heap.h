// The arena heap: chunks bumped out of large trunks from the C heap, all given
// back at once by Clear(), DeallocAll(), assignment or destruction (objects in
// it are never destroyed). Its owner uses it from one thread at a time. Also
// HeapAllocatorT (containers over a heap) and t_heapLink (a list in a heap).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/crt.h"
#include "base/lstring.h"

// Every chunk size is padded to this granule, so chunks taken one after
// another from a trunk stay aligned for pointers and 64-bit numbers.
inline constexpr std::uint32_t kHeapChunkAlign = sizeof(void*);

// The allocation functions a heap draws its trunks from.
struct TAllocDefault {
  void* (*allocate)(std::size_t);
  void* (*reallocate)(void*, std::size_t);
  void (*release)(void*);

  constexpr TAllocDefault() : allocate(&std::malloc), reallocate(&std::realloc), release(&std::free) {}
  constexpr TAllocDefault(const TAllocDefault&) = default;
  constexpr TAllocDefault& operator=(const TAllocDefault&) = default;

  void* Malloc(std::size_t n) const { return allocate(n); }
  void Free(void* p) const { release(p); }
};

template <typename T, typename TAlloc>
class allocator;

// The core of the heap: the trunk chain and the bump allocation in it.
template <typename TAlloc>
class allocator<unsigned char, TAlloc> {
 public:
  // Header at the start of every trunk. `shares` counts the heaps whose
  // chain holds the trunk (assignment makes two heaps share a chain).
  struct t_header {
    std::uint32_t used;
    std::uint32_t shares;
    t_header* next;

    static constexpr std::size_t GetTrunkSize(std::size_t payload) { return payload + sizeof(t_header); }
    unsigned char* GetFirstBlock() { return reinterpret_cast<unsigned char*>(this + 1); }
    unsigned char* GetBlock(std::uint32_t offset) { return GetFirstBlock() + offset; }
    // Hook for filling fresh memory with a pattern; no pattern is written.
    void FillDirty(std::size_t) {}
  };

  constexpr explicit allocator(unsigned long trunkSize, const TAlloc& alloc = TAlloc())
      : m_alloc(alloc), m_current(nullptr), m_trunkSize(static_cast<std::uint32_t>(trunkSize)) {}
  allocator(const allocator&) = delete;
  virtual ~allocator() { DeallocAll(); }

  // Takes over the other heap's allocation functions, trunk size and trunk
  // chain. Both heaps then share the chain; each trunk goes back to the C
  // heap when the last heap holding it lets it go.
  allocator& operator=(const allocator& other) {
    if (this == &other) return *this;
    for (t_header* t = other.m_current; t != nullptr; t = t->next) ++t->shares;
    DeallocAll();
    m_alloc = other.m_alloc;
    m_trunkSize = other.m_trunkSize;
    m_current = other.m_current;
    return *this;
  }

  // A chunk of at least n bytes, or null when the C heap refuses a trunk
  // (the heap then stays as it was).
  void* Alloc(unsigned long n) {
    if (n > UINT32_MAX - (kHeapChunkAlign - 1)) return nullptr;
    const std::uint32_t m = (static_cast<std::uint32_t>(n) + kHeapChunkAlign - 1) & ~(kHeapChunkAlign - 1);
    const std::uint64_t used = m_current != nullptr ? m_current->used : m_trunkSize;
    if (used < m_trunkSize && used + m <= m_trunkSize) {
      unsigned char* chunk = m_current->GetBlock(m_current->used);
      m_current->used += m;
      return chunk;
    }
    const std::size_t payload = m > m_trunkSize ? m : m_trunkSize;
    auto* trunk = static_cast<t_header*>(m_alloc.Malloc(t_header::GetTrunkSize(payload)));
    if (trunk == nullptr) return nullptr;
    trunk->used = m;
    trunk->shares = 1;
    trunk->next = m_current;
    trunk->FillDirty(payload);
    m_current = trunk;
    return trunk->GetFirstBlock();
  }

  // Releases every trunk but the oldest, which becomes empty and current.
  // An oldest trunk shared with another heap cannot be emptied; it is let go
  // too and the next request takes a fresh trunk.
  void Clear() {
    if (m_current == nullptr) return;
    while (m_current->next != nullptr) m_current = Release(m_current);
    if (m_current->shares > 1) {
      m_current = Release(m_current);
      return;
    }
    m_current->FillDirty(m_trunkSize);
    m_current->used = 0;
  }

  void DeallocAll() {
    while (m_current != nullptr) m_current = Release(m_current);
  }

 protected:
  // Drops this heap's hold on a trunk and returns the trunk after it.
  t_header* Release(t_header* trunk) {
    t_header* next = trunk->next;
    if (--trunk->shares == 0) m_alloc.Free(trunk);
    return next;
  }

  TAlloc m_alloc;
  t_header* m_current;
  std::uint32_t m_trunkSize;
};

// Typed allocation and copies of wide strings and lstrings into the heap.
// Every function returns null when the heap cannot supply the chunk.
template <typename TAlloc>
class t_heapT : public allocator<unsigned char, TAlloc> {
  using Base = allocator<unsigned char, TAlloc>;

 public:
  constexpr explicit t_heapT(unsigned long trunkSize, const TAlloc& alloc = TAlloc()) : Base(trunkSize, alloc) {}
  t_heapT(const t_heapT&) = delete;
  t_heapT& operator=(const t_heapT&) = default;
  ~t_heapT() override = default;

  void* Malloc(unsigned long n) { return this->Alloc(n); }

  void* Calloc(unsigned long n) {
    void* p = this->Alloc(n);
    if (p != nullptr) std::memset(p, 0, n);
    return p;
  }

  // A chunk for one T; a class type is default-constructed in it, a scalar
  // is left unset. The heap never destroys it.
  template <typename T>
  T* New() {
    static_assert(alignof(T) <= kHeapChunkAlign, "heap chunks are not aligned for this type");
    void* p = this->Alloc(sizeof(T));
    return p != nullptr ? new (p) T : nullptr;
  }

  void* DupBin(const void* src, unsigned long n) {
    if (src == nullptr) return nullptr;
    void* p = this->Alloc(n);
    if (p != nullptr && n != 0) std::memcpy(p, src, n);
    return p;
  }

  // An lstring of the n bytes at src (the length word keeps n's low 16 bits).
  unsigned char* DupBinToLstr(const void* src, int n) { return MakeLstr(src, n, nullptr, 0); }

  // An lstring of the first count units of src.
  unsigned char* DupStrToLstr(const char16_t* src, int count) {
    return count < 0 || count > INT_MAX / 2 ? nullptr : MakeLstr(src, 2 * count, nullptr, 0);
  }

  // The first count units of src, zero-terminated; null for a null src.
  char16_t* DupStrToSz(const char16_t* src, int count) {
    if (src == nullptr || count < 0) return nullptr;
    return JoinSz(src, static_cast<std::size_t>(count), nullptr, 0);
  }

  char16_t* SzDup(const char16_t* src) { return src == nullptr ? nullptr : JoinSz(src, crt_wcslen(src), nullptr, 0); }

  // A copy of the whole lstring, length word included; null for null.
  unsigned char* LStrDup(const unsigned char* lstr) {
    if (lstr == nullptr) return nullptr;
    return static_cast<unsigned char*>(DupBin(lstr, static_cast<unsigned long>(n_lstring::GetLen(lstr)) + 2));
  }

  // a followed by b; either may be null (both null: null). Null when the
  // result would hold 2,048 units or more.
  char16_t* SzCombine(const char16_t* a, const char16_t* b) {
    if (a == nullptr) return SzDup(b);
    if (b == nullptr) return SzDup(a);
    const std::size_t la = crt_wcslen(a);
    const std::size_t lb = crt_wcslen(b);
    if (la + lb >= 2048) return nullptr;
    return JoinSz(a, la, b, lb);
  }

  // An lstring of the first count units of src followed by lstr's text.
  unsigned char* strCombine(const char16_t* src, int count, const unsigned char* lstr) {
    if (count < 0 || count > INT_MAX / 2) return nullptr;
    const int tail = n_lstring::GetCBLen(lstr);
    return MakeLstr(src, 2 * count, tail != 0 ? n_lstring::GetBase(lstr) : nullptr, tail);
  }

  // An lstring of lstr's text followed by the units of sz; null when that
  // text would reach 512 bytes.
  unsigned char* LstrCombine(const unsigned char* lstr, const char16_t* sz) {
    const int head = n_lstring::GetCBLen(lstr);
    const std::size_t tail = 2 * crt_wcslen(sz);
    if (static_cast<std::size_t>(head) + tail >= 512) return nullptr;
    return MakeLstr(head != 0 ? n_lstring::GetBase(lstr) : nullptr, head, sz, static_cast<int>(tail));
  }

 private:
  // An lstring of a's na bytes then b's nb bytes; null for a negative or
  // missing part.
  unsigned char* MakeLstr(const void* a, int na, const void* b, int nb) {
    if (na < 0 || nb < 0 || (a == nullptr && na != 0) || (b == nullptr && nb != 0)) return nullptr;
    const unsigned long total = static_cast<unsigned long>(na) + static_cast<unsigned long>(nb);
    auto* out = static_cast<unsigned char*>(this->Alloc(total + 2));
    if (out == nullptr) return nullptr;
    n_lstring::SetLen(out, static_cast<int>(total & 0xFFFF));
    if (na != 0) std::memcpy(out + 2, a, static_cast<std::size_t>(na));
    if (nb != 0) std::memcpy(out + 2 + na, b, static_cast<std::size_t>(nb));
    return out;
  }

  // a's la units then b's lb units and a zero unit.
  char16_t* JoinSz(const char16_t* a, std::size_t la, const char16_t* b, std::size_t lb) {
    auto* out = static_cast<char16_t*>(this->Alloc((la + lb + 1) * sizeof(char16_t)));
    if (out == nullptr) return nullptr;
    if (la != 0) std::memcpy(out, a, la * sizeof(char16_t));
    if (lb != 0) std::memcpy(out + la, b, lb * sizeof(char16_t));
    out[la + lb] = 0;
    return out;
  }
};

class t_heap : public t_heapT<TAllocDefault> {
 public:
  constexpr explicit t_heap(unsigned long trunkSize, const TAllocDefault& alloc = TAllocDefault())
      : t_heapT<TAllocDefault>(trunkSize, alloc) {}
  t_heap(const t_heap&) = delete;
  t_heap& operator=(const t_heap&) = default;
  ~t_heap() override = default;
};

// Allocator of the itl containers over a heap. Each chunk carries its size
// in a prefix so that Realloc knows how much to copy; Free does nothing.
template <typename THeap>
class HeapAllocatorT {
 public:
  constexpr explicit(false) HeapAllocatorT(THeap* heap) : m_heap(heap) {}
  constexpr HeapAllocatorT(const HeapAllocatorT&) = default;
  HeapAllocatorT& operator=(const HeapAllocatorT&) = default;

  void* Malloc(std::size_t n) {
    if (m_heap == nullptr || n > UINT32_MAX) return nullptr;
    auto* chunk = static_cast<unsigned char*>(m_heap->Alloc(n + kPrefix));
    if (chunk == nullptr) return nullptr;
    const auto size = static_cast<std::uint32_t>(n);
    std::memcpy(chunk, &size, sizeof(size));
    return chunk + kPrefix;
  }

  // A new chunk holding the old contents (at most n bytes); the old chunk
  // stays in the heap. Null, with p untouched, when no chunk is available.
  void* Realloc(void* p, std::size_t n) {
    if (m_heap == nullptr) return nullptr;
    if (p == nullptr) return Malloc(n);
    void* fresh = Malloc(n);
    if (fresh == nullptr) return nullptr;
    std::uint32_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(p) - kPrefix, sizeof(old));
    std::memcpy(fresh, p, old < n ? old : n);
    return fresh;
  }

  void Free(void*) {}
  static constexpr std::uintptr_t GetStartBuf() { return 0; }

 private:
  static constexpr std::size_t kPrefix = kHeapChunkAlign;
  THeap* m_heap;
};

// A singly linked list whose nodes live in a heap: each node is a link word
// followed by the payload. A position is the address of a link word (the
// head link or a node's own link); the node at a position is the one that
// link points to. The list owns nothing; its nodes go with the heap.
class t_heapLink {
 public:
  using t_pos = void**;
  using t_constPos = void* const*;

  t_heapLink() = default;

  t_pos GetHeadPos() { return &m_head; }
  t_constPos GetHeadPos() const { return &m_head; }
  t_pos GetNextPos(t_pos pos) { return static_cast<t_pos>(*pos); }
  t_constPos GetNextPos(t_constPos pos) const { return static_cast<t_constPos>(*pos); }
  void* GetDataPtr(t_pos pos) { return *pos != nullptr ? static_cast<t_pos>(*pos) + 1 : nullptr; }
  const void* GetDataPtr(t_constPos pos) const { return *pos != nullptr ? static_cast<t_constPos>(*pos) + 1 : nullptr; }

  // Links a new node of n payload bytes first; its payload, or null.
  void* InsertHead(t_heap& heap, int n) { return InsertAt(heap, GetHeadPos(), n); }
  // Links a new node of n payload bytes before the node at pos.
  void* InsertAt(t_heap& heap, t_pos pos, int n);
  // Unlinks the node at pos; pos then holds the node after it.
  void DeleteData(t_pos pos);

 private:
  void* m_head = nullptr;
};
