/*
 * Exercises the phrase-store kernel against the layout its header describes. It covers the
 * function table and size arithmetic, block building, insert results, look-up by code and by
 * keypad digits, deletion and reuse of deleted records, and single-phrase edits. It also covers
 * merging one store into another, the byte layout of a record, the rejection of damaged blocks,
 * and a long random run checked against a set model. The Kernel helper owns a byte copy and the
 * handle memory, so each test works on its own block. ReadPhraseStore is checked on Store and
 * EmptyStore blocks too.
 */
#include "apps/JXDataConvertor/InputEngine/CPhraseProcess.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PhraseStoreFixture.h"
#include "apps/JXDataConvertor/InputEngine/CPhraseStoreReader.h"

namespace {

using namespace phrasestoretest;
using namespace CPhraseLayout;

// A store with its handle, and the operations by plain strings.
class Kernel {
 public:
  explicit Kernel(t_bytes bytes) : m_bytes(std::move(bytes)) {
    // m_memory serves as the 28-byte instance memory; the handle points into this object's own
    // members, so a Kernel must stay where it was made and not be copied.
    m_handle = CPhraseProcess_Initialize(&m_memory, m_bytes.data(), m_bytes.size());
  }
  CPhraseHandle* handle() { return m_handle; }
  t_bytes& bytes() { return m_bytes; }

  int Insert(const std::u16string& code, const std::u16string& phrase, int position = 1, uint32_t flags = 0,
             bool isSystem = false) {
    return CPhraseProcess_InsertPhrase(m_handle, code.data(), Size(code), phrase.data(), Size(phrase), position,
                                       isSystem, flags);
  }
  bool Delete(const std::u16string& code, const std::u16string* phrase = nullptr) {
    return CPhraseProcess_DeletePhrase(m_handle, code.data(), Size(code), phrase ? phrase->data() : nullptr,
                                       phrase ? Size(*phrase) : 0);
  }
  // The phrases of a code or keypad input, in the order handed out.
  std::vector<std::u16string> Phrases(const std::u16string& input, int* found = nullptr) {
    // 50 slots match the longest run one look-up collects, so no found phrase is cut off here.
    CPhraseItem items[50];
    const int n = CPhraseProcess_GetPhrase(m_handle, input.data(), Size(input), items, 50);
    if (found != nullptr) *found = n;
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(items[i].phrase, static_cast<size_t>(items[i].phraseLength));
    return out;
  }
  uint32_t Header(size_t at) const { return Get(m_bytes, at); }

  static int Size(const std::u16string& s) { return static_cast<int>(s.size()); }

 private:
  t_bytes m_bytes;
  // A CPhraseHandle has exactly the instance size the kernel asks for, so it can hold the handle
  // itself.
  CPhraseHandle m_memory{};
  CPhraseHandle* m_handle = nullptr;
};

TEST(PhraseKernel, FunctionTableAndSizes) {
  CPhraseKernelInterface t{};
  CPhraseKernel_GetManagerInterfacePtr(&t);
  EXPECT_EQ(t.GetVersion(), 1);
  EXPECT_EQ(t.GetInstanceSize(), 28);
  EXPECT_EQ(t.Terminate(), 1);
  EXPECT_EQ(t.GetPhraseItem, &CPhraseProcess_GetPhraseItem);
  EXPECT_EQ(t.GetPhrase, &CPhraseProcess_GetPhrase);
  // (4c + 2b + 44) * N + 72.
  struct Case {
    int n, b, c;
    int64_t size;
  };
  // Per record: 4c + 2b + 44 bytes. For N 1, b 60 and c 16 that is 64 + 120 + 44 = 228, plus the
  // 72-byte header gives 300. For 3, 0 and 7 it is 72 * 3 + 72 = 288.
  for (Case k : {Case{0, 0, 0, 72}, {1, 60, 16, 72 + 64 + 120 + 44}, {100, 10, 5, 72 + 100 * 84}, {3, 0, 7, 288}})
    EXPECT_EQ(t.GetBlockSize(k.n, k.b, k.c), k.size) << k.n << " " << k.b << " " << k.c;
  EXPECT_EQ(t.GetBlockSize(-1, 0, 0), 0);
}

TEST(PhraseKernel, BuildBlockWritesAnEmptyHeaderForTheCapacities) {
  // For capacities 4, 10 and 3: (12 + 20 + 44) * 4 + 72 = 376 bytes, plus 6 spare, so 382.
  t_bytes b(static_cast<size_t>(CPhraseProcess_GetBlockSize(4, 10, 3)) + 6);
  EXPECT_FALSE(CPhraseProcess_BuildBlock(nullptr, b.size(), 4, 10, 3));
  // 375 bytes is one short of 376, so the build is refused.
  EXPECT_FALSE(CPhraseProcess_BuildBlock(b.data(), b.size() - 7, 4, 10, 3));
  ASSERT_TRUE(CPhraseProcess_BuildBlock(b.data(), b.size(), 4, 10, 3));
  EXPECT_EQ(b[0], 'J');
  EXPECT_EQ(b[1], 'X');
  EXPECT_EQ(b[2], 2);
  EXPECT_EQ(b[3], 2);
  EXPECT_EQ(Get(b, c_versionAt), 1u);
  for (size_t at : {c_recordCapacityAt, c_codeRankCapacityAt, c_deletedCapacityAt, c_keypadCapacityAt})
    EXPECT_EQ(Get(b, at), 4u) << at;
  // The 44 bytes per record are the 32-byte record plus one 4-byte entry in each of the keypad
  // rank, the code rank and the deleted list. The rest, (382 - 72 - 176) / 2 = 67 units, goes to
  // strings, the 6 spare bytes included.
  EXPECT_EQ(Get(b, c_stringCapacityAt), (b.size() - 72 - 44 * 4) / 2);
  for (size_t at : {c_recordsInUseAt, c_phraseCountAt, c_stringInUseAt, c_deletedCountAt, c_keypadCountAt})
    EXPECT_EQ(Get(b, at), 0u) << at;
  CPhraseHandle memory{};
  EXPECT_NE(CPhraseProcess_Initialize(&memory, b.data(), b.size()), nullptr);
}

TEST(PhraseKernel, PhrasesOfACodeComeSortedByPosition) {
  Kernel k(EmptyStore());
  ASSERT_EQ(k.Insert(u"abc", u"第二", 2), c_phraseDone);
  ASSERT_EQ(k.Insert(u"abd", u"别的", 1), c_phraseDone);
  ASSERT_EQ(k.Insert(u"abc", u"第一", 1), c_phraseDone);
  ASSERT_EQ(k.Insert(u"ab", u"短", 3), c_phraseDone);
  EXPECT_EQ(k.Phrases(u"abc"), (std::vector<std::u16string>{u"第一", u"第二"}));
  EXPECT_EQ(k.Phrases(u"ab"), std::vector<std::u16string>{u"短"});
  // A look-up matches the whole code only; "abcd" does not reach "abc".
  EXPECT_TRUE(k.Phrases(u"abcd").empty());
  // Only inputs starting with a lower-case letter or a keypad digit look up.
  for (const char16_t* input : {u"ABC", u"1bc", u"0", u",abc"}) EXPECT_TRUE(k.Phrases(input).empty());
  // The code rank is in code order: a shorter code before its extensions.
  std::vector<std::u16string> codes;
  for (int i = 0; i < CPhraseProcess_GetPhraseTotal(k.handle()); ++i) {
    CPhraseItem item{};
    ASSERT_TRUE(CPhraseProcess_GetPhraseItem(k.handle(), i, &item));
    codes.emplace_back(item.code, static_cast<size_t>(item.codeLength));
  }
  // "ab" sorts before "abc" because a code that is a prefix of another ranks first.
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"ab", u"abc", u"abc", u"abd"}));
}

TEST(PhraseKernel, InsertResults) {
  Kernel k(EmptyStore(2));
  EXPECT_EQ(k.Insert(u"", u"x"), c_phraseInvalid);
  EXPECT_EQ(k.Insert(u"a", u""), c_phraseInvalid);
  EXPECT_EQ(CPhraseProcess_InsertPhrase(nullptr, u"a", 1, u"x", 1, 1, false, 0), c_phraseInvalid);
  ASSERT_EQ(k.Insert(u"a", u"x", 4), c_phraseDone);
  // Present: the position changes unless -1 is given.
  EXPECT_EQ(k.Insert(u"a", u"x", 6), c_phrasePresent);
  // -1 leaves the position set by the previous call, so the item reads 6 below.
  EXPECT_EQ(k.Insert(u"a", u"x", -1), c_phrasePresent);
  CPhraseItem item{};
  ASSERT_TRUE(CPhraseProcess_GetPhraseItem(k.handle(), 0, &item));
  EXPECT_EQ(item.position, 6);
  EXPECT_EQ(item.isSystem, 0);
  ASSERT_EQ(k.Insert(u"b", u"y", 1, 0, true), c_phraseDone);
  ASSERT_TRUE(CPhraseProcess_GetPhraseItem(k.handle(), 1, &item));
  // Index 1 is "b", after "a" in code order; isSystem true clears the user-phrase bit.
  EXPECT_EQ(item.isSystem, 1);
  // Two record slots.
  EXPECT_EQ(k.Insert(u"c", u"z"), c_phraseNoRoom);
  // The failed insert left the count alone.
  EXPECT_EQ(CPhraseProcess_GetPhraseTotal(k.handle()), 2);
}

TEST(PhraseKernel, KeypadDigitsFindPhrasesOfTheKeypadType) {
  Kernel k(EmptyStore());
  ASSERT_EQ(k.Insert(u"abc", u"键盘", 1, c_keypadType), c_phraseDone);
  // The keypad digits of "bad" are b = 2, a = 2, d = 3.
  ASSERT_EQ(k.Insert(u"bad", u"坏", 2, c_keypadType), c_phraseDone);   // 223
  ASSERT_EQ(k.Insert(u"acb", u"普通", 1), c_phraseDone);               // no keypad code
  ASSERT_EQ(k.Insert(u"a1", u"数字", 1, c_keypadType), c_phraseDone);  // no keypad form
  EXPECT_EQ(k.Phrases(u"222"), std::vector<std::u16string>{u"键盘"});
  EXPECT_EQ(k.Phrases(u"223"), std::vector<std::u16string>{u"坏"});
  // Only the two letter-only codes of the keypad type entered the keypad rank.
  EXPECT_EQ(k.Header(c_keypadCountAt), 2u);
  CPhraseItem item{};
  // Code order is a1, abc, acb, bad, since '1' is below 'b'; index 1 is therefore abc.
  ASSERT_TRUE(CPhraseProcess_GetPhraseItem(k.handle(), 1, &item));  // abc
  EXPECT_EQ(std::u16string(item.keypad, 3), u"222");
  EXPECT_EQ(item.keyboardType, static_cast<int32_t>(c_keypadType));
  // The keypad code takes its units in the string area.
  EXPECT_EQ(k.Header(c_stringInUseAt), 3u + 2 + 3 + 3 + 1 + 3 + 3 + 2 + 2 + 2);
  // A deleted phrase leaves the keypad rank too.
  const std::u16string phrase = u"键盘";
  ASSERT_TRUE(k.Delete(u"abc", &phrase));
  EXPECT_TRUE(k.Phrases(u"222").empty());
  EXPECT_EQ(k.Header(c_keypadCountAt), 1u);
}

TEST(PhraseKernel, DeletingACodeRemovesAllItsPhrasesOnly) {
  Kernel k(EmptyStore(80));
  ASSERT_EQ(k.Insert(u"abc", u"一", 1), c_phraseDone);
  ASSERT_EQ(k.Insert(u"abb", u"前", 1), c_phraseDone);
  // More phrases of the code than one look-up collects.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(k.Insert(u"abc", u"词" + std::u16string(1, char16_t(u'A' + i)), 2), 0);
  // 1 + 1 + 60 + 1 = 63 phrases, inside the 80 slots.
  ASSERT_EQ(k.Insert(u"abd", u"后", 1), c_phraseDone);
  int found = 0;
  k.Phrases(u"abc", &found);
  // The 61 "abc" phrases are capped at 50 by the collecting run.
  EXPECT_EQ(found, 50);
  EXPECT_TRUE(k.Delete(u"abc"));
  EXPECT_TRUE(k.Phrases(u"abc").empty());
  EXPECT_EQ(k.Phrases(u"abb"), std::vector<std::u16string>{u"前"});
  EXPECT_EQ(k.Phrases(u"abd"), std::vector<std::u16string>{u"后"});
  EXPECT_EQ(CPhraseProcess_GetPhraseTotal(k.handle()), 2);
  // Deleting the code removed all 61 of its records, past the 50 that a look-up sees.
  EXPECT_EQ(k.Header(c_deletedCountAt), 61u);
  // Deleting what is not there.
  const std::u16string absent = u"无";
  EXPECT_FALSE(k.Delete(u"abb", &absent));
  EXPECT_FALSE(k.Delete(u""));
  // DeleteAll resets every counter instead of listing records as deleted, as the loop below
  // checks.
  EXPECT_TRUE(CPhraseProcess_DeleteAllPhrase(k.handle()));
  EXPECT_FALSE(k.Delete(u"abb"));
  for (size_t at : {c_recordsInUseAt, c_phraseCountAt, c_stringInUseAt, c_deletedCountAt, c_keypadCountAt})
    EXPECT_EQ(k.Header(at), 0u) << at;
}

TEST(PhraseKernel, InsertAfterDeletionsReusesTheSmallestDeletedRecordThatFits) {
  Kernel k(EmptyStore());
  // String units per record are code plus phrase: 2 + 4 = 6, 2 + 2 = 4, 2 + 3 = 5 and 2 + 1 = 3.
  ASSERT_EQ(k.Insert(u"aa", u"一二三四"), c_phraseDone);  // record 0, 6 units
  ASSERT_EQ(k.Insert(u"bb", u"一二"), c_phraseDone);      // record 1, 4 units
  ASSERT_EQ(k.Insert(u"cc", u"一二三"), c_phraseDone);    // record 2, 5 units
  ASSERT_EQ(k.Insert(u"dd", u"一"), c_phraseDone);        // record 3, 3 units
  const uint32_t used = k.Header(c_stringInUseAt);
  for (const char16_t* code : {u"aa", u"bb", u"cc", u"dd"}) ASSERT_TRUE(k.Delete(code));
  // The deleted list runs by size: 3 (dd), 4 (bb), 5 (cc), 6 (aa).
  const size_t deletedAt = CodeRank(k.bytes()) + 4 * 8;
  // The deleted list starts after a code rank of 8 slots of 4 bytes. Its first entries are record
  // 3, with 3 units, and record 1, with 4.
  EXPECT_EQ(Get(k.bytes(), deletedAt), 3u);
  EXPECT_EQ(Get(k.bytes(), deletedAt + 4), 1u);
  // Five units fit records 2 (5) and 0 (6): record 2 is taken.
  ASSERT_EQ(k.Insert(u"ee", u"新词语"), c_phraseDone);
  CPhraseItem item{};
  ASSERT_TRUE(CPhraseProcess_GetPhraseItem(k.handle(), 0, &item));
  // "ee" is the only phrase left, so it sits at index 0, backed by record 2.
  EXPECT_EQ(item.record, 2);
  // The reused record's string space serves the new units, so the area does not grow.
  EXPECT_EQ(k.Header(c_stringInUseAt), used);
  EXPECT_EQ(k.Header(c_recordsInUseAt), 4u);
  EXPECT_EQ(k.Header(c_deletedCountAt), 3u);
  EXPECT_EQ(k.Phrases(u"ee"), std::vector<std::u16string>{u"新词语"});
  // Nothing deleted is big enough: a new record.
  ASSERT_EQ(k.Insert(u"ff", u"很长的一个词语"), c_phraseDone);
  // "ff" needs 2 + 7 = 9 units, more than any deleted record holds.
  EXPECT_EQ(k.Header(c_recordsInUseAt), 5u);
}

TEST(PhraseKernel, ChangesToOnePhrase) {
  Kernel k(EmptyStore());
  ASSERT_EQ(k.Insert(u"abc", u"甲", 1), c_phraseDone);
  ASSERT_EQ(k.Insert(u"abc", u"乙", 2), c_phraseDone);
  struct Case {
    int position;
    bool ok;
  };
  // Only 1 to 9 are accepted; the calls that pass leave 乙 at 9.
  for (Case c : {Case{0, false}, {10, false}, {-1, false}, {1, true}, {9, true}})
    EXPECT_EQ(CPhraseProcess_SetDisplayLocation(k.handle(), u"abc", 3, u"乙", 1, c.position), c.ok) << c.position;
  EXPECT_FALSE(CPhraseProcess_SetDisplayLocation(k.handle(), u"abc", 3, u"丙", 1, 1));
  // 甲 at 1 comes before 乙 at 9.
  EXPECT_EQ(k.Phrases(u"abc"), (std::vector<std::u16string>{u"甲", u"乙"}));
  ASSERT_TRUE(CPhraseProcess_SetAsSystemPhrase(k.handle(), u"abc", 3, u"甲", 1));
  // Replaces only bits 29 and 30 and leaves the user-phrase bit as 589 left it.
  ASSERT_TRUE(CPhraseProcess_SetKeyboardType(k.handle(), u"abc", 3, u"甲", 1, 0x40000000));
  CPhraseItem items[2];
  ASSERT_EQ(CPhraseProcess_GetPhrase(k.handle(), u"abc", 3, items, 2), 2);
  EXPECT_EQ(items[0].isSystem, 1);
  EXPECT_EQ(items[0].keyboardType, 0x40000000);
  EXPECT_EQ(items[1].isSystem, 0);
  // Positions edited in the items are written back to their records.
  items[0].position = 10;
  ASSERT_TRUE(CPhraseProcess_SynChroniseDisplayLocationInfo(k.handle(), items, 2));
  // Now 乙 at 9 precedes 甲 at 10.
  EXPECT_EQ(k.Phrases(u"abc"), (std::vector<std::u16string>{u"乙", u"甲"}));
  // 99 names no record in use, so the write-back fails.
  items[0].record = 99;
  EXPECT_FALSE(CPhraseProcess_SynChroniseDisplayLocationInfo(k.handle(), items, 1));
}

TEST(PhraseKernel, UpdateCopiesOnlyThePhrasesTheTargetLacks) {
  t_bytes source = Store({{u"abc", u"甲", 3}, {u"abc", u"乙", 2}, {u"xy", u"丙", 1, c_keypadType}});
  t_bytes target = Store({{u"abc", u"乙", 5, 0, true}});
  // Only 甲 and 丙 are missing from the target; 乙 is there already.
  ASSERT_EQ(CPhraseProcess_Update(source.data(), source.size(), target.data(), target.size()), c_phraseDone);
  Kernel k(target);
  ASSERT_NE(k.handle(), nullptr);
  EXPECT_EQ(CPhraseProcess_GetPhraseTotal(k.handle()), 3);
  CPhraseItem items[2];
  ASSERT_EQ(CPhraseProcess_GetPhrase(k.handle(), u"abc", 3, items, 2), 2);
  // 甲 at 3 sorts before the target's 乙 at 5.
  EXPECT_EQ(items[0].position, 3);  // copied with its position
  // The source's 乙 at position 2 did not overwrite the target's own record.
  EXPECT_EQ(items[1].position, 5);  // the target's own, untouched
  EXPECT_EQ(items[1].isSystem, 1);
  // "xy" was stored with the keypad type, and x and y both sit on key 9.
  EXPECT_EQ(k.Phrases(u"99"), std::vector<std::u16string>{u"丙"});
  // A target too small stops at the first failing insert; invalid blocks.
  t_bytes small = EmptyStore(1);
  // One record slot is too few for the three source phrases.
  EXPECT_EQ(CPhraseProcess_Update(source.data(), source.size(), small.data(), small.size()), c_phraseNoRoom);
  t_bytes bad = source;
  // A zero first byte breaks the magic, so either side fails the check.
  bad[0] = 0;
  EXPECT_EQ(CPhraseProcess_Update(bad.data(), bad.size(), target.data(), target.size()), c_phraseInvalid);
  EXPECT_EQ(CPhraseProcess_Update(source.data(), source.size(), bad.data(), bad.size()), c_phraseInvalid);
}

TEST(PhraseKernel, RecordsAreLittleEndianAtFixedOffsets) {
  const t_bytes b = Store({{u"ab", u"字", 4, c_keypadType}});
  ASSERT_FALSE(b.empty());
  // Strings begin after the code rank and the deleted list, each of 8 slots of 4 bytes, that is 64
  // bytes past CodeRank.
  const size_t strings = CodeRank(b) + 4 * 2 * 8;  // code rank and deleted list of 8 slots
  const size_t r = RecordField(0, 0);
  // Strings are laid out in the order code, phrase, keypad digits, so the offsets run 0, 2 and 3
  // in units.
  EXPECT_EQ(Get(b, r + c_codeOffsetAt), 0u);
  EXPECT_EQ(Get(b, r + c_codeLengthAt), 2u);
  EXPECT_EQ(Get(b, r + c_phraseOffsetAt), 2u);
  EXPECT_EQ(Get(b, r + c_phraseLengthAt), 1u);
  EXPECT_EQ(Get(b, r + c_keypadOffsetAt), 3u);
  EXPECT_EQ(Get(b, r + c_keypadLengthAt), 2u);
  EXPECT_EQ(Get(b, r + c_positionAt), 4u);
  // isSystem defaults to false, which sets the user-phrase bit beside the keypad type.
  EXPECT_EQ(Get(b, r + c_flagsAt), c_userPhrase | c_keypadType);
  const t_bytes units(b.begin() + static_cast<long>(strings), b.begin() + static_cast<long>(strings) + 10);
  // Ten bytes: the two code units, the phrase unit and the keypad units "22", each little-endian.
  EXPECT_EQ(units, (t_bytes{'a', 0, 'b', 0, 0x57, 0x5B, '2', 0, '2', 0}));
}

TEST(PhraseKernel, DamagedStoresAreInvalid) {
  const t_bytes sound = Store({{u"abc", u"甲", 1, c_keypadType}, {u"abd", u"乙", 2}});
  ASSERT_FALSE(sound.empty());
  CPhraseHandle memory{};
  t_bytes copy = sound;
  // A fresh copy, so the sound block is known to pass before its damaged copies are tried.
  ASSERT_NE(CPhraseProcess_Initialize(&memory, copy.data(), copy.size()), nullptr);
  for (auto& [name, bytes] : DamagedCopies(sound)) {
    EXPECT_EQ(CPhraseProcess_Initialize(&memory, bytes.data(), bytes.size()), nullptr) << name;
    // The reader refuses the same blocks, returning nothing instead of a partial section.
    EXPECT_FALSE(ReadPhraseStore(bytes).has_value()) << name;
  }
  // 72 bytes or less is never a store.
  for (size_t size : {0, 4, 71, 72}) {
    t_bytes b(sound.begin(), sound.begin() + static_cast<long>(size));
    EXPECT_EQ(CPhraseProcess_Initialize(&memory, b.data(), b.size()), nullptr) << size;
  }
  // A null block is refused whatever length is given.
  EXPECT_EQ(CPhraseProcess_Initialize(&memory, nullptr, 100), nullptr);
}

// Every store the kernel writes passes its own check again, and holds
// exactly the phrases inserted and not deleted, whatever the order of
// inserts and deletions (a fixed pseudo-random sequence).
TEST(PhraseKernel, StoresItChangesStayValidAndHoldWhatWasInserted) {
  // Capacity 24 makes inserts run out of room now and then, so the no-room path is part of the
  // run.
  Kernel k(EmptyStore(24));
  std::set<std::pair<std::u16string, std::u16string>> model;
  uint32_t seed = 12345;
  // A linear congruential step; taking the high bits before the modulus gives a fixed sequence for
  // seed 12345.
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const std::u16string phrases[] = {u"甲", u"乙乙", u"丙丙丙", u"丁丁丁丁丁"};
  for (int step = 0; step < 600; ++step) {
    std::u16string code;
    // Codes of 1 to 3 letters drawn from a, b and c, so codes and their prefixes collide often.
    for (uint32_t i = 0, n = 1 + next(3); i < n; ++i) code += static_cast<char16_t>(u'a' + next(3));
    const std::u16string& phrase = phrases[next(4)];
    // Choices 0 and 1 insert, 2 deletes one phrase, 3 deletes a whole code; inserts come half the
    // time.
    switch (next(4)) {
      case 0:
      case 1: {
        const int r = k.Insert(code, phrase, static_cast<int>(1 + next(9)), next(2) ? c_keypadType : 0);
        ASSERT_TRUE(r == c_phraseDone || r == c_phrasePresent || r == c_phraseNoRoom) << r;
        // The kernel must report "present" exactly when the model already holds the pair.
        EXPECT_EQ(r == c_phrasePresent, model.count({code, phrase}) == 1) << step;
        // No-room leaves both the store and the model unchanged.
        if (r == c_phraseDone) model.insert({code, phrase});
        break;
      }
      case 2:
        // Deleting one phrase succeeds exactly when the model had it.
        EXPECT_EQ(k.Delete(code, &phrase), model.erase({code, phrase}) == 1) << step;
        break;
      default:
        k.Delete(code);
        std::erase_if(model, [&](const auto& p) { return p.first == code; });
    }
    // Checking a copy puts every intermediate store through the full validity check again without
    // touching the live block.
    t_bytes copy = k.bytes();
    CPhraseHandle memory{};
    CPhraseHandle* again = CPhraseProcess_Initialize(&memory, copy.data(), copy.size());
    ASSERT_NE(again, nullptr) << "step " << step;
    // The phrase count tracks the model after every step.
    ASSERT_EQ(CPhraseProcess_GetPhraseTotal(again), static_cast<int>(model.size())) << step;
  }
  std::set<std::pair<std::u16string, std::u16string>> stored;
  for (int i = 0; i < CPhraseProcess_GetPhraseTotal(k.handle()); ++i) {
    CPhraseItem item{};
    ASSERT_TRUE(CPhraseProcess_GetPhraseItem(k.handle(), i, &item));
    stored.insert({std::u16string(item.code, static_cast<size_t>(item.codeLength)),
                   std::u16string(item.phrase, static_cast<size_t>(item.phraseLength))});
  }
  // The final contents match the model pair for pair, not just in count.
  EXPECT_EQ(stored, model);
}

TEST(PhraseStoreReader, PhrasesBecomeCodeAndPositionKeys) {
  const auto section = ReadPhraseStore(
      Store({{u"abc", u"第一个", 2}, {u"abc", u"第二个", 1}, {u"ab", u"甲", 1}, {u"x", u"\U0001F600", 3}}));
  ASSERT_TRUE(section.has_value());
  // Entries follow the code rank: the two abc phrases come out 2 before 1, so within a code the
  // rank does not sort by position. The pair of surrogates of the last phrase becomes one 4-byte
  // UTF-8 character.
  const std::vector<ZVIniSection::Entry> expected = {
      {"ab,1", "甲"}, {"abc,2", "第一个"}, {"abc,1", "第二个"}, {"x,3", "\U0001F600"}};
  EXPECT_EQ(section->entries(), expected);
}

TEST(PhraseStoreReader, SameKeyKeepsTheLaterPhraseAndOversizedItemsAreSkipped) {
  // 17 and 61 units are one past CPhraseItem's 16-unit code and 60-unit phrase arrays.
  const std::u16string longCode(17, u'q');
  const std::u16string longPhrase(61, u'长');
  auto section = ReadPhraseStore(Store({{u"abc", u"先", 1},
                                        {u"abc", u"后", 1},
                                        {longCode, u"码长", 1},
                                        {u"zz", longPhrase, 1},
                                        {std::u16string(16, u'r'), std::u16string(60, u'满'), 1}},
                                       8));
  ASSERT_TRUE(section.has_value());
  // "abc,1" holds 后 after replacing 先, and the 16-by-60 item fits exactly; the two oversized items
  // are left out.
  ASSERT_EQ(section->size(), 2u);
  EXPECT_EQ(*section->find("abc,1"), "后");
  EXPECT_NE(section->find(std::string(16, 'r') + ",1"), nullptr);
  // An empty store reads as no phrases; a lone surrogate becomes U+FFFD.
  EXPECT_TRUE(ReadPhraseStore(EmptyStore())->empty());
  // A lone high surrogate followed by 'b' is no pair, so it becomes U+FFFD and 'b' stays.
  section = ReadPhraseStore(Store({{u"a", std::u16string(1, char16_t(0xD800)) + u"b", 1}}));
  EXPECT_EQ(*section->find("a,1"),
            "\xEF\xBF\xBD"
            "b");
}

}  // namespace
