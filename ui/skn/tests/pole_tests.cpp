// The compound-document reader over documents of the fixture kit's writer:
// layouts it must read, damage it must refuse, and damage it must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/skn/pole.h"
#include "ui/skn/tests/kit/cfb_writer.h"
#include "ui/skn/tests/kit/skn_pack.h"

namespace pole_tests {
namespace {

using sknkit::Bytes;
using sknkit::CfbLayout;
using sknkit::CfbWriter;
using sknkit::PokeU16;
using sknkit::PokeU32;

// Checks the POLE compound-document reader against documents built by the kit's CfbWriter and
// wrapped by WrapSkn, opened both from memory and from a temporary file. Most tests ask the writer
// for its CfbLayout (sector offsets, FAT and mini FAT slot positions, chains), poke damage into
// the bytes at those positions, then open a Storage and read streams through Stream. Storage::open
// must come before any listing or stream works. result() then reports 0 when the document opens, 1
// for a bad skn wrapper, 2 for a bad signature or a short header, and 3 for inconsistent header
// fields.
constexpr std::size_t kPrefix = POLE::kSknPrefixSize;

// Gives deterministic filler in which each seed gives a different stream, so a misplaced sector
// shows up as a mismatch.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  // The i / 251 term shifts the sequence every 251 bytes so it does not repeat every 256; with
  // seed 3, byte 251 is (1757 + 3 + 1) mod 256 = 225.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
  return bytes;
}

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  // Fixed names, so each test that reuses a name overwrites the same file.
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// Reads a whole stream in one call; empty when it does not open.
Bytes ReadStream(POLE::Storage& storage, const std::string& path) {
  POLE::Stream stream(&storage, path);
  if (stream.fail()) return {};
  // The buffer is 64 bytes larger than the stream's size and is filled with 0xEE, so a read that
  // returns more than size bytes shows in the returned length instead of being capped by the
  // buffer.
  Bytes bytes(stream.size() + 64, 0xEE);
  bytes.resize(stream.read(bytes.data(), bytes.size()));
  return bytes;
}

// Copies the listing into a vector so it can be compared against an expected order.
std::vector<std::string> Entries(POLE::Storage& storage, const std::string& path) {
  const auto list = storage.entries(path);
  return {list.begin(), list.end()};
}

// Ignores open's boolean and returns only the result code, so refusal cases can compare codes.
int OpenResult(const Bytes& skn) {
  POLE::Storage storage(skn.data(), skn.size());
  storage.open();
  return storage.result();
}

// Feeds the same bytes through the path constructor so both ways of opening can be checked for the
// same result.
int OpenResultFromFile(const Bytes& skn) {
  const std::string path = TempPath("doc.skn");
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(sknkit::WriteFile(path, skn));
  POLE::Storage storage(path.c_str());
  storage.open();
  return storage.result();
}

// A document with streams on both sides of the mini-stream cutoff, an empty
// stream and a nested storage.
struct Sample {
  std::string path;
  Bytes bytes;
};

// The sizes sit around the 4096-byte mini-stream cutoff: 4095 goes to the mini stream and 4096 to
// ordinary sectors. The 9000-byte stream spans 18 sectors at shift 9 and 3 at shift 12, and one
// name is non-ASCII. The vector's order is the order the writer receives the streams.
std::vector<Sample> SampleStreams() {
  return {{"/skininfo-ver2.0.xml", Pattern(100, 1)},
          {"/big.png", Pattern(9000, 2)},
          {"/exact4095", Pattern(4095, 3)},
          {"/exact4096", Pattern(4096, 4)},
          {"/folder/a.txt", Pattern(10, 5)},
          {"/folder/sub/b.bin", Pattern(5000, 6)},
          {"/empty", {}},
          {"/同窗口的分割线.png", Pattern(70, 7)}};
}

// A nonzero fatSectors forces that many FAT sectors; the header lists only 109, so more than that
// needs DIFAT sectors.
Bytes SampleDocument(int shift, uint32_t fatSectors, CfbLayout* layout = nullptr) {
  CfbWriter writer(shift);
  for (const auto& sample : SampleStreams()) writer.addStream(sample.path, sample.bytes);
  if (fatSectors > 0) writer.forceFatSectors(fatSectors);
  return writer.build(layout);
}

struct LayoutCase {
  const char* label;
  int shift;
  uint32_t fatSectors;  // > 109 needs a DIFAT
  bool fromFile;
};

// Lets gtest print a case by its label.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class PoleLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PoleLayouts, OpensListsAndReadsEveryStream) {
  const LayoutCase& c = GetParam();
  CfbLayout layout;
  // The 33 trailing bytes after the document make the reader take the document's end from the
  // declared size, not from the end of the file.
  const Bytes skn = sknkit::WrapSkn(SampleDocument(c.shift, c.fatSectors, &layout), Pattern(33, 9));
  // Guards that the forced FAT size really produced a DIFAT, so the DIFAT cases test what their
  // labels claim.
  if (c.fatSectors > 109) {
    ASSERT_FALSE(layout.difatSectors.empty());
  }

  std::unique_ptr<POLE::Storage> storage;
  if (c.fromFile) {
    const std::string path = TempPath("layout.skn");
    ASSERT_TRUE(sknkit::WriteFile(path, skn));
    storage = std::make_unique<POLE::Storage>(path.c_str());
  } else {
    storage = std::make_unique<POLE::Storage>(skn.data(), skn.size());
  }
  ASSERT_TRUE(storage->open());
  ASSERT_TRUE(storage->open());  // reopening starts over
  EXPECT_EQ(storage->result(), POLE::Storage::Ok);

  // The writer's balanced tree of the root's seven children has the fourth
  // at its top; the listing goes self, left subtree, right subtree.
  EXPECT_EQ(Entries(*storage, "/"), (std::vector<std::string>{"exact4096", "big.png", "skininfo-ver2.0.xml",
                                                              "exact4095", "empty", "folder", "同窗口的分割线.png"}));
  EXPECT_EQ(Entries(*storage, "/folder"), (std::vector<std::string>{"sub", "a.txt"}));
  // A trailing slash on a storage path is accepted.
  EXPECT_EQ(Entries(*storage, "/folder/sub/"), (std::vector<std::string>{"b.bin"}));
  // Listing a stream gives nothing, because it has no children.
  EXPECT_TRUE(Entries(*storage, "/big.png").empty());
  EXPECT_TRUE(storage->isDirectory("/"));
  EXPECT_TRUE(storage->isDirectory("/folder/sub"));
  EXPECT_FALSE(storage->isDirectory("/folder/a.txt"));
  EXPECT_FALSE(storage->isDirectory("/nothing"));

  // Checks both the declared size and the bytes read for every sample stream.
  for (const auto& sample : SampleStreams()) {
    POLE::Stream stream(storage.get(), sample.path);
    ASSERT_FALSE(stream.fail()) << sample.path;
    EXPECT_EQ(stream.size(), sample.bytes.size()) << sample.path;
    EXPECT_EQ(ReadStream(*storage, sample.path), sample.bytes) << sample.path;
  }
}

// 300 FAT sectors leave 191 beyond the header's 109; a shift-9 DIFAT sector holds 127 of them plus
// a next link, so two DIFAT sectors are needed.
INSTANTIATE_TEST_SUITE_P(Documents, PoleLayouts,
                         ::testing::Values(LayoutCase{"shift9", 9, 0, false}, LayoutCase{"shift12", 12, 0, false},
                                           LayoutCase{"shift9_file", 9, 0, true},
                                           LayoutCase{"shift12_file", 12, 0, true},
                                           LayoutCase{"difat_shift9", 9, 110, false},
                                           LayoutCase{"difat_shift12", 12, 110, true},
                                           LayoutCase{"two_difat_sectors", 9, 300, false}),
                         [](const auto& p) { return std::string(p.param.label); });

// Byte offset, in the bare document, of byte `offset` of the stream at
// `path` as the writer stored it (mini stream or ordinary sectors).
std::size_t StoredAt(const CfbLayout& layout, const std::string& path, std::size_t size, std::size_t offset) {
  const auto& chain = *layout.chainOf(path);
  // Streams of 4096 bytes or more occupy ordinary sectors, so the chain holds sector numbers.
  if (size >= 4096) {
    return layout.sectorOffset(chain[offset / layout.sectorSize]) + offset % layout.sectorSize;
  }
  // Otherwise the chain holds 64-byte mini-sector numbers inside the mini stream, which is itself
  // stored in miniStreamChain. With chain[1] = 5 and offset 100, q = 5 * 64 + 36 = 356, which lies
  // in the first mini-stream sector at shift 9.
  const std::size_t q = std::size_t{chain[offset / 64]} * 64 + offset % 64;
  return layout.sectorOffset(layout.miniStreamChain[q / layout.sectorSize]) + q % layout.sectorSize;
}

// If the reader took either stream from the wrong kind of storage, it would read the unchanged
// pattern and miss the flipped byte.
TEST(PoleRead, TheCutoffPicksMiniStreamOrOrdinarySectors) {
  for (int shift : {9, 12}) {
    CfbLayout layout;
    Bytes doc = SampleDocument(shift, 0, &layout);
    // Change the first byte where each stream is stored; the reads must see it.
    Bytes small = Pattern(4095, 3), large = Pattern(4096, 4);
    small[0] ^= 0xFF;
    large[0] ^= 0xFF;
    // Only the stored byte changes; the document's structure stays intact.
    doc[StoredAt(layout, "/exact4095", 4095, 0)] = small[0];
    doc[StoredAt(layout, "/exact4096", 4096, 0)] = large[0];
    const Bytes skn = sknkit::WrapSkn(doc);
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open());
    EXPECT_EQ(ReadStream(storage, "/exact4095"), small) << shift;
    EXPECT_EQ(ReadStream(storage, "/exact4096"), large) << shift;
  }
}

TEST(PoleRead, ReadsInPiecesAdvanceToTheEnd) {
  const Bytes skn = sknkit::WrapSkn(SampleDocument(9, 0));
  POLE::Storage storage(skn.data(), skn.size());
  ASSERT_TRUE(storage.open());
  POLE::Stream stream(&storage, "/skininfo-ver2.0.xml");
  ASSERT_FALSE(stream.fail());
  std::vector<unsigned long> counts;
  Bytes all;
  for (int i = 0; i < 8; ++i) {
    unsigned char piece[16];
    const unsigned long n = stream.read(piece, sizeof piece);
    counts.push_back(n);
    all.insert(all.end(), piece, piece + n);
  }
  // 100 bytes in 16-byte pieces: six full pieces make 96, then 4, then 0 once at the end.
  EXPECT_EQ(counts, (std::vector<unsigned long>{16, 16, 16, 16, 16, 16, 4, 0}));
  EXPECT_EQ(all, Pattern(100, 1));
  EXPECT_EQ(stream.tell(), 100u);
  EXPECT_EQ(stream.getch(), -1);
  // Seeking backwards after reaching the end must still work.
  stream.seek(98);
  EXPECT_EQ(stream.getch(), Pattern(100, 1)[98]);
  stream.seek(3);
  EXPECT_EQ(stream.getch(), Pattern(100, 1)[3]);
}

TEST(PoleRead, OnlyTheLowWordOfTheSizeCounts) {
  CfbLayout layout;
  Bytes doc = SampleDocument(9, 0, &layout);
  // A directory entry's 64-bit stream size starts at byte 120, so byte 124 is its high word;
  // setting it to 1 must not change what is read.
  PokeU32(doc, layout.entryOffset[layout.entryOf("/big.png")] + 124, 1);
  const Bytes skn = sknkit::WrapSkn(doc);
  POLE::Storage storage(skn.data(), skn.size());
  ASSERT_TRUE(storage.open());
  EXPECT_EQ(ReadStream(storage, "/big.png"), Pattern(9000, 2));
}

TEST(PoleRead, StreamsOpenOnlyOnStreamPaths) {
  const Bytes skn = sknkit::WrapSkn(SampleDocument(9, 0));
  POLE::Storage storage(skn.data(), skn.size());
  {
    POLE::Stream early(&storage, "/big.png");
    // Before open, a stream fails and every listing is empty.
    EXPECT_TRUE(early.fail());  // not opened yet
    EXPECT_TRUE(storage.entries("/").empty());
  }
  ASSERT_TRUE(storage.open());
  // Storages and the root are not streams. A path without a leading slash or with one trailing
  // slash still opens, but an empty component ("//") does not.
  const struct {
    const char* path;
    bool opens;
  } cases[] = {{"", false},
               {"/", false},
               {"/folder", false},
               {"/folder/", false},
               {"/missing", false},
               {"/big.png/x", false},
               {"/folder/sub/b.bin", true},
               {"folder/a.txt", true},
               {"/folder/a.txt/", true},
               {"/folder//a.txt", false}};
  for (const auto& c : cases) {
    POLE::Stream stream(&storage, c.path);
    EXPECT_EQ(!stream.fail(), c.opens) << c.path;
    unsigned char byte;
    // A failed stream reports size 0 and reads nothing.
    if (!c.opens) {
      EXPECT_EQ(stream.size(), 0u) << c.path;
      EXPECT_EQ(stream.read(&byte, 1), 0u) << c.path;
    } else {
      // fullName returns the path as the caller gave it, for example "folder/a.txt" with no
      // leading slash.
      EXPECT_EQ(stream.fullName(), c.path);
    }
  }
}

// Stored names: the length field, the terminator, odd lengths and the
// characters of the name.
TEST(PoleNames, StoredNamesAsListedAndFound) {
  // lengthField is in bytes. 40 covers 19 characters and the terminator, which is dropped. A field
  // over 64 is read as 32 units. An odd 3 yields two units, "ab". 6 with no terminator gives
  // "abc". A surrogate pair becomes two three-byte sequences rather than one four-byte one, so the
  // proper UTF-8 spelling misses. Zero hides the entry entirely.
  const struct {
    const char* label;
    std::u16string units;
    uint16_t lengthField;
    std::string listed;  // empty: the entry is not valid and not listed
    std::string finds;
    std::string missesWith;
  } cases[] = {
      {"terminated", std::u16string(u"skininfo-ver2.0.xml") + u'\0', 40, "skininfo-ver2.0.xml", "/skininfo-ver2.0.xml",
       "/skininfo-ver2.0.XML"},
      {"over 64 reads 32 units", std::u16string(32, u'a'), 70, std::string(32, 'a'), "/" + std::string(32, 'a'),
       "/" + std::string(31, 'a')},
      {"odd length takes one more byte", u"abc", 3, "ab", "/ab", "/abc"},
      {"without terminator", u"abc", 6, "abc", "/abc", "/ab"},
      {"control character first", std::u16string(u"\x05Summary") + u'\0', 18, "\x05Summary", "/\x05Summary",
       "/Summary"},
      {"Chinese", std::u16string(u"同窗口") + u'\0', 8, "同窗口", "/同窗口", "/同窗"},
      {"surrogates encoded one by one", std::u16string(u"\U0001F600") + u'\0', 6, "\xED\xA0\xBD\xED\xB8\x80",
       "/\xED\xA0\xBD\xED\xB8\x80", "/\U0001F600"},
      {"length zero", u"hidden", 0, "", "", "/hidden"},
  };
  for (const auto& c : cases) {
    CfbWriter writer(9);
    writer.addStream("/x", Pattern(30, 1));
    writer.addStream("/other", Pattern(30, 2));  // the top of the root's tree
    // Overwrites the stored name units and the length field of /x, leaving its data alone.
    writer.setRawName("/x", c.units, c.lengthField);
    const Bytes skn = sknkit::WrapSkn(writer.build());
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open()) << c.label;
    const auto listed = Entries(storage, "/");
    // An empty `listed` marks the cases where the entry must be absent from the listing.
    if (c.listed.empty()) {
      EXPECT_EQ(listed, (std::vector<std::string>{"other"})) << c.label;
    } else {
      EXPECT_EQ(listed, (std::vector<std::string>{"other", c.listed})) << c.label;
      EXPECT_EQ(ReadStream(storage, c.finds), Pattern(30, 1)) << c.label;
    }
    // Each miss differs from the found name only slightly (case, one unit more or less, or another
    // encoding), so matching must be exact.
    EXPECT_TRUE(POLE::Stream(&storage, c.missesWith).fail()) << c.label;
  }
}

// Children k0..kn-1 of the root, some renamed "dup": the lookup searches each
// entry, then its right subtree, then its left subtree.
TEST(PoleNames, OfTwoEqualNamesTheSearchOrderDecides) {
  // With five balanced children the top is k2, its right subtree has k4 above k3, and its left
  // subtree has k1 above k0; the search order is therefore 2 4 3 1 0. In the chained cases,
  // `found` is the child whose data the lookup of /dup must return.
  const struct {
    const char* label;
    int kids;
    int chain;  // 0 balanced, 1 right links, 2 left links
    std::vector<int> dups;
    int found;
  } cases[] = {
      {"balanced 3: right before left", 3, 0, {0, 2}, 2},
      {"balanced 5: right subtree first", 5, 0, {0, 3}, 3},  // search order 2 4 3 1 0
      {"balanced 5: top of right subtree", 5, 0, {1, 4}, 4},
      {"balanced 5: self first", 5, 0, {2, 4}, 2},
      {"right chain", 4, 1, {1, 3}, 1},
      {"left chain", 4, 2, {2, 3}, 2},
  };
  for (const auto& c : cases) {
    CfbWriter writer(9);
    for (int i = 0; i < c.kids; ++i) writer.addStream("/k" + std::to_string(i), Pattern(20, static_cast<unsigned>(i)));
    // The length 8 bytes covers "dup" and its terminator.
    for (int i : c.dups) writer.setRawName("/k" + std::to_string(i), std::u16string(u"dup") + u'\0', 8);
    // Replaces the writer's balanced tree with a one-sided sibling chain; true makes it use left
    // links.
    if (c.chain != 0) writer.chainSiblings("/", c.chain == 2);
    const Bytes skn = sknkit::WrapSkn(writer.build());
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open()) << c.label;
    // Each child's seed is its index, so the bytes read show which duplicate was found.
    EXPECT_EQ(ReadStream(storage, "/dup"), Pattern(20, static_cast<unsigned>(c.found))) << c.label;
  }
}

// Sibling links that run in a circle end both the lookup and the listing.
TEST(PoleNames, SiblingLoopsEnd) {
  // In each case a link of the chain is pointed back at an earlier child or at the same child,
  // which makes a cycle.
  const struct {
    const char* label;
    bool useLeft;
    int from;  // this child's link ...
    int to;    // ... points back to this one
  } cases[] = {{"right chain back to the first", false, 2, 0},
               {"left chain back to the first", true, 2, 0},
               {"right link back to the middle", false, 2, 1},
               {"last left link to itself", true, 2, 2}};
  for (const auto& c : cases) {
    CfbWriter writer(9);
    for (int i = 0; i < 3; ++i) writer.addStream("/k" + std::to_string(i), Pattern(20, static_cast<unsigned>(i)));
    writer.chainSiblings("/", c.useLeft);
    CfbLayout layout;
    Bytes doc = writer.build(&layout);
    const auto from = layout.entryOf("/k" + std::to_string(c.from));
    // Overwrites the left or right sibling link of child `from` with the directory index of child
    // `to`.
    PokeU32(doc, layout.entryOffset[from] + (c.useLeft ? sknkit::kDirLeft : sknkit::kDirRight),
            layout.entryOf("/k" + std::to_string(c.to)));
    const Bytes skn = sknkit::WrapSkn(doc);
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open()) << c.label;
    // Each child is listed exactly once even though the links loop.
    EXPECT_EQ(Entries(storage, "/"), (std::vector<std::string>{"k0", "k1", "k2"})) << c.label;
    // A lookup for a missing name must end rather than circle forever.
    EXPECT_TRUE(POLE::Stream(&storage, "/missing").fail()) << c.label;
    EXPECT_EQ(ReadStream(storage, "/k2"), Pattern(20, 2)) << c.label;
  }
}

// Places beyond the document size read as zero, even where the skn file
// goes on with its trailing bytes; the rest of the stream is unaffected.
TEST(PoleRead, BytesBeyondTheDocumentAreZero) {
  // Exactly nine 512-byte sectors, so the stream's last sector is the document's last.
  const Bytes data = Pattern(9 * 512, 11);
  const Bytes trailing = Pattern(2048, 77);
  CfbWriter writer(9);
  writer.addStream("/big", data);
  CfbLayout layout;
  Bytes doc = writer.build(&layout);
  const auto chain = *layout.chainOf("/big");
  ASSERT_EQ(chain.size(), 9u);
  ASSERT_EQ(chain.back(), layout.sectorCount - 1);  // the stream ends the document

  {  // The third sector of the chain is replaced by the first sector past the end.
    Bytes damaged = doc;
    // The first sector number past the document; its FAT slot exists because the FAT has room
    // beyond the sectors in use.
    const uint32_t beyond = layout.sectorCount;
    // chain[1] now links to `beyond`, and `beyond` links on to chain[3], so the chain skips
    // chain[2]. The third sector of the stream now lies where the skn file holds its trailing
    // bytes.
    PokeU32(damaged, layout.fatValueOffset[chain[1]], beyond);
    PokeU32(damaged, layout.fatValueOffset[beyond], chain[3]);
    const Bytes skn = sknkit::WrapSkn(damaged, trailing);
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open());
    Bytes expected = data;
    // That third sector, bytes 1024 to 1535, must read as zero rather than as the trailing
    // pattern.
    std::fill(expected.begin() + 2 * 512, expected.begin() + 3 * 512, 0);
    EXPECT_EQ(ReadStream(storage, "/big"), expected);
  }
  {  // The document size cuts the last sector short.
    // The declared document size is now 100 bytes shorter, so the last 100 bytes of the final
    // sector lie in the trailing area and read as zero.
    const Bytes cut(doc.begin(), doc.end() - 100);
    const Bytes skn = sknkit::WrapSkn(cut, trailing);
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open());
    Bytes expected = data;
    std::fill(expected.end() - 100, expected.end(), 0);
    EXPECT_EQ(ReadStream(storage, "/big"), expected);
  }
}

// Damage the reader survives: the document opens, the damaged stream yields
// what its shortened chain holds, and every other stream reads whole.
TEST(PoleDamage, CircularChainsEndAtTheFirstSectorMetTwice) {
  using Damage = std::function<void(Bytes&, const CfbLayout&)>;
  // An empty `stream` means no stream loses bytes in that case.
  const struct {
    const char* label;
    uint32_t fatSectors;
    Damage damage;
    std::string stream;  // the stream that loses bytes, if any
    std::size_t bytesLeft;
  } cases[] = {
      {"stream chain", 0,
       [](Bytes& d, const CfbLayout& l) {
         const auto& c = *l.chainOf("/big.png");
         // The chain becomes 0 1 2 3 1; it ends when sector 1 is met again, so four sectors
         // remain, 2048 bytes.
         PokeU32(d, l.fatValueOffset[c[3]], c[1]);
       },
       "/big.png", 4 * 512},
      {"mini chain", 0,
       [](Bytes& d, const CfbLayout& l) {
         const auto& c = *l.chainOf("/skininfo-ver2.0.xml");
         // The first mini sector links to itself, so only its 64 bytes remain.
         PokeU32(d, l.miniFatValueOffset[c[0]], c[0]);
       },
       "/skininfo-ver2.0.xml", 64},
      {"directory chain", 0,
       [](Bytes& d, const CfbLayout& l) { PokeU32(d, l.fatValueOffset[l.dirChain.back()], l.dirChain.front()); }, "",
       0},
      {"mini stream chain", 0,
       [](Bytes& d, const CfbLayout& l) {
         // The last mini-stream sector links back to the first; every stream must still read
         // whole.
         PokeU32(d, l.fatValueOffset[l.miniStreamChain.back()], l.miniStreamChain.front());
       },
       "", 0},
      {"DIFAT chain", 300,
       [](Bytes& d, const CfbLayout& l) {
         // The first DIFAT sector names itself as the next one.
         PokeU32(d, l.sectorOffset(l.difatSectors[0]) + l.sectorSize - 4, l.difatSectors[0]);
       },
       "", 0},
  };
  for (const auto& c : cases) {
    CfbLayout layout;
    Bytes doc = SampleDocument(9, c.fatSectors, &layout);
    // The directory must span at least two sectors, so linking its last sector to its first makes
    // a loop across sectors.
    ASSERT_GE(layout.dirChain.size(), 2u);
    c.damage(doc, layout);
    const Bytes skn = sknkit::WrapSkn(doc);
    POLE::Storage storage(skn.data(), skn.size());
    ASSERT_TRUE(storage.open()) << c.label;
    for (const auto& sample : SampleStreams()) {
      Bytes expected = sample.bytes;
      // Only the damaged stream is cut, to bytesLeft; all the others must still match in full.
      if (sample.path == c.stream) expected.resize(c.bytesLeft);
      EXPECT_EQ(ReadStream(storage, sample.path), expected) << c.label << " " << sample.path;
    }
  }
}

// FAT sector number i maps sectors 128i to 128i + 127 (shift 9). Moving the
// last two sectors of a stream to sectors that the 237th FAT sector maps
// makes the link between them depend on the second DIFAT sector, which the
// reader reaches through the last word of the first.
TEST(PoleDamage, FatSectorsListedInTheSecondDifatSectorAreUsed) {
  CfbLayout layout;
  Bytes doc = SampleDocument(9, 300, &layout);
  ASSERT_EQ(layout.difatSectors.size(), 2u);
  const std::size_t S = layout.sectorSize;
  // The header lists FAT sectors 0 to 108 and the first DIFAT sector lists 109 to 235, so FAT
  // sector 236 is the first entry of the second. It maps sectors 30208 to 30335, and moved = 236 *
  // 128 + 3 = 30211.
  const uint32_t moved = (109 + 127) * 128 + 3;
  const auto& chain = *layout.chainOf("/big.png");
  const std::size_t n = chain.size();
  // Sector s starts at (s + 1) * S, after the header sector, so this length ends exactly after
  // sector moved + 1.
  doc.resize((moved + 3) * S, 0);
  // Copies the stream's last two sectors to `moved` and `moved` + 1, then zeroes the originals, so
  // reading from the old places would give wrong bytes.
  for (uint32_t i = 0; i < 2; ++i) {
    const auto from = doc.begin() + static_cast<std::ptrdiff_t>(layout.sectorOffset(chain[n - 2 + i]));
    std::copy_n(from, S, doc.begin() + static_cast<std::ptrdiff_t>(layout.sectorOffset(moved + i)));
    std::fill_n(from, S, 0);
  }
  // The third-to-last sector now links to `moved`, so the chain passes through FAT slots that only
  // the second DIFAT sector reaches.
  PokeU32(doc, layout.fatValueOffset[chain[n - 3]], moved);
  PokeU32(doc, layout.fatValueOffset[moved], moved + 1);
  // 0xFFFFFFFE marks the end of a chain in the compound-document format.
  PokeU32(doc, layout.fatValueOffset[moved + 1], 0xFFFFFFFE);
  const Bytes skn = sknkit::WrapSkn(doc);
  POLE::Storage storage(skn.data(), skn.size());
  ASSERT_TRUE(storage.open());
  for (const auto& sample : SampleStreams()) EXPECT_EQ(ReadStream(storage, sample.path), sample.bytes) << sample.path;
}

// Documents refused at open, with the result telling why.
TEST(PoleDamage, RefusedWithTheOpenResult) {
  using Damage = std::function<void(Bytes&, const CfbLayout&)>;
  using SknDamage = std::function<void(Bytes&)>;
  // `none` leaves the document intact, for cases that damage only the skn wrapper or nothing at
  // all.
  const auto none = [](Bytes&, const CfbLayout&) {};
  // Builds a damage that writes one 32-bit header field; header16 below does the same for 16-bit
  // fields.
  const auto header32 = [](uint32_t field, uint32_t value) {
    return Damage([field, value](Bytes& d, const CfbLayout&) { PokeU32(d, field, value); });
  };
  const auto header16 = [](uint32_t field, uint16_t value) {
    return Damage([field, value](Bytes& d, const CfbLayout&) { PokeU16(d, field, value); });
  };
  // A case with a null sknDamage is wrapped unchanged. The "276-byte file" case wraps an empty
  // document. The signature case zeroes the second half of the eight-byte signature. The 511-byte
  // cut leaves the 512-byte header incomplete. The shift cases put a sector shift outside the
  // accepted range, or a mini-sector shift above the sector shift. The num_bat and num_mbat cases
  // make the FAT and DIFAT counts disagree with each other or with the document's size.
  const struct {
    const char* label;
    uint32_t fatSectors;  // 110: the DIFAT fixture
    Damage damage;
    SknDamage sknDamage;
    int result;
  } cases[] = {
      {"intact", 0, none, nullptr, 0},
      {"intact with DIFAT", 110, none, nullptr, 0},
      {"276-byte file", 0, none, [](Bytes& s) { s = sknkit::WrapSkn({}); }, 1},
      {"one byte more than 276 + A + B", 0, none, [](Bytes& s) { s.push_back(0); }, 1},
      {"one byte less than 276 + A + B", 0, none, [](Bytes& s) { s.pop_back(); }, 1},
      {"bare document", 0, none, [](Bytes& s) { s.erase(s.begin(), s.begin() + kPrefix); }, 1},
      {"wrong prefix magic", 0, none, [](Bytes& s) { s[0] = 'f'; }, 1},
      {"wrong signature", 0, header32(sknkit::kHdrSignature + 4, 0), nullptr, 2},
      {"header cut short", 0, [](Bytes& d, const CfbLayout&) { d.resize(511); }, nullptr, 2},
      {"threshold 4095", 0, header32(sknkit::kHdrThreshold, 4095), nullptr, 3},
      {"b_shift 6", 0, header16(sknkit::kHdrBShift, 6), nullptr, 3},
      {"b_shift 31", 0, header16(sknkit::kHdrBShift, 31), nullptr, 3},
      {"s_shift above b_shift", 0, header16(sknkit::kHdrSShift, 10), nullptr, 3},
      {"num_bat 0", 0, header32(sknkit::kHdrNumBat, 0), nullptr, 3},
      {"num_bat 110 with num_mbat 0", 110, header32(sknkit::kHdrNumMbat, 0), nullptr, 3},
      {"num_bat 108 with num_mbat 1", 110, header32(sknkit::kHdrNumBat, 108), nullptr, 3},
      {"more FAT sectors than the document holds", 0, header32(sknkit::kHdrNumBat, 100), nullptr, 3},
      {"a huge FAT with DIFAT room for it", 0,
       [](Bytes& d, const CfbLayout&) {
         // Declares 2^30 FAT sectors together with enough DIFAT sectors to list them, so the
         // refusal must come from comparing these counts with the document's size.
         PokeU32(d, sknkit::kHdrNumBat, 0x40000000);
         PokeU32(d, sknkit::kHdrNumMbat, 8454661);  // 8454661 * 127 + 109 >= 2^30
       },
       nullptr, 3},
      {"more DIFAT sectors than the document holds", 110, header32(sknkit::kHdrNumMbat, 0x00FFFFFF), nullptr, 3},
      {"no directory sector", 0, header32(sknkit::kHdrDirentStart, 0xFFFFFFFE), nullptr, 3},
      {"directory start past the FAT", 0, header32(sknkit::kHdrDirentStart, 0x7FFFFFFF), nullptr, 3},
      {"directory chain longer than the document", 0,
       [](Bytes& d, const CfbLayout& l) {
         // Through free FAT slots past the document's last sector.
         uint32_t at = l.dirChain.back();
         // Links the directory chain through every free FAT slot past the document's end, up to
         // the last slot the FAT holds.
         for (uint32_t next = l.sectorCount + 1; next < l.fatValueOffset.size(); ++next) {
           PokeU32(d, l.fatValueOffset[at], next);
           at = next;
         }
       },
       nullptr, 3},
  };
  for (const auto& c : cases) {
    CfbLayout layout;
    Bytes doc = SampleDocument(9, c.fatSectors, &layout);
    c.damage(doc, layout);
    Bytes skn = sknkit::WrapSkn(doc);
    if (c.sknDamage) c.sknDamage(skn);
    // Memory and file opening must give the same result for each case.
    EXPECT_EQ(OpenResult(skn), c.result) << c.label;
    EXPECT_EQ(OpenResultFromFile(skn), c.result) << c.label;
  }
}

// A missing file, a null path, a directory and an empty span all fail to open; all but the null
// path also check that result() reports OpenFailed.
TEST(PoleDamage, MissingFilesAndEmptySpansAreRefused) {
  POLE::Storage missing(TempPath("no-such.skn").c_str());
  EXPECT_FALSE(missing.open());
  EXPECT_EQ(missing.result(), POLE::Storage::OpenFailed);
  POLE::Storage null(static_cast<const char*>(nullptr));
  EXPECT_FALSE(null.open());
  POLE::Storage folder(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
  EXPECT_FALSE(folder.open());
  EXPECT_EQ(folder.result(), POLE::Storage::OpenFailed);
  POLE::Storage empty(nullptr, 0);
  EXPECT_FALSE(empty.open());
  EXPECT_EQ(empty.result(), POLE::Storage::OpenFailed);
}

}  // namespace

}  // namespace pole_tests
