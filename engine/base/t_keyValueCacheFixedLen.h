// A fixed-capacity hash table of short byte-string keys and values, with
// least-recently-used eviction and optional per-entry expiry, laid out in a
// caller's memory area (a named block, a region of an image) or on the heap.
// Every link inside the area is a 16-bit index, so the layout does not depend
// on where the area is mapped. No locking: callers hold the lock that guards
// the area for every call, lookups included (they reorder the use queue).
#pragma once

#include <cstdint>
#include <memory>

// A doubly linked list of `count` nodes plus a free list, addressed by 16-bit
// index; the index `count` stands for "no node". Layout (little-endian):
// uint16 count, uint16 free head, uint16 used (nodes ever handed out), then
// per node uint16 next, uint16 previous, uint16 payload (free for the owner).
// Indices read from the area are checked before use, so a damaged area can
// scramble the list but never make it touch memory outside the area.
class t_linkOfFixedLen {
 public:
  t_linkOfFixedLen() = default;
  ~t_linkOfFixedLen() = default;
  t_linkOfFixedLen(const t_linkOfFixedLen&) = delete;
  t_linkOfFixedLen& operator=(const t_linkOfFixedLen&) = delete;

  static unsigned long GetTotalContentSize(uint16_t count);

  // Lays out an empty list of `count` nodes in mem (size bytes), or on the
  // heap when mem is null. Fails once bound to outside memory.
  bool InitMem(unsigned char* mem, unsigned long size, uint16_t count);
  // Binds to a list laid out earlier in mem, keeping its contents.
  bool AttachToMem(unsigned char* mem, unsigned long size);
  void Reset();
  bool BeAllocated() const { return header_ != nullptr; }

  bool GetAnUnusedNode(uint16_t& out);
  // Unlinks node i from its neighbours and puts it on the free list.
  void DeleteFromLink(uint16_t i);
  void InsertBeforeHead(uint16_t& head, uint16_t i);
  void AppendToQuereTail(uint16_t& head, uint16_t& tail, uint16_t i);
  void ShiftToTail(uint16_t& head, uint16_t& tail, uint16_t i);

  // Node fields; an index at or beyond the count reads as "no node" (count)
  // and is ignored by the setters.
  uint16_t Count() const { return count_; }
  uint16_t Next(uint16_t i) const { return Field(i, 0); }
  uint16_t Prev(uint16_t i) const { return Field(i, 1); }
  uint16_t Payload(uint16_t i) const { return Field(i, 2); }
  void SetPayload(uint16_t i, uint16_t v) { SetField(i, 2, v); }
  // Nodes handed out so far by the "never used" counter.
  uint16_t Used() const;

 private:
  uint16_t Field(uint16_t i, int which) const;
  void SetField(uint16_t i, int which, uint16_t v);
  void SetNext(uint16_t i, uint16_t v) { SetField(i, 0, v); }
  void SetPrev(uint16_t i, uint16_t v) { SetField(i, 1, v); }
  uint16_t FreeHead() const;
  void SetFreeHead(uint16_t v);
  void SetUsed(uint16_t v);
  void Bind(unsigned char* mem, uint16_t count);

  unsigned char* header_ = nullptr;
  unsigned char* external_ = nullptr;  // the caller's area; null when owned_
  std::unique_ptr<unsigned char[]> owned_;
  uint16_t count_ = 0;  // fixed when bound; bounds every index
};

class t_keyValueCacheFixedLen {
 public:
  t_keyValueCacheFixedLen() = default;
  ~t_keyValueCacheFixedLen() = default;
  t_keyValueCacheFixedLen(const t_keyValueCacheFixedLen&) = delete;
  t_keyValueCacheFixedLen& operator=(const t_keyValueCacheFixedLen&) = delete;

  // Bytes needed for key slots of keySlot bytes (keys of at most keySlot - 1
  // bytes), value slots of valueSlot bytes, count entries and mask + 1
  // buckets.
  static unsigned GetTotalContentSize(int keySlot, int valueSlot, uint16_t count, uint16_t mask);
  // 17, then h * 5 + byte - 65 for every byte up to the first zero, AND mask.
  static uint16_t HashComp(const unsigned char* key, uint16_t mask);

  // Lays out a new, empty cache in mem (size bytes), or on the heap when mem
  // is null. An object bound to outside memory cannot be bound again.
  bool InitMem(unsigned char* mem, unsigned long size, int keySlot, int valueSlot, uint16_t count, uint16_t mask);
  // Binds to a cache that another object, in any process, laid out in mem.
  // Refuses an area whose geometry does not fit its size.
  bool AttachToMem(unsigned char* mem, unsigned long size);
  bool Reset();
  bool IsInited() const { return inited_; }

  // Adds key -> value; lifetime in seconds, or -1 for never. Keys are
  // passed zero-terminated at keyLen. Evicts the least recently used entry
  // when full. A newer entry for the same key shadows the older one.
  bool Add(const char* key, int keyLen, const unsigned char* value, int valueLen, int lifetime);
  // The value stored for key, or null; the pointer stays valid until the
  // entry is evicted or the area released, and only under the area's lock.
  const unsigned char* HashGet(const char* key, int keyLen, int& valueLen, uint16_t& hash);
  const unsigned char* GetByGivenHash(const char* key, int keyLen, int& valueLen, uint16_t hash);
  void WashOutOne(uint16_t entry);
  void WashOutHead();

  void SetDateAsNow();
  bool IsSameDate() const;

 private:
  bool Layout(unsigned char* mem, unsigned long size);
  unsigned char* KeySlot(uint16_t e) const;
  unsigned char* ValueSlot(uint16_t e) const;
  uint16_t Bucket(uint16_t b) const;
  void SetBucket(uint16_t b, uint16_t node);
  uint16_t QueueHead() const;
  uint16_t QueueTail() const;
  void SetQueue(uint16_t head, uint16_t tail);
  bool IsLive(uint16_t e) const;

  t_linkOfFixedLen entries_;  // node e = entry e; payload = its bucket; links = use queue
  t_linkOfFixedLen chains_;   // bucket chains; payload = the entry of the node
  unsigned char* header_ = nullptr;
  unsigned char* buckets_ = nullptr;
  unsigned char* keys_ = nullptr;
  unsigned char* values_ = nullptr;
  unsigned char* expiries_ = nullptr;
  unsigned char* external_ = nullptr;       // recorded by the first InitMem/AttachToMem with memory
  std::unique_ptr<unsigned char[]> owned_;  // heap mode
  // Geometry, fixed when bound; every offset is computed from these, never
  // from the area again.
  int keySlot_ = 0;
  int valueSlot_ = 0;
  uint16_t count_ = 0;
  uint16_t mask_ = 0;
  bool inited_ = false;
};
