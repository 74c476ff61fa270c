// The predecessor's dictionary block and its conversion into a zcel file,
// on small blocks laid out here from the block's format.
#include "cell/n_jxDictBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cell/ScdHeadMgr.h"
#include "cell/jxDictToZevra.h"
#include "cell/t_scdParser_ng.h"
#include "scdFolderFixture.h"
#include "testsupport/jxBlockFixture.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"
#include "users/t_runtime.h"

namespace n_jxDictBlock_test {
namespace {

using zceltest::t_bytes;

using jxblocktest::Block;

class JxDictBlockTest : public ::testing::Test {
 protected:
  // The converter's Init starts the user manager when nothing has: the cell
  // tests' engine is started first, so that it keeps their folders, and the
  // application-data folder Init sets is given back afterwards.
  void SetUp() override {
    zceltest::AttachPinyinTable();
    zceltest::StartEngineOnce();
    m_appData = GetRuntime()->GetAppDataPath()->sz();
  }
  void TearDown() override {
    t_error err;
    GetRuntime()->SetAppDataPath(err, m_appData.c_str());
  }

  std::u16string m_appData;
};

TEST_F(JxDictBlockTest, ValidityAndHeaderLength) {
  t_bytes b(424, 0);
  const uint32_t magic = n_jxDict::c_magic;
  std::memcpy(b.data(), &magic, 4);
  EXPECT_FALSE(n_jxDict::IMDict_IsValidBlock(b.data(), 424));
  b.push_back(0);
  EXPECT_TRUE(n_jxDict::IMDict_IsValidBlock(b.data(), 425));
  b[0] = 'K';
  EXPECT_FALSE(n_jxDict::IMDict_IsValidBlock(b.data(), 425));

  for (bool longHeader : {false, true}) {
    const t_bytes block = Block({{2, 4}}, longHeader);
    n_jxDict::t_block located;
    ASSERT_TRUE(n_jxDict::IMDict_MakeData(block.data(), static_cast<uint32_t>(block.size()), located));
    EXPECT_EQ(located.headerSize, longHeader ? 472u : 424u);
    n_jxDict::t_cnWord w;
    ASSERT_TRUE(n_jxDict::IMDict_GetItemData(located, false, 0, w));
    EXPECT_EQ(w.text, u"一丁");
    EXPECT_EQ(w.reading, u"yi'ding");
  }
}

TEST_F(JxDictBlockTest, DecodingRefusesWhatItCannotRead) {
  const t_bytes block = Block({{3}, {1, 9}, {2, 0}, {2, 600}, std::vector<uint16_t>(17, 2), {5, 8}});
  n_jxDict::t_block b;
  ASSERT_TRUE(n_jxDict::IMDict_MakeData(block.data(), static_cast<uint32_t>(block.size()), b));
  struct Case {
    uint32_t item;
    bool reverse;
    const char16_t* text;  // null: refused
    const char16_t* reading;
  };
  const Case cases[] = {
      {0, false, u"一", u"yao"},                                      // the second reading of U+4E00
      {1, false, u"〇七", u"ling'qi"}, {2, false, nullptr, nullptr},  // code 0 has no character
      {3, false, nullptr, nullptr},                                   // a code beyond the table
      {4, false, nullptr, nullptr},                                   // 17 codes
      {0, true, u"丁丂", u"zheng'yu"},                                // counted from the end
      {6, false, nullptr, nullptr},                                   // past the index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    n_jxDict::t_cnWord w;
    ASSERT_EQ(n_jxDict::IMDict_GetItemData(b, c.reverse, c.item, w), c.text != nullptr);
    if (c.text == nullptr) continue;
    EXPECT_EQ(w.text, c.text);
    EXPECT_EQ(w.reading, c.reading);
  }
  // An index whose code offsets lead outside the block is refused.
  t_bytes cut = block;
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(n_jxDict::IMDict_MakeData(cut.data(), static_cast<uint32_t>(cut.size()), b));
}

TEST_F(JxDictBlockTest, ReadingsBecomeEngineIds) {
  EXPECT_EQ(n_jxDict::makePys(u"xi'an'"), zceltest::Pys("xi an"));
  EXPECT_EQ(n_jxDict::makePys(u"zhong'xyz"), (std::vector<int16_t>{zceltest::Id("zhong"), -1}));
}

TEST_F(JxDictBlockTest, CellDictionaryConvertsToAReadableZcel) {
  const std::string dir = jxtest::MakeTempDir("conv");
  ASSERT_TRUE(Init(dir.c_str()));
  const std::string table = dir + "/ruzu_py.bin";
  zceltest::WriteFile(table, [] {
    const std::string image = pytableimage::FromSyllableFile(JX_SYLLABLES_FILE);
    return t_bytes(image.begin(), image.end());
  }());
  // 丁 read ding, 一丁 (yi ding) twice, 丁 read zheng, and one word that
  // cannot be decoded.
  const std::string source = dir + "/old.dat";
  zceltest::WriteFile(source, Block({{4}, {2, 4}, {600}, {2, 4}, {5}}));
  char first[100] = {};
  char second[100] = {};
  const std::string out = dir + "/out";
  ASSERT_TRUE(ConvertJXScdToZevra(source.c_str(), table.c_str(), out.c_str(), "名", "类", first, sizeof first));
  ASSERT_TRUE(ConvertJXScdToZevra(source.c_str(), table.c_str(), out.c_str(), "名", "类", second, sizeof second));
  EXPECT_STRNE(first, second);
  ASSERT_EQ(first[0], 'L');

  const std::string path = out + "/" + first + ".zcel";
  ScdHeadMgr header;
  t_error err;
  ASSERT_TRUE(header.Open(err, t_path(jxtest::U16(path).c_str())));
  EXPECT_TRUE(header.BodyMatchesDigest());
  EXPECT_EQ(std::u16string(header.GetName()), u"名");
  EXPECT_EQ(std::u16string(header.GetType()), u"类");
  EXPECT_EQ(std::u16string(header.Enumernate()), u"丁   一丁   一丁   丁   ");
  EXPECT_EQ(header.GetWordCount(), 4);

  t_fileBufferRead reader;
  ASSERT_TRUE(reader.Open(err, t_path(jxtest::U16(path).c_str()), nullptr, t_fileBufferRead::e_wholeFile));
  t_scdParser_ng parser;
  ASSERT_TRUE(parser.Attach(err, &reader, 0));
  t_heap heap(131064);
  std::vector<std::pair<std::vector<int16_t>, int32_t>> seen;
  ExtDictMem_WordRaw_ng w{};
  while (parser.GetNextWord(heap, w)) {
    // The extension is packed: copy its field before binding it.
    const int32_t freq = w.ext->freq;
    seen.emplace_back(zceltest::Ids(w.pinyin), freq);
  }
  // Readings in pinyin order (ding before yi ding before zheng), words in
  // arrival order, the first word with the highest frequency.
  const std::vector<std::pair<std::vector<int16_t>, int32_t>> expected = {{zceltest::Pys("ding"), 4},
                                                                          {zceltest::Pys("yi ding"), 3},
                                                                          {zceltest::Pys("yi ding"), 2},
                                                                          {zceltest::Pys("zheng"), 1}};
  auto sorted = expected;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_EQ(seen, sorted);

  // A block that is not one converts to nothing.
  zceltest::WriteFile(source, t_bytes(500, 0));
  EXPECT_FALSE(ConvertJXScdToZevra(source.c_str(), table.c_str(), out.c_str(), "名", "类", first, sizeof first));
}

}  // namespace

}  // namespace n_jxDictBlock_test
