/*
 * Tests t_heap, an allocator that hands out aligned chunks from large trunks it gets through a
 * pluggable C-heap hook, along with its typed and string helpers, the HeapAllocatorT adapter and
 * the t_heapLink list. LoggedMalloc and LoggedFree record into the global g_log every trunk they
 * hand out and every trunk they take back. HeapTest::SetUp resets g_log before each fixture test.
 * The tests work out where trunks begin and end from those records and from the gaps between chunk
 * addresses. The HeapStrings tests use plain TEST, so SetUp does not run for them, and one of them
 * resets g_log itself.
 */
#include "base/t_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// C-heap functions that record every trunk request and release, and can be
// told to refuse requests.
struct TrunkLog {
  // Sizes passed to LoggedMalloc in call order; each equals the heap's trunk size plus kHeader, or
  // a padded oversized request plus kHeader.
  std::vector<std::size_t> requests;
  int releases = 0;
  // When set, LoggedMalloc returns null and records nothing, so requests lists only trunks
  // actually handed out.
  bool refuse = false;
};
// Global because allocate and release are plain function pointers that carry no context.
TrunkLog g_log;

void* LoggedMalloc(std::size_t n) {
  if (g_log.refuse) return nullptr;
  g_log.requests.push_back(n);
  return std::malloc(n);
}
void LoggedFree(void* p) {
  ++g_log.releases;
  std::free(p);
}

// The returned TAllocDefault goes to a t_heap constructor, which then gets and returns every trunk
// through the logging hooks.
TAllocDefault LoggedAlloc() {
  TAllocDefault alloc;
  alloc.allocate = &LoggedMalloc;
  alloc.release = &LoggedFree;
  return alloc;
}

using Header = allocator<unsigned char, TAllocDefault>::t_header;
// Every trunk request is the requested payload size plus this header.
constexpr std::size_t kHeader = sizeof(Header);
constexpr std::size_t kAlign = kHeapChunkAlign;

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = TrunkLog{}; }
  // Turns pointers into integers so tests can subtract addresses and check alignment.
  static std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
};

// Trunks are requested lazily, so a heap that never allocates costs no request and no release.
TEST_F(HeapTest, TakesNoMemoryUntilTheFirstRequest) {
  { t_heap heap(0x1FFF8, LoggedAlloc()); }
  EXPECT_TRUE(g_log.requests.empty());
  EXPECT_EQ(g_log.releases, 0);
}

// Alloc(1) is padded to kAlign, so second lies kAlign after first; kAlign + 1 rounds to 2 *
// kAlign, so fourth lies 2 * kAlign after third. All five fit, so exactly one trunk is requested.
TEST_F(HeapTest, ChunksAreAdjacentAndPaddedInsideOneTrunk) {
  t_heap heap(0x1FFF8, LoggedAlloc());
  void* first = heap.Alloc(1);
  void* second = heap.Alloc(1);
  void* third = heap.Alloc(kAlign + 1);
  void* fourth = heap.Alloc(0);
  void* fifth = heap.Alloc(1);
  ASSERT_EQ(g_log.requests, std::vector<std::size_t>{0x1FFF8 + kHeader});
  EXPECT_EQ(Addr(second) - Addr(first), kAlign);
  EXPECT_EQ(Addr(third) - Addr(second), kAlign);
  // A zero-byte request returns the free position and consumes nothing.
  EXPECT_EQ(Addr(fourth) - Addr(third), 2 * kAlign);
  EXPECT_EQ(fifth, fourth);
  EXPECT_EQ(Addr(first) % kAlign, 0u);
}

// With a 512-byte trunk, 496 bytes leave a 16-byte tail. The 24-byte request opens a second trunk,
// and later chunks come only from the newest trunk, so the 8 bytes land 24 bytes after next
// instead of in the tail.
TEST_F(HeapTest, ARequestThatDoesNotFitOpensATrunkAndAbandonsTheTail) {
  t_heap heap(512, LoggedAlloc());
  void* big = heap.Alloc(496);
  void* next = heap.Alloc(24);  // 16 bytes are left, 24 do not fit
  void* small = heap.Alloc(8);  // would fit the abandoned tail, goes to the new trunk
  ASSERT_EQ(g_log.requests.size(), 2u);
  EXPECT_EQ(Addr(small) - Addr(next), 24u);
  EXPECT_NE(big, nullptr);
}

// Unlike the zero-byte request in a partly used trunk, a zero-byte request when no free position
// remains still opens a trunk.
TEST_F(HeapTest, ExactFillAndOversizedRequests) {
  t_heap heap(512, LoggedAlloc());
  heap.Alloc(512);  // fills the first trunk
  heap.Alloc(0);    // even nothing opens the next one
  ASSERT_EQ(g_log.requests.size(), 2u);

  t_heap other(512, LoggedAlloc());
  // Frees heap's two trunks and clears the log so the comparison below sees only other's requests.
  heap.DeallocAll();
  g_log = TrunkLog{};
  void* huge = other.Alloc(1001);
  void* after = other.Alloc(4);
  // 1001 rounded up to the next multiple of kAlign. The oversized trunk is sized exactly to it, so
  // the next Alloc(4) opens a normal 512-byte trunk.
  const std::size_t padded = (1001 + kAlign - 1) / kAlign * kAlign;
  ASSERT_EQ(g_log.requests, (std::vector<std::size_t>{padded + kHeader, 512 + kHeader}));
  EXPECT_NE(huge, nullptr);
  EXPECT_NE(after, nullptr);
}

// Each 64-byte request fills a 64-byte trunk, so three trunks exist. Clear releases the two newer
// ones and rewinds the oldest, so the next chunk starts at first again without a new request.
TEST_F(HeapTest, ClearKeepsOnlyTheOldestTrunkAndReusesIt) {
  t_heap heap(64, LoggedAlloc());
  void* first = heap.Alloc(64);
  heap.Alloc(64);
  heap.Alloc(64);
  ASSERT_EQ(g_log.requests.size(), 3u);
  heap.Clear();
  EXPECT_EQ(g_log.releases, 2);
  EXPECT_EQ(heap.Alloc(8), first);
  EXPECT_EQ(g_log.requests.size(), 3u);
  heap.DeallocAll();
  EXPECT_EQ(g_log.releases, 3);
  // After DeallocAll no trunk is held, so Clear releases nothing and the next Alloc must request a
  // fresh trunk.
  heap.Clear();  // nothing held: nothing happens
  heap.Alloc(8);
  EXPECT_EQ(g_log.requests.size(), 4u);
}

// a uses 32 of 64 bytes, so each 64-byte request needs a new trunk and fails. The failure leaves
// the current trunk's free position untouched, so the next 32 bytes follow a directly.
TEST_F(HeapTest, ARefusedTrunkLeavesTheHeapUsable) {
  t_heap heap(64, LoggedAlloc());
  void* a = heap.Alloc(32);
  g_log.refuse = true;
  EXPECT_EQ(heap.Alloc(64), nullptr);
  EXPECT_EQ(heap.Calloc(64), nullptr);
  struct Big {
    char bytes[64];
  };
  EXPECT_EQ(heap.New<Big>(), nullptr);
  g_log.refuse = false;
  EXPECT_EQ(Addr(heap.Alloc(32)), Addr(a) + 32);
}

// Sizes at or near the 32-bit limit are refused before any trunk is requested, so no request is
// recorded.
TEST_F(HeapTest, RequestsBeyondThe32BitRangeFailWithoutTouchingTheHeap) {
  t_heap heap(64, LoggedAlloc());
  EXPECT_EQ(heap.Alloc(0xFFFFFFFFul), nullptr);
  EXPECT_EQ(heap.Alloc(UINT32_MAX - 1), nullptr);
  EXPECT_TRUE(g_log.requests.empty());
}

// Uses the default C-heap hooks. New runs the type's default initializer (value 42), Calloc
// zero-fills, and DupBin copies bytes but returns null for a null source.
TEST_F(HeapTest, TypedAllocationAndBinaryCopies) {
  struct Item {
    int value = 42;
  };
  t_heap heap(256);
  Item* item = heap.New<Item>();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->value, 42);

  auto* zeros = static_cast<unsigned char*>(heap.Calloc(13));
  ASSERT_NE(zeros, nullptr);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(zeros[i], 0);

  const char bytes[] = {1, 2, 3};
  auto* copy = static_cast<char*>(heap.DupBin(bytes, 3));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[2], 3);
  EXPECT_EQ(heap.DupBin(nullptr, 3), nullptr);
}

// Assignment makes the target use the source's trunks and hooks. A trunk held by both heaps is
// released only once, after both have let go: source.DeallocAll leaves releases at 1, and only the
// target's destruction brings it to 2.
TEST_F(HeapTest, AssignedHeapsShareTrunksAndReleaseEachOnce) {
  {
    t_heap source(64, LoggedAlloc());
    auto* text = static_cast<char*>(source.Alloc(8));
    text[0] = 'x';
    t_heap target(16);
    target.Alloc(8);  // the target's own trunk goes back to the C heap
    target = source;
    EXPECT_EQ(Addr(target.Alloc(8)), Addr(text) + 8);  // the source's trunk serves the target
    target.Clear();                                    // a shared oldest trunk is let go, never emptied
    EXPECT_EQ(g_log.releases, 0);
    // After Clear the target no longer uses the shared trunk, so this chunk comes from a second
    // trunk requested through the logging hooks it took over from source.
    EXPECT_NE(target.Alloc(8), text + 16);
    EXPECT_EQ(g_log.requests.size(), 2u);
    target = source;  // shares again: the target's trunk is released
    EXPECT_EQ(g_log.releases, 1);
    source.DeallocAll();
    EXPECT_EQ(text[0], 'x');  // still held by the target
    EXPECT_EQ(g_log.releases, 1);
  }
  EXPECT_EQ(g_log.releases, 2);
}

TEST_F(HeapTest, AdapterPrefixesTheSizeAndCopiesOnRealloc) {
  // An adapter over no heap returns null from both Malloc and Realloc.
  HeapAllocatorT<t_heap> none(nullptr);
  EXPECT_EQ(none.Malloc(8), nullptr);
  EXPECT_EQ(none.Realloc(nullptr, 8), nullptr);

  t_heap heap(256);
  HeapAllocatorT<t_heap> alloc(&heap);
  EXPECT_EQ(alloc.GetStartBuf(), 0u);
  // A null old pointer makes Realloc allocate. The chunk stays kAlign-aligned even with the size
  // the adapter stores in front of it.
  auto* p = static_cast<char*>(alloc.Realloc(nullptr, 4));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Addr(p) % kAlign, 0u);
  std::memcpy(p, "abcd", 4);
  // Growing copies the stored bytes into a new chunk. The heap never frees single chunks, so p
  // still reads abcd afterwards.
  auto* grown = static_cast<char*>(alloc.Realloc(p, 6));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::string(grown, 4), "abcd");
  EXPECT_EQ(std::string(p, 4), "abcd");  // the old chunk stays in the heap
  auto* shrunk = static_cast<char*>(alloc.Realloc(grown, 2));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::string(shrunk, 2), "ab");
  alloc.Free(shrunk);
}

// A position whose data pointer is null marks the end of the list.
std::vector<int> Walk(t_heapLink& list) {
  std::vector<int> out;
  for (auto pos = list.GetHeadPos(); list.GetDataPtr(pos) != nullptr; pos = list.GetNextPos(pos))
    out.push_back(*static_cast<int*>(list.GetDataPtr(pos)));
  return out;
}

TEST_F(HeapTest, LinkListInsertsAtHeadAndAtPositionsAndUnlinks) {
  t_heap heap(256);
  t_heapLink list;
  EXPECT_EQ(list.GetDataPtr(list.GetHeadPos()), nullptr);
  // InsertHead puts each new element in front, so 1, 2, 3 read back as 3, 2, 1.
  for (int v : {1, 2, 3}) *static_cast<int*>(list.InsertHead(heap, sizeof(int))) = v;
  EXPECT_EQ(Walk(list), (std::vector<int>{3, 2, 1}));

  // InsertAt puts the new element at this position, ahead of the element that held it, so 9 goes
  // before 2.
  auto second = list.GetNextPos(list.GetHeadPos());
  *static_cast<int*>(list.InsertAt(heap, second, sizeof(int))) = 9;
  EXPECT_EQ(Walk(list), (std::vector<int>{3, 9, 2, 1}));

  list.DeleteData(list.GetHeadPos());
  EXPECT_EQ(Walk(list), (std::vector<int>{9, 2, 1}));

  // Deleting during a walk: stay on the position after a deletion.
  for (auto pos = list.GetHeadPos(); list.GetDataPtr(pos) != nullptr;) {
    // DeleteData leaves pos naming the following element, so the walk advances only when nothing
    // was deleted.
    if (*static_cast<int*>(list.GetDataPtr(pos)) != 1)
      list.DeleteData(pos);
    else
      pos = list.GetNextPos(pos);
  }
  EXPECT_EQ(Walk(list), (std::vector<int>{1}));
  // The position after the last element holds nothing, so deleting it changes nothing.
  auto last = list.GetNextPos(list.GetHeadPos());
  list.DeleteData(last);  // links to nothing: no change
  EXPECT_EQ(Walk(list), (std::vector<int>{1}));
}

TEST_F(HeapTest, LinkListInsertionFailureLeavesTheListUnchanged) {
  // Even with a trunk size of 0, the first insert succeeds because a trunk is opened for the
  // request.
  t_heap heap(0, LoggedAlloc());
  t_heapLink list;
  *static_cast<int*>(list.InsertHead(heap, sizeof(int))) = 5;
  g_log.refuse = true;
  EXPECT_EQ(list.InsertHead(heap, sizeof(int)), nullptr);
  // A negative size fails the same way as a refused trunk, and the list keeps its single element.
  EXPECT_EQ(list.InsertHead(heap, -1), nullptr);
  EXPECT_EQ(Walk(list), (std::vector<int>{5}));
}

std::u16string LText(const unsigned char* lstr) {
  // An lstring holds its byte length in the first two bytes, and its data starts at offset 2.
  // GetLen returns bytes, so 6 bytes are 3 UTF-16 units.
  return std::u16string(reinterpret_cast<const char16_t*>(lstr + 2), n_lstring::GetLen(lstr) / 2);
}

// DupStrToSz and DupStrToLstr copy only the first n units, and an lstring made from 3 units
// records 6 bytes. DupBinToLstr records the raw byte count. The combine helpers treat a null
// operand as empty.
TEST(HeapStrings, CopiesOfWideStringsAndLstrings) {
  t_heap heap(0x1FFF8);
  EXPECT_EQ(std::u16string(heap.SzDup(u"abc")), u"abc");
  EXPECT_EQ(std::u16string(heap.DupStrToSz(u"abcdef", 2)), u"ab");

  unsigned char* l = heap.DupStrToLstr(u"abcdef", 3);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(n_lstring::GetLen(l), 6);
  EXPECT_EQ(LText(l), u"abc");

  unsigned char* copy = heap.LStrDup(l);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, l);
  EXPECT_EQ(LText(copy), u"abc");

  const char bytes[] = {'x', 'y', 'z'};
  unsigned char* bin = heap.DupBinToLstr(bytes, 3);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(n_lstring::GetLen(bin), 3);
  EXPECT_EQ(bin[4], 'z');

  unsigned char* joined = heap.strCombine(u"xyz", 2, l);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(LText(joined), u"xyabc");
  EXPECT_EQ(LText(heap.strCombine(u"xyz", 2, nullptr)), u"xy");
  EXPECT_EQ(LText(heap.LstrCombine(l, u"de")), u"abcde");
  EXPECT_EQ(LText(heap.LstrCombine(nullptr, u"de")), u"de");
  EXPECT_EQ(std::u16string(heap.SzCombine(u"ab", u"cd")), u"abcd");
  EXPECT_EQ(std::u16string(heap.SzCombine(nullptr, u"cd")), u"cd");
  EXPECT_EQ(std::u16string(heap.SzCombine(u"ab", nullptr)), u"ab");
}

TEST(HeapStrings, NullSourcesAndLengthLimitsGiveNullWithoutTakingMemory) {
  t_heap heap(0, LoggedAlloc());
  // This is a plain TEST, so SetUp never ran; the log must be cleared here.
  g_log = TrunkLog{};
  const std::u16string u1024(1024, u'a');
  const std::u16string u1023(1023, u'b');
  const std::u16string u255(255, u'c');
  const std::u16string u254(254, u'c');
  // Byte length 2 in the little-endian prefix, followed by one zero unit.
  std::vector<unsigned char> l2(4, 0);  // an lstring of one unit
  l2[0] = 2;
  EXPECT_EQ(heap.SzCombine(nullptr, nullptr), nullptr);
  EXPECT_EQ(heap.SzDup(nullptr), nullptr);
  EXPECT_EQ(heap.DupStrToSz(nullptr, 5), nullptr);
  EXPECT_EQ(heap.LStrDup(nullptr), nullptr);
  EXPECT_EQ(heap.DupStrToLstr(u"a", -1), nullptr);
  // Limits: SzCombine accepts 1024 + 1023 = 2047 units but refuses 2048. LstrCombine accepts 2 + 2
  // * 254 = 510 bytes and 1 + 2 * 255 = 511 bytes, but refuses 2 + 2 * 255 = 512. Every refusal
  // happens before any trunk is requested.
  EXPECT_EQ(heap.SzCombine(u1024.c_str(), u1024.c_str()), nullptr);  // 2,048 units
  EXPECT_EQ(heap.LstrCombine(l2.data(), u255.c_str()), nullptr);     // 512 bytes
  EXPECT_TRUE(g_log.requests.empty());

  char16_t* sz = heap.SzCombine(u1024.c_str(), u1023.c_str());
  ASSERT_NE(sz, nullptr);
  EXPECT_EQ(crt_wcslen(sz), 2047u);
  unsigned char* l = heap.LstrCombine(l2.data(), u254.c_str());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(n_lstring::GetLen(l), 510);
  unsigned char* l511 = heap.LstrCombine(heap.DupBinToLstr("x", 1), u255.c_str());
  ASSERT_NE(l511, nullptr);
  EXPECT_EQ(n_lstring::GetLen(l511), 511);
}

}  // namespace
