/*
 * Keeps a fixed-capacity key/value cache in one byte area: a header, M + 1 bucket heads, two
 * t_linkOfFixedLen lists, then key slots, value slots and expiry stamps. InitMem or AttachToMem
 * fixes the geometry, and Layout derives every region's address from it. The entries list doubles
 * as the use queue; the chains list holds the per-bucket hash chains. Add takes an entry node,
 * evicting the queue head when none is free, and a chain node, then links both and copies key,
 * value and expiry. A lookup walks one chain, evicts an expired hit and moves a live hit to the
 * queue tail, so the head is the entry least recently added or found.
 */
#include "base/t_keyValueCacheFixedLen.h"

#include <cstring>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/n_byteCoding.h"

namespace {

// The area is little-endian and may sit at any address: every field goes
// through the byte-wise accessors.
using n_byteCoding::Get16;
using n_byteCoding::Set16;

// The list header is three uint16 (count, free head, used), and each node is three uint16 (next,
// previous, payload).
constexpr unsigned long kListHeader = 6;
constexpr unsigned long kNodeSize = 6;

// Cache header fields.
constexpr int kKeySlot = 0;
// The two slot sizes are int32. Every later header field is a uint16.
constexpr int kValueSlot = 4;
constexpr int kCount = 8;
constexpr int kMask = 10;
constexpr int kQueueHead = 12;
constexpr int kQueueTail = 14;
constexpr int kYear = 16;
constexpr int kMonth = 18;
constexpr int kDay = 20;
// The day field ends at byte 22. Two padding bytes bring the header to 24, where the bucket heads
// begin.
constexpr unsigned long kHeaderSize = 24;

// Slots hold an int16 length, so a slot never exceeds 32,768 bytes of text.
constexpr int kMaxSlot = 32768;

// Add requires a length below the slot size, so even a 32,768-byte slot keeps every stored length
// within int16.
bool GeometryFits(int keySlot, int valueSlot) {
  return keySlot >= 0 && keySlot <= kMaxSlot && valueSlot >= 0 && valueSlot <= kMaxSlot;
}

// Computed in 64 bits so a large count and slot size cannot wrap. 26 + 2M is the 24-byte header
// plus M + 1 bucket heads. Each entry adds K + 2 key bytes, V + 2 value bytes and a 4-byte expiry,
// hence K + V + 8. Example: K 16, V 32, C 4, M 3 gives 26 + 6 + 2 * 30 + 4 * 56 = 316.
uint64_t TotalSize(int keySlot, int valueSlot, uint16_t count, uint16_t mask) {
  const uint64_t c = count;
  return 26 + 2 * static_cast<uint64_t>(mask) + 2 * (kListHeader + kNodeSize * c) +
         c * static_cast<uint64_t>(static_cast<int64_t>(keySlot) + valueSlot + 8);
}

// Expiry stamps are 32-bit seconds, compared against this.
int32_t NowSeconds() { return crt__time32(nullptr); }

ZVSYSTEMTIME Today() {
  ZVSYSTEMTIME t{};
  ZVGetLocalTime(&t);
  return t;
}

// HashComp over at most maxLen bytes: Add and lookups never read a key past
// the length their caller gave.
uint16_t HashBounded(const unsigned char* key, size_t maxLen, uint16_t mask) {
  // Stops at maxLen or at the first zero byte, so a key with a zero inside hashes only its prefix.
  // Example: "AB" with mask 15 gives 17 * 5 + 0 = 85, then 85 * 5 + 1 = 426, and 426 & 15 = 10.
  // Unsigned wrap-around changes only bits above the mask.
  uint32_t h = 17;
  for (size_t i = 0; i < maxLen && key[i] != 0; ++i) h = h * 5 + key[i] - 65;
  return static_cast<uint16_t>(h & mask);
}

}  // namespace

// ---------------------------------------------------------------------------
// t_linkOfFixedLen

unsigned long t_linkOfFixedLen::GetTotalContentSize(uint16_t count) { return kListHeader + kNodeSize * count; }

// Records only the base and the count; callers write the header themselves.
void t_linkOfFixedLen::Bind(unsigned char* mem, uint16_t count) {
  header_ = mem;
  count_ = count;
}

// Once external_ is set, the list stays bound to that area. A heap-mode list can be laid out
// again, and owned_ then frees the old buffer. The count is written to the header so that
// AttachToMem elsewhere reads the same count.
bool t_linkOfFixedLen::InitMem(unsigned char* mem, unsigned long size, uint16_t count) {
  if (external_ != nullptr) return false;
  if (mem != nullptr) {
    // The size is checked before binding, so a short area leaves the object unbound.
    if (size < GetTotalContentSize(count)) return false;
    external_ = mem;
    owned_.reset();
    Bind(mem, count);
  } else {
    owned_ = std::make_unique<unsigned char[]>(GetTotalContentSize(count));
    Bind(owned_.get(), count);
  }
  Set16(header_, count);
  Reset();
  return true;
}

// The area must exceed the 6-byte header so the count is readable, and must hold that many nodes.
// A list that is already bound is refused.
bool t_linkOfFixedLen::AttachToMem(unsigned char* mem, unsigned long size) {
  if (mem == nullptr || header_ != nullptr || size <= kListHeader) return false;
  const uint16_t count = Get16(mem);
  if (size < GetTotalContentSize(count)) return false;
  external_ = mem;
  Bind(mem, count);
  return true;
}

// Empties the list without touching the nodes. A free head of count means an empty free list, and
// used = 0 makes GetAnUnusedNode hand out 0, 1, 2 and so on.
void t_linkOfFixedLen::Reset() {
  if (header_ == nullptr) return;
  SetFreeHead(count_);
  SetUsed(0);
}

// Node i starts at 6 + 6i; which is 0 for next, 1 for previous and 2 for payload. Example: node
// 2's payload is at 6 + 12 + 4 = 22.
uint16_t t_linkOfFixedLen::Field(uint16_t i, int which) const {
  if (header_ == nullptr || i >= count_) return count_;
  return Get16(header_ + kListHeader + kNodeSize * i + 2 * which);
}

void t_linkOfFixedLen::SetField(uint16_t i, int which, uint16_t v) {
  if (header_ == nullptr || i >= count_) return;
  Set16(header_ + kListHeader + kNodeSize * i + 2 * which, v);
}

// These header fields sit at bytes 2 and 4. Only Used tolerates an unbound list; the others rely
// on callers that checked header_.
uint16_t t_linkOfFixedLen::FreeHead() const { return Get16(header_ + 2); }
void t_linkOfFixedLen::SetFreeHead(uint16_t v) { Set16(header_ + 2, v); }
uint16_t t_linkOfFixedLen::Used() const { return header_ ? Get16(header_ + 4) : 0; }
void t_linkOfFixedLen::SetUsed(uint16_t v) { Set16(header_ + 4, v); }

// Recycled nodes, chained through next, come first; then the next never-used index. It fails only
// when all count nodes are taken.
bool t_linkOfFixedLen::GetAnUnusedNode(uint16_t& out) {
  if (header_ == nullptr) return false;
  const uint16_t free = FreeHead();
  if (free < count_) {
    out = free;
    SetFreeHead(Next(free));
    return true;
  }
  const uint16_t used = Used();
  if (used < count_) {
    out = used;
    SetUsed(static_cast<uint16_t>(used + 1));
    return true;
  }
  return false;
}

// The setters ignore index count, so unlinking a first or last node updates only the neighbour
// that exists. Callers fix their own head and tail. The freed node's previous becomes count, which
// the cache's IsLive reads as unlinked.
void t_linkOfFixedLen::DeleteFromLink(uint16_t i) {
  if (header_ == nullptr || i >= count_) return;
  const uint16_t next = Next(i);
  const uint16_t prev = Prev(i);
  SetNext(prev, next);
  SetPrev(next, prev);
  SetPrev(i, count_);
  SetNext(i, FreeHead());
  SetFreeHead(i);
}

// On an empty chain (head == count) the SetPrev on head is ignored, and i becomes the only node.
void t_linkOfFixedLen::InsertBeforeHead(uint16_t& head, uint16_t i) {
  if (i >= count_) return;
  SetPrev(i, count_);
  SetNext(i, head);
  SetPrev(head, i);
  head = i;
}

// On an empty queue the tail is count, so i becomes both head and tail.
void t_linkOfFixedLen::AppendToQuereTail(uint16_t& head, uint16_t& tail, uint16_t i) {
  if (i >= count_) return;
  SetNext(i, count_);
  SetPrev(i, tail);
  if (tail < count_)
    SetNext(tail, i);
  else
    head = i;
  tail = i;
}

void t_linkOfFixedLen::ShiftToTail(uint16_t& head, uint16_t& tail, uint16_t i) {
  // Leaving the tail alone also guarantees that next below is a real node, so SetPrev(next, prev)
  // takes effect.
  if (i == tail || i >= count_) return;
  const uint16_t next = Next(i);
  const uint16_t prev = Prev(i);
  // A node without a predecessor is the head, so its successor becomes the head.
  if (prev < count_)
    SetNext(prev, next);
  else
    head = next;
  SetPrev(next, prev);
  SetPrev(i, tail);
  SetNext(tail, i);
  tail = i;
  SetNext(i, count_);
}

// ---------------------------------------------------------------------------
// t_keyValueCacheFixedLen
//
// Area layout, for key slot K, value slot V, count C and mask M:
//   0   int32 K, int32 V, uint16 C, uint16 M, uint16 queue head, uint16 queue
//       tail, uint16 year, month, day (as the local calendar gives them), pad
//   24  M + 1 uint16 bucket heads (chain node, C when empty)
//       entry list, then chain list (t_linkOfFixedLen, 6 + 6C bytes each)
//       C key slots of K + 2 bytes: int16 length, key bytes, a zero byte
//       C value slots of V + 2 bytes: int16 length, value bytes
//       C int32 expiries: -1 for never, else seconds since 1970

unsigned t_keyValueCacheFixedLen::GetTotalContentSize(int keySlot, int valueSlot, uint16_t count, uint16_t mask) {
  // Narrowed to unsigned from the 64-bit TotalSize.
  return static_cast<unsigned>(TotalSize(keySlot, valueSlot, count, mask));
}

// Unbounded: it reads up to the first zero byte, so the key must be zero-terminated.
uint16_t t_keyValueCacheFixedLen::HashComp(const unsigned char* key, uint16_t mask) {
  return HashBounded(key, SIZE_MAX, mask);
}

// Writes the header with head and tail at count (empty), lays out both lists right after the
// bucket heads, then Layout sets the slot pointers and Reset empties buckets, lists and queue. In
// heap mode, mem and size become the owned buffer of exactly TotalSize bytes.
bool t_keyValueCacheFixedLen::InitMem(unsigned char* mem, unsigned long size, int keySlot, int valueSlot,
                                      uint16_t count, uint16_t mask) {
  if (external_ != nullptr || !GeometryFits(keySlot, valueSlot)) return false;
  const uint64_t total = TotalSize(keySlot, valueSlot, count, mask);
  if (mem != nullptr) {
    external_ = mem;
    if (size <= kHeaderSize || size < total) return false;
  } else {
    owned_ = std::make_unique<unsigned char[]>(total);
    mem = owned_.get();
    size = static_cast<unsigned long>(total);
  }
  n_byteCoding::SetS32(mem + kKeySlot, keySlot);
  n_byteCoding::SetS32(mem + kValueSlot, valueSlot);
  Set16(mem + kCount, count);
  Set16(mem + kMask, mask);
  Set16(mem + kQueueHead, count);
  Set16(mem + kQueueTail, count);
  keySlot_ = keySlot;
  valueSlot_ = valueSlot;
  count_ = count;
  mask_ = mask;
  // In heap mode the lists live in the owned buffer, freed as a whole.
  const unsigned long entriesAt = kHeaderSize + 2 * (mask + 1ul);
  // Example: M 3 puts the entries list at 24 + 8 = 32, and for C 4 the chains list at 32 + 30 =
  // 62.
  if (!entries_.InitMem(mem + entriesAt, size - entriesAt, count)) return false;
  const unsigned long chainsAt = entriesAt + t_linkOfFixedLen::GetTotalContentSize(count);
  if (!chains_.InitMem(mem + chainsAt, size - chainsAt, count)) return false;
  if (!Layout(mem, size)) return false;
  Reset();
  return inited_;
}

// The geometry is read from the header and checked before any offset is trusted. M + 1 must be a
// power of two: mask 7 passes (8 & 7 = 0), mask 6 fails (7 & 6 = 6), and mask 65535 passes because
// the sum is unsigned. The slots must fit, and size must hold TotalSize.
bool t_keyValueCacheFixedLen::AttachToMem(unsigned char* mem, unsigned long size) {
  if (mem == nullptr || external_ != nullptr || header_ != nullptr) return false;
  external_ = mem;
  if (size <= kHeaderSize) return false;
  const int keySlot = n_byteCoding::GetS32(mem + kKeySlot);
  const int valueSlot = n_byteCoding::GetS32(mem + kValueSlot);
  const uint16_t count = Get16(mem + kCount);
  const uint16_t mask = Get16(mem + kMask);
  if (((mask + 1u) & mask) != 0 || !GeometryFits(keySlot, valueSlot) ||
      size < TotalSize(keySlot, valueSlot, count, mask))
    return false;
  const unsigned long entriesAt = kHeaderSize + 2 * (mask + 1ul);
  if (!entries_.AttachToMem(mem + entriesAt, size - entriesAt)) return false;
  const unsigned long chainsAt = entriesAt + t_linkOfFixedLen::GetTotalContentSize(count);
  if (!chains_.AttachToMem(mem + chainsAt, size - chainsAt)) return false;
  // Both lists must index exactly the C entries the slots were sized for.
  if (entries_.Count() != count || chains_.Count() != count) return false;
  keySlot_ = keySlot;
  valueSlot_ = valueSlot;
  count_ = count;
  mask_ = mask;
  return Layout(mem, size);
}

// Slots follow the header, the bucket heads and the two lists. Values follow C key slots of K + 2
// bytes, and expiries follow C value slots of V + 2 bytes. Example: K 16, V 32, C 4, M 3 puts keys
// at 92, values at 164 and expiries at 300, ending at 316.
bool t_keyValueCacheFixedLen::Layout(unsigned char* mem, unsigned long size) {
  if (size < TotalSize(keySlot_, valueSlot_, count_, mask_)) return false;
  const unsigned long slotsAt = kHeaderSize + 2 * (mask_ + 1ul) + 2 * t_linkOfFixedLen::GetTotalContentSize(count_);
  header_ = mem;
  buckets_ = mem + kHeaderSize;
  keys_ = mem + slotsAt;
  values_ = keys_ + static_cast<unsigned long>(count_) * (keySlot_ + 2);
  expiries_ = values_ + static_cast<unsigned long>(count_) * (valueSlot_ + 2);
  inited_ = true;
  return true;
}

// Without bound lists and slot pointers, it returns inited_ unchanged. Slot bytes keep stale
// contents, but no node reaches them.
bool t_keyValueCacheFixedLen::Reset() {
  if (!entries_.BeAllocated() || !chains_.BeAllocated() || buckets_ == nullptr || keys_ == nullptr ||
      values_ == nullptr)
    return inited_;
  // b is 32-bit, so the loop ends even when mask_ is 65535.
  for (uint32_t b = 0; b <= mask_; ++b) SetBucket(static_cast<uint16_t>(b), count_);
  entries_.Reset();
  chains_.Reset();
  SetQueue(count_, count_);
  inited_ = true;
  return true;
}

// Each key slot is K + 2 bytes: an int16 length, the key and its terminating zero.
unsigned char* t_keyValueCacheFixedLen::KeySlot(uint16_t e) const {
  return keys_ + static_cast<unsigned long>(e) * (keySlot_ + 2);
}

unsigned char* t_keyValueCacheFixedLen::ValueSlot(uint16_t e) const {
  return values_ + static_cast<unsigned long>(e) * (valueSlot_ + 2);
}

// A bucket beyond the mask reads as an empty chain.
uint16_t t_keyValueCacheFixedLen::Bucket(uint16_t b) const { return b <= mask_ ? Get16(buckets_ + 2 * b) : count_; }

void t_keyValueCacheFixedLen::SetBucket(uint16_t b, uint16_t node) {
  if (b <= mask_) Set16(buckets_ + 2 * b, node);
}

uint16_t t_keyValueCacheFixedLen::QueueHead() const { return Get16(header_ + kQueueHead); }
uint16_t t_keyValueCacheFixedLen::QueueTail() const { return Get16(header_ + kQueueTail); }

void t_keyValueCacheFixedLen::SetQueue(uint16_t head, uint16_t tail) {
  Set16(header_ + kQueueHead, head);
  Set16(header_ + kQueueTail, tail);
}

// The key must be shorter than K so its zero byte fits, and the value shorter than V. Lifetime
// must be positive or -1. Existing entries for the key are not searched; the new chain node goes
// to the chain front, so lookups meet it first.
bool t_keyValueCacheFixedLen::Add(const char* key, int keyLen, const unsigned char* value, int valueLen, int lifetime) {
  if (!inited_ || key == nullptr || keyLen < 0 || keyLen >= keySlot_ || valueLen < 0 || valueLen >= valueSlot_ ||
      (value == nullptr && valueLen > 0) || (lifetime <= 0 && lifetime != -1))
    return false;
  uint16_t e = 0;
  if (!entries_.GetAnUnusedNode(e)) {
    WashOutHead();
    if (!entries_.GetAnUnusedNode(e)) return false;
  }
  uint16_t n = 0;
  if (!chains_.GetAnUnusedNode(n)) return false;

  const auto* k = reinterpret_cast<const unsigned char*>(key);
  // Bounding the hash by keyLen makes it equal HashComp of the terminated key when the key
  // contains no zero.
  const uint16_t b = HashBounded(k, static_cast<size_t>(keyLen), mask_);
  uint16_t chainHead = Bucket(b);
  chains_.InsertBeforeHead(chainHead, n);
  SetBucket(b, chainHead);
  // Each list's payload points to the other side. The chain node names its entry, and the entry
  // records its bucket so WashOutOne can find the chain.
  chains_.SetPayload(n, e);

  uint16_t head = QueueHead(), tail = QueueTail();
  entries_.AppendToQuereTail(head, tail, e);
  SetQueue(head, tail);
  entries_.SetPayload(e, b);

  unsigned char* ks = KeySlot(e);
  Set16(ks, static_cast<uint16_t>(keyLen));
  std::memcpy(ks + 2, key, static_cast<size_t>(keyLen));
  ks[2 + keyLen] = 0;
  unsigned char* vs = ValueSlot(e);
  Set16(vs, static_cast<uint16_t>(valueLen));
  if (valueLen > 0) std::memcpy(vs + 2, value, static_cast<size_t>(valueLen));
  // -1 is stored for never; otherwise the current seconds plus the lifetime.
  n_byteCoding::SetS32(expiries_ + 4ul * e, lifetime == -1 ? -1 : NowSeconds() + lifetime);
  return true;
}

// The hash is returned so a caller can repeat the lookup through GetByGivenHash.
const unsigned char* t_keyValueCacheFixedLen::HashGet(const char* key, int keyLen, int& valueLen, uint16_t& hash) {
  if (key == nullptr || keyLen < 0) return nullptr;
  hash = HashBounded(reinterpret_cast<const unsigned char*>(key), static_cast<size_t>(keyLen), mask_);
  return GetByGivenHash(key, keyLen, valueLen, hash);
}

const unsigned char* t_keyValueCacheFixedLen::GetByGivenHash(const char* key, int keyLen, int& valueLen,
                                                             uint16_t hash) {
  if (!inited_ || key == nullptr || keyLen < 0 || keyLen >= keySlot_ || hash > mask_) return nullptr;
  uint16_t e = count_;
  // At most C steps: a damaged chain that loops ends the walk.
  uint16_t node = Bucket(hash);
  for (uint32_t steps = 0; node < count_ && steps < count_; ++steps, node = chains_.Next(node)) {
    const uint16_t candidate = chains_.Payload(node);
    // A payload out of range is skipped, not followed.
    if (candidate >= count_) continue;
    const unsigned char* ks = KeySlot(candidate);
    if (Get16(ks) == keyLen && std::memcmp(ks + 2, key, static_cast<size_t>(keyLen)) == 0) {
      e = candidate;
      break;
    }
  }
  if (e >= count_) return nullptr;

  const int32_t expiry = n_byteCoding::GetS32(expiries_ + 4ul * e);
  // Non-positive stamps never expire, and a stamp equal to now is still live. An expired hit is
  // evicted and reported as absent.
  if (expiry > 0 && expiry < NowSeconds()) {
    WashOutOne(e);
    return nullptr;
  }
  const unsigned char* vs = ValueSlot(e);
  const int len = static_cast<int16_t>(Get16(vs));
  if (len < 0 || len >= valueSlot_) return nullptr;  // damaged slot
  uint16_t head = QueueHead(), tail = QueueTail();
  // A hit moves to the queue tail; this is why lookups write to the area.
  entries_.ShiftToTail(head, tail, e);
  SetQueue(head, tail);
  valueLen = len;
  return vs + 2;
}

// An entry is live when it was handed out and is linked into the use queue
// (the head, or a node with a predecessor). Evicting a free node would put
// it on the free list twice and hand it out twice.
bool t_keyValueCacheFixedLen::IsLive(uint16_t e) const {
  return e < count_ && e < entries_.Used() && (e == QueueHead() || entries_.Prev(e) < count_);
}

// Head and tail are fixed first, because DeleteFromLink does not know them; a sole entry leaves
// both at count. The chain node for e is then found in its bucket, walking at most C steps. When
// it is not found, node becomes count, which DeleteFromLink ignores.
void t_keyValueCacheFixedLen::WashOutOne(uint16_t e) {
  if (!inited_ || !IsLive(e)) return;
  uint16_t head = QueueHead(), tail = QueueTail();
  if (e == head) head = entries_.Next(e);
  if (e == tail) tail = head == tail ? count_ : entries_.Prev(e);
  SetQueue(head, tail);

  const uint16_t b = entries_.Payload(e);
  entries_.DeleteFromLink(e);

  uint16_t node = Bucket(b);
  if (node < count_ && chains_.Payload(node) == e) {
    SetBucket(b, chains_.Next(node));
  } else {
    for (uint32_t steps = 0; node < count_ && steps < count_ && chains_.Payload(node) != e; ++steps)
      node = chains_.Next(node);
    if (node < count_ && chains_.Payload(node) != e) node = count_;
  }
  chains_.DeleteFromLink(node);
}

void t_keyValueCacheFixedLen::WashOutHead() {
  // On an empty queue the head is count, which IsLive rejects.
  if (inited_) WashOutOne(QueueHead());
}

void t_keyValueCacheFixedLen::SetDateAsNow() {
  if (header_ == nullptr) return;
  const ZVSYSTEMTIME today = Today();
  Set16(header_ + kYear, today.wYear);
  Set16(header_ + kMonth, today.wMonth);
  Set16(header_ + kDay, today.wDay);
}

// Compares the stored local year, month and day with today's, so callers can tell whether
// SetDateAsNow ran on this calendar day.
bool t_keyValueCacheFixedLen::IsSameDate() const {
  if (header_ == nullptr) return false;
  const ZVSYSTEMTIME today = Today();
  return Get16(header_ + kYear) == today.wYear && Get16(header_ + kMonth) == today.wMonth &&
         Get16(header_ + kDay) == today.wDay;
}
