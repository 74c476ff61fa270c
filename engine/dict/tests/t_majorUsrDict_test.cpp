/*
 * Tests the main user dictionary on images loaded from generated file content. t_loadedImage
 * writes the content to a temp file, reads and verifies the V0V1 header, sizes and zero-fills the
 * image, then lets ReadUDF_V0V1 fill it through a header manager; Major views that same image. The
 * tests cover lookups, adding and deleting in place, repair of untrustworthy words, marked files,
 * refusal of malformed or damaged content, writing back, pruning and listings.
 */
#include "dict/t_majorUsrDict.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "base/t_fileBuffer.h"
#include "dict/UDFHeader_V0V1.h"
#include "dict/t_minorUsrDict.h"
#include "dict/t_usrDictMark.h"
#include "t_usrDictTestFile.h"
#include "testsupport/jx_test_support.h"

namespace t_majorUsrDict_test {
namespace {

using namespace usrdicttest;

// An image loaded from file content, as the entity builds it.
class t_loadedImage {
 public:
  // Returns false when the file cannot be opened or ReadUDF_V0V1 refuses the content; a nonzero
  // size overrides the size computed from the header.
  bool Load(const std::string& content, uint32_t size = 0) {
    const std::string path = jxtest::MakeTempDir("major") + "/f.bin";
    WriteRaw(path, content);
    t_error err;
    t_fileBufferRead reader;
    if (!reader.Open(err, t_path(U16(path).c_str()), nullptr, t_fileBufferRead::e_wholeFile)) return false;
    UDFHeader_V0V1 header;
    // A header is read only when at least 44 bytes are there, and the reader is rewound so the
    // load starts at byte 0.
    if (content.size() >= 44) {
      header.Read(err, reader);
      reader.Seek(err, 0);
    }
    // A header that fails Verify is reset, so the size is computed from the reset values and the
    // file size.
    if (!header.Verify()) header.Reset();
    if (size == 0) size = CalcFilemapSize_V0V1(header, reader.GetFileSize());
    // uint64_t storage gives the image 8-byte alignment, and the trailing () zero-fills it.
    m_storage.reset(new uint64_t[size / 8]());
    m_mgr = std::make_unique<t_UDHeaderMgr>(Base(), static_cast<int32_t>(size));
    // ReadUDF_V0V1 sets m_marked, which Marked reports.
    return t_majorUsrDict::ReadUDF_V0V1(err, reader, *m_mgr, m_marked);
  }
  unsigned char* Base() { return reinterpret_cast<unsigned char*>(m_storage.get()); }
  t_UDHeaderMgr& Mgr() { return *m_mgr; }
  t_majorUsrDict Major() { return t_majorUsrDict(m_mgr.get()); }
  bool Marked() const { return m_marked; }

  // The live words of a pinyin as text.
  std::vector<std::u16string> Words(const t_bytes& pys) {
    // Search finds the pinyin's position over the whole pinyin range. GetWord then lists at most
    // 64 live word ids, each read back as text after its two-byte length.
    t_majorUsrDict major = Major();
    int32_t pos = -1;
    std::vector<std::u16string> out;
    if (!major.Search(pys.data(), pos, 0, major.GetPysCounter() - 1)) return out;
    int32_t ids[64];
    uint16_t flags[64];
    int32_t freqs[64];
    t_usrFreqer freqer;
    const int n = major.GetWord(freqer, pos, ids, flags, freqs, 64);
    for (int i = 0; i < n; ++i) {
      const unsigned char* w = major.GetWordLStr(ids[i]);
      out.emplace_back(reinterpret_cast<const char16_t*>(w + 2), n_lstring::GetTcharLen(w));
    }
    return out;
  }

 private:
  std::unique_ptr<uint64_t[]> m_storage;
  std::unique_ptr<t_UDHeaderMgr> m_mgr;
  bool m_marked = false;
};

// The keys sort as ni, ni'hao, ni'hao'ma, wo, each except wo being a prefix of the next.
const t_bytes kNi = Pys({200});
const t_bytes kNiHao = Pys({200, 100});
const t_bytes kNiHaoMa = Pys({200, 100, 150});
const t_bytes kWo = Pys({300});

std::vector<t_fileWord> SampleWords() {
  // The fields are pinyin, word, count, flags and time; the counts 3 + 5 + 1 + 2 + 4 give the
  // frequency sum of 15.
  return {{kNi, u"你", 3, 0, 10},
          {kNiHao, u"你好", 5, 0, 20},
          {kNiHao, u"拟好", 1, 0, 30},
          {kNiHaoMa, u"你好吗", 2, 0, 40},
          {kWo, u"我", 4, 0, 50}};
}

TEST(t_majorUsrDict, LoadsFileAndAnswersLookups) {
  t_loadedImage img;
  ASSERT_TRUE(img.Load(Content(SampleWords())));
  t_majorUsrDict major = img.Major();
  EXPECT_EQ(major.GetPysCounter(), 4);
  EXPECT_EQ(major.GetWordCounter(), 5);
  EXPECT_EQ(img.Mgr().GetFreqSum(), 15u);
  EXPECT_EQ(img.Mgr().GetPseudoTime(), 100u);
  EXPECT_EQ(img.Mgr().GetHeader()->activity, 5);
  EXPECT_EQ(img.Words(kNiHao), (std::vector<std::u16string>{u"你好", u"拟好"}));

  struct {
    t_bytes key;
    int32_t index;
    bool longer;
  } cases[] = {
      {kNi, 0, true},        // exists, ni'hao follows
      {kNiHao, 1, true},     // exists, ni'hao'ma follows
      {kNiHaoMa, 2, false},  // exists, wo follows
      {kWo, 3, false},       // the last entry
      {Pys({200, 50}), -1, false},
      {Pys({150}), -1, false},  // before every entry, a prefix of none
      {Pys({400}), -1, false},  // after every entry
  };
  for (const auto& c : cases) {
    // longer starts true so the cases that expect false prove it is cleared.
    bool longer = true;
    EXPECT_EQ(major.MatchPrefix(0, major.GetPysCounter() - 1, c.key.data(), longer), c.index);
    EXPECT_EQ(longer, c.longer);
  }
  // A missing key that is a proper prefix of the next entry.
  t_loadedImage only;
  ASSERT_TRUE(only.Load(Content({{kNiHao, u"你好"}})));
  bool longer = false;
  EXPECT_EQ(only.Major().MatchPrefix(0, 0, kNi.data(), longer), -1);
  EXPECT_TRUE(longer);

  int32_t idx[8];
  const unsigned char* pys[8];
  // GetLongPys from ni finds the 2 longer entries, ni'hao and ni'hao'ma; a key past every entry
  // finds none.
  EXPECT_EQ(major.GetLongPys(kNi.data(), idx, pys, 8), 2);
  EXPECT_EQ(major.GetLongPys(Pys({400}).data(), idx, pys, 8), 0);
  int32_t id = -1;
  EXPECT_TRUE(major.WordExists(kNiHao.data(), Word(u"拟好").data(), id));
  EXPECT_EQ(n_lstring::Compare(major.GetWordLStr(id), Word(u"拟好").data()), 0);
  // The word exists, but under another pinyin, so it is not found here.
  EXPECT_FALSE(major.WordExists(kNiHao.data(), Word(u"你").data(), id));
}

TEST(t_majorUsrDict, AddCountsInPlaceAndDeleteZeroes) {
  t_loadedImage img;
  std::vector<t_fileWord> words = SampleWords();
  words[0].count = 0xFFFF;
  ASSERT_TRUE(img.Load(Content(words)));
  t_majorUsrDict major = img.Major();
  int32_t pos = -1;
  const uint32_t now = img.Mgr().GetPseudoTime();
  // At 0xFFFF only flags and time change, and the clock stands still.
  EXPECT_EQ(major.Add(pos, kNi.data(), u"你", 0x1), 0);
  EXPECT_EQ(img.Mgr().GetPseudoTime(), now);
  // An ordinary add of an existing word advances the pseudo clock by one.
  EXPECT_EQ(major.Add(pos, kNiHao.data(), u"你好", 0), 0);
  EXPECT_EQ(img.Mgr().GetPseudoTime(), now + 1);
  // Add returns -1 for a word or a pinyin that is not stored, and creates no entry.
  EXPECT_EQ(major.Add(pos, kNiHao.data(), u"泥好", 0), -1);
  EXPECT_EQ(major.Add(pos, Pys({1}).data(), u"啊", 0), -1);

  // Delete succeeds once; the second call finds the word already gone.
  EXPECT_TRUE(major.Delete(kNiHao.data(), Word(u"你好").data()));
  EXPECT_FALSE(major.Delete(kNiHao.data(), Word(u"你好").data()));
  EXPECT_EQ(img.Words(kNiHao), std::vector<std::u16string>{u"拟好"});
  // A deleted word comes back with count 1 and the given flags.
  EXPECT_EQ(major.Add(pos, kNiHao.data(), u"你好", 0x4), 0);
  int32_t ids[4];
  uint16_t flags[4];
  int32_t freqs[4];
  t_usrFreqer freqer;
  freqer.Init(0, 1, 1, 0);  // weight 0: the stored count itself
  // The revived 你好 comes first among the two live words of ni'hao.
  ASSERT_EQ(major.GetWord(freqer, pos, ids, flags, freqs, 4), 2);
  EXPECT_EQ(freqs[0], 1);
  EXPECT_EQ(flags[0], 0x4);

  // Unlike after Delete, the word still counts as live after DeleteOneAddress.
  EXPECT_TRUE(major.DeleteOneAddress(kWo.data(), Word(u"我").data()));
  EXPECT_EQ(img.Words(kWo).size(), 1u);
}

TEST(t_majorUsrDict, LoadRepairsWordsItCannotTrust) {
  std::vector<t_fileWord> words = {{kNi, std::u16string(u"你\0好", 3), 4, 0, 5},  // embedded zero
                                   {kWo, u"我", 2, 0, 500}};                      // time ahead of the clock
  t_loadedImage img;
  ASSERT_TRUE(img.Load(Content(words)));
  // The word with an embedded zero is dropped, and the time of 500, ahead of the clock of 100, is
  // brought back to 1.
  EXPECT_TRUE(img.Words(kNi).empty());
  t_majorUsrDict major = img.Major();
  EXPECT_EQ(major.GetWordBlockStart()[1].time, 1u);
  EXPECT_FALSE(img.Marked());
}

TEST(t_majorUsrDict, MarkedFileDropsRubbishAndClearsMarks) {
  // GetPyWordHash yields good and bad mark values for a word and pinyin; a first word marked good
  // makes the load check every mark.
  const t_pyWordMarks a = GetPyWordHash(u"你好", kNiHao.data(), 0);
  const t_pyWordMarks b = GetPyWordHash(u"我", kWo.data(), 0);
  t_loadedImage img;
  ASSERT_TRUE(img.Load(Content({{kNiHao, u"你好", 3, a.good, 5}, {kWo, u"我", 3, b.bad, 5}})));
  EXPECT_TRUE(img.Marked());
  // Checking marks dirties the image, drops the bad-marked word without counting rubbish, and
  // clears the kept word's flag bits under 0x18.
  EXPECT_TRUE(img.Mgr().IsDirty());
  EXPECT_EQ(img.Mgr().GetHeader()->rubbish, 0);
  EXPECT_EQ(img.Words(kNiHao), std::vector<std::u16string>{u"你好"});
  EXPECT_TRUE(img.Words(kWo).empty());
  EXPECT_EQ(img.Major().GetWordBlockStart()[0].flags & 0x18, 0);

  // An unmarked first word: nothing is checked, later marks stay.
  t_loadedImage plain;
  ASSERT_TRUE(plain.Load(Content({{kNiHao, u"你好", 3, 0, 5}, {kWo, u"我", 3, b.bad, 5}})));
  EXPECT_FALSE(plain.Marked());
  EXPECT_EQ(plain.Major().GetWordBlockStart()[1].flags, b.bad);
}

TEST(t_majorUsrDict, RefusesMalformedContent) {
  const std::string good = Content(SampleWords());
  // Overwrites bytes of the good content at an offset while keeping its length.
  auto with = [&](size_t offset, std::string bytes) {
    std::string s = good;
    s.replace(offset, bytes.size(), bytes);
    return s;
  };
  std::string table1025 = good;
  // The four bytes right after the 44-byte header become 1025.
  table1025.replace(44, 4, std::string("\x01\x04\x00\x00", 4));
  std::string unknownSyllable =
      good.substr(0, 44) + std::string("\x01\x00\x00\x00\x00\x00\x04\x00zz", 10) + good.substr(48);
  t_fileLayout smallB;
  smallB.b = 4;  // pinyin strings understated
  t_fileLayout smallW;
  smallW.w = 4;  // records understated
  t_fileLayout hugeData;
  hugeData.wordDataSize = 1025;
  const std::string longWord = Content({{kNi, std::u16string(65, u'你')}});
  const std::string longPys =
      Content({{Pys({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                     23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
                     45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65}),
                u"你"}});
  const std::string cases[] = {
      with(0, std::string("\x00\x00\x00\x00", 4)),  // magic
      table1025,
      unknownSyllable,
      Content(SampleWords(), smallB),
      Content(SampleWords(), smallW),
      Content(SampleWords(), hugeData),
      longWord,
      longPys,
      with(48 + 4, std::string("\x03\x00", 2)),  // odd pinyin length
      with(48 + 6, std::string("\x00\x80", 2)),  // negative pinyin id
      good.substr(0, good.size() - 3),           // truncated
  };
  // Each malformed content gets a fresh image and must be refused.
  for (size_t i = 0; i < std::size(cases); ++i) {
    t_loadedImage img;
    EXPECT_FALSE(img.Load(cases[i])) << "case " << i;
  }
}

// Every truncation and every single-byte change of a valid file is either
// read or refused; the sanitizer build checks that nothing is touched out
// of bounds. The image is the smallest the header allows.
TEST(t_majorUsrDict, DamagedFilesNeverReadOutOfBounds) {
  const std::string good = Content(SampleWords());
  // Every proper prefix of the good content is refused, from empty up to one byte short.
  for (size_t n = 0; n < good.size(); ++n) {
    t_loadedImage img;
    EXPECT_FALSE(img.Load(good.substr(0, n))) << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // Each byte is flipped with three masks; Load's result is not checked, only that it stays in
    // bounds.
    for (unsigned char x : {0x01, 0x80, 0xFF}) {
      std::string s = good;
      s[i] = static_cast<char>(s[i] ^ x);
      t_loadedImage img;
      img.Load(s);
    }
  }
}

TEST(t_majorUsrDict, WriteBackWritesCombinedImageAsV1) {
  t_loadedImage img;
  ASSERT_TRUE(img.Load(Content(SampleWords())));
  t_majorUsrDict major = img.Major();
  // The deleted 我 must not appear in the written file.
  major.Delete(kWo.data(), Word(u"我").data());
  // The combined image takes GetTotalSize bytes, allocated as zeroed 8-byte words.
  std::unique_ptr<uint64_t[]> combined(new uint64_t[img.Mgr().GetTotalSize() / 8]());
  unsigned char* out = reinterpret_cast<unsigned char*>(combined.get());
  ASSERT_TRUE(t_minorUsrDict::CombineMemDict(img.Base(), out));
  t_UDHeaderMgr mgr(out);
  const std::string path = jxtest::MakeTempDir("wb") + "/ruzu_usr_v1.bin";
  t_error err;
  ASSERT_TRUE(t_majorUsrDict(&mgr).WriteBack(err, t_path(U16(path).c_str())));

  std::vector<t_fileWord> expect = SampleWords();
  expect.pop_back();
  std::string file = ReadRaw(path);
  ASSERT_GT(file.size(), 48u);
  // The last 48 bytes of the written file are cut off before comparing with fresh content built
  // without 我; bytes 4 to 19 are left out of the comparison.
  const std::string content = file.substr(0, file.size() - 48);
  std::string want = Content(expect);
  EXPECT_EQ(content.substr(20), want.substr(20));  // the md5 slot stays zero
  EXPECT_EQ(content.substr(0, 4), want.substr(0, 4));

  // An empty part: the header and an empty syllable-name table.
  std::unique_ptr<uint64_t[]> empty(new uint64_t[t_UDHeaderMgr::c_minImageSize / 8 + 512]());
  // 512 extra uint64_t give the 4096 bytes beyond c_minImageSize; the manager over them holds no
  // words.
  t_UDHeaderMgr none(reinterpret_cast<unsigned char*>(empty.get()), t_UDHeaderMgr::c_minImageSize + 4096);
  ASSERT_TRUE(t_majorUsrDict(&none).WriteBack(err, t_path(U16(path).c_str())));
  // The file is the 44-byte header, 4 bytes of empty table and the 48 trailing bytes.
  EXPECT_EQ(ReadRaw(path).size(), 44u + 4u + 48u);
}

}  // namespace

namespace {

// 100 single words under their own pinyins; word i has time i + 1.
std::vector<t_fileWord> Hundred(uint16_t count = 1, uint16_t flags = 0) {
  // Word i has pinyin id i and the character 0x4E00 + i.
  std::vector<t_fileWord> words;
  for (int16_t i = 0; i < 100; ++i)
    words.push_back(
        {Pys({i}), std::u16string(1, static_cast<char16_t>(0x4E00 + i)), count, flags, static_cast<uint32_t>(i + 1)});
  return words;
}

std::string HundredFile(const std::vector<t_fileWord>& words) {
  t_fileLayout layout;
  // The clock of 1000 stays ahead of every word time from 1 to 100, so no time is reset on load.
  layout.pseudoTime = 1000;
  return Content(words, layout);
}

int LiveWords(t_majorUsrDict& major, int32_t from = 0, int32_t to = 100) {
  int n = 0;
  // A word counts as live while its count is nonzero.
  for (int32_t i = from; i < to; ++i) n += major.GetWordBlockStart()[i].count != 0 ? 1 : 0;
  return n;
}

TEST(t_majorUsrDict, PruningDropsTheOldestLeastUsedWords) {
  t_error err;
  {
    // Each word takes 6 bytes: 600 in all. Trigger 300, target 100, keep 60.
    t_loadedImage img;
    ASSERT_TRUE(img.Load(HundredFile(Hundred())));
    t_majorUsrDict major = img.Major();
    // 600 bytes exceed the trigger of 300, and the 60 words with times 41 to 100 remain.
    ASSERT_TRUE(major.RemoveFat(err, 300, 100, 60, false, nullptr));
    EXPECT_EQ(LiveWords(major), 60);
    EXPECT_EQ(LiveWords(major, 40, 100), 60);  // the 60 newest stay
    EXPECT_EQ(major.GetWordCounter(), 60);
    EXPECT_TRUE(img.Mgr().IsDirty());
  }
  {
    // An old word used twice outlives a newer word used once.
    std::vector<t_fileWord> words = Hundred();
    words[0].count = 2;
    t_loadedImage img;
    ASSERT_TRUE(img.Load(HundredFile(words)));
    t_majorUsrDict major = img.Major();
    // A target of 594 removes one 6-byte word: word 1, with count 1 and time 2, goes, while word
    // 0, with count 2 and time 1, stays.
    ASSERT_TRUE(major.RemoveFat(err, 300, 594, 60, false, nullptr));
    EXPECT_NE(major.GetWordBlockStart()[0].count, 0);
    EXPECT_EQ(major.GetWordBlockStart()[1].count, 0);
  }
  {
    // Single-use pruning alone takes only automatic words used once.
    std::vector<t_fileWord> words = Hundred();
    for (int i = 0; i < 10; ++i) words[static_cast<size_t>(i)].flags = 0x4;
    words[0].count = 2;
    t_loadedImage img;
    ASSERT_TRUE(img.Load(HundredFile(words)));
    t_majorUsrDict major = img.Major();
    // Of the ten words flagged 0x4, the nine with count 1 go, leaving 91.
    ASSERT_TRUE(major.RemoveFat(err, 100000, 90000, 60, true, nullptr));
    EXPECT_EQ(LiveWords(major), 91);
    EXPECT_NE(major.GetWordBlockStart()[0].count, 0);
  }
  {
    // A zero limit does nothing, and writes no log line.
    t_loadedImage img;
    ASSERT_TRUE(img.Load(HundredFile(Hundred())));
    t_majorUsrDict major = img.Major();
    const std::string log = jxtest::MakeTempDir("prune") + "/log.txt";
    const t_path logPath(U16(log).c_str());
    ASSERT_TRUE(major.RemoveFat(err, 0, 100, 60, false, &logPath));
    EXPECT_EQ(LiveWords(major), 100);
    EXPECT_TRUE(ReadRaw(log).empty());
    // With a trigger of 100000, above the 600 bytes, a log line is still written and lists nothing
    // after [After].
    ASSERT_TRUE(major.RemoveFat(err, 100000, 100, 60, false, &logPath));
    const std::string line = ReadRaw(log);
    const std::u16string text(reinterpret_cast<const char16_t*>(line.data()), line.size() / 2);
    EXPECT_EQ(text, u"[Before]Size=600,Num=100 [After]\r\n");
  }
}

TEST(t_majorUsrDict, ListingsSkipDeletedWords) {
  t_loadedImage img;
  // 我 has count 0 and stands for a deleted word.
  ASSERT_TRUE(img.Load(Content({{kNi, u"你", 3, 0x5, 10}, {kWo, u"我", 0, 0, 20}, {kWo, u"窝", 2, 0, 30}})));
  t_majorUsrDict major = img.Major();
  t_error err;
  t_fileTextWrite out;
  ASSERT_TRUE(major.Export(err, out, false, true, true));
  const std::string path = jxtest::MakeTempDir("export") + "/out.txt";
  ASSERT_TRUE(out.Close(err, t_path(U16(path).c_str()), nullptr));
  const std::string bytes = ReadRaw(path);
  // The first two bytes are skipped and the rest is read as UTF-16 text.
  const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  // The listed lines carry the stored counts, flags and times of 你 and 窝; 我 is absent.
  EXPECT_NE(text.find(u"\r\n\r\n你 3 *, sysPr=5(Name:1, Auto), f=3, t=10\r\n窝 2 *, sysPr=0(Name:0), f=2, t=30\r\n"),
            std::u16string::npos);
  EXPECT_EQ(text.find(u"我"), std::u16string::npos);

  t_heap heap(0x1FFF8);
  t_usrEntry* entries = nullptr;
  int32_t count = 0;
  // GetNUsrWords returns the 2 live words in order, with 窝 second, carrying count 2 and time 30.
  ASSERT_TRUE(major.GetNUsrWords(err, heap, entries, count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::u16string(entries[1].word), u"窝");
  EXPECT_EQ(entries[1].freq, 2);
  EXPECT_EQ(entries[1].time, 30u);
  EXPECT_EQ(major.UserWordNum(err), 1);
}

}  // namespace

}  // namespace t_majorUsrDict_test
