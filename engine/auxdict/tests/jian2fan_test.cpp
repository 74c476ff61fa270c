/*
 * Tests simplified-to-traditional conversion. Trie builds phrase images in the layout that
 * t_traDictOperator reads; the suite writes a character map mixing shipped and private pairs,
 * attaches images through t_traDict and converts text through n_convertor::Jian2Fan. It also tests
 * loadDict's parsing of the character file, and whether the operator refuses damaged images or
 * reads them without overrunning.
 */
#include "auxdict/jian2fan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "auxdict/t_traDict.h"
#include "base/ZVos.h"
#include "base/n_byteCoding.h"

namespace {

namespace fs = std::filesystem;

// A reversed phrase trie as the data builder writes it; an empty
// traditional text marks a phrase that keeps the character pass.
std::vector<unsigned char> Trie(const std::map<std::u16string, std::u16string>& phrases) {
  // The children map is ordered by unit, so each node's children come out sorted, as the reader
  // expects.
  struct Node {
    std::map<char16_t, int> children;
    int32_t phrase = -1;
  };
  std::vector<Node> tree(1);
  std::vector<unsigned char> store;
  for (const auto& [s, t] : phrases) {
    int node = 0;
    // Phrases are inserted from their last unit back, so "BC" makes the path C then B.
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
      auto found = tree[node].children.find(*it);
      if (found == tree[node].children.end()) {
        tree.emplace_back();
        found = tree[node].children.emplace(*it, static_cast<int>(tree.size()) - 1).first;
      }
      node = found->second;
    }
    if (t.empty()) {
      // -2 matches c_keepCharacters, and a node without a phrase keeps the -1 of c_noPhrase.
      tree[node].phrase = -2;
    } else {
      // The lstring's length word is 2 bytes per unit, low byte first with a high byte of 0, so
      // these texts stay under 128 units.
      tree[node].phrase = static_cast<int32_t>(store.size());
      store.push_back(static_cast<unsigned char>(2 * t.size()));
      store.push_back(0);
      for (char16_t u : t) {
        store.push_back(static_cast<unsigned char>(u & 0xFF));
        store.push_back(static_cast<unsigned char>(u >> 8));
      }
    }
  }
  // Breadth-first layout keeps every node's children consecutive.
  std::vector<int> order{0};
  std::vector<int> position(tree.size());
  for (size_t i = 0; i < order.size(); ++i) {
    for (const auto& [unit, child] : tree[order[i]].children) order.push_back(child);
  }
  for (size_t i = 0; i < order.size(); ++i) position[order[i]] = static_cast<int>(i);
  std::vector<unsigned char> out;
  // Five 32-bit header values: 20, which is where the node array begins here, two zeros, the node
  // count, and the node size of 16.
  n_byteCoding::Append32(out, 20);
  n_byteCoding::Append32(out, 0);
  n_byteCoding::Append32(out, 0);
  n_byteCoding::Append32(out, static_cast<uint32_t>(order.size()));
  n_byteCoding::Append32(out, 16);
  for (int index : order) {
    const Node& n = tree[index];
    // The root has no parent and gets unit 0. This parent search is quadratic, which only matters
    // for large tries.
    const char16_t unit = [&] {
      for (const Node& p : tree)
        for (const auto& [u, c] : p.children)
          if (c == index) return u;
      return char16_t{0};
    }();
    // Each 16-byte node holds the unit, two zero padding bytes, the first child's position, the
    // child count and the phrase offset.
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
    out.push_back(0);
    out.push_back(0);
    // Breadth-first order places all the siblings right after the first child's position.
    n_byteCoding::Append32(out, n.children.empty() ? 0 : static_cast<uint32_t>(position[n.children.begin()->second]));
    n_byteCoding::Append32(out, static_cast<uint32_t>(n.children.size()));
    n_byteCoding::Append32(out, static_cast<uint32_t>(n.phrase));
  }
  // Phrase offsets count from the start of the string area, which follows the last node.
  out.insert(out.end(), store.begin(), store.end());
  return out;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::u16string Convert(const std::u16string& text) {
  t_error err;
  // The buffer is one unit longer than the text, but only text.size() units are read back.
  std::vector<char16_t> out(text.size() + 1);
  n_convertor::Jian2Fan(err, out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return std::u16string(out.data(), text.size());
}

std::string ResourceFile(const char* name) { return auxtest::Utf8(ZVGetSystemDictPath()) + "/" + name; }

// The process's character map is filled once: the shipped characters (when
// built) plus private-use pairs for the phrase-rule cases.
class Jian2FanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auxtest::Folders& f = auxtest::SetUpEngine();
    sys = f.sys;
    // The shipped characters.ini is copied in if present. The leading newline keeps the private
    // pairs A→a, B→b and C→c on lines of their own.
    std::ofstream ini(sys + "/characters.ini", std::ios::binary);
    if (fs::exists(ResourceFile("characters.ini"))) ini << std::ifstream(ResourceFile("characters.ini")).rdbuf();
    ini << auxtest::Utf8(u"\nA a\nB b\nC c\n");
  }
  static inline std::string sys;
};

TEST_F(Jian2FanTest, LongestPhraseEndingAtEachPosition) {
  WriteBytes(sys + "/rules.bin", Trie({{u"BC", u"XY"}, {u"C", u"Z"}, {u"AB", u""}, {u"ABC", u""}, {u"CA", u"PQ"}}));
  t_error err;
  ASSERT_TRUE(t_traDict::Instance().Attach(err, t_path(jxtest::U16(sys).c_str(), u"rules.bin")));
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"", u""},       {u"C", u"c"},  // one unit: the character pass only
      {u"BC", u"XY"},                  // the two-unit phrase beats the one-unit phrase
      {u"AC", u"aZ"},                  // a one-unit phrase applies after the first unit
      {u"ABC", u"abc"},                // a kept phrase covers BC and C
      {u"BCA", u"bPQ"},                // walked from the end: CA first; B, the first unit, alone never
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.in), c.out) << auxtest::Utf8(c.in);
}

TEST_F(Jian2FanTest, CommonPhrasesOfTheShippedData) {
  if (!fs::exists(ResourceFile("ruzu_tra.bin"))) GTEST_SKIP() << "traditional data not built";
  t_error err;
  const std::string file = ResourceFile("ruzu_tra.bin");
  const std::u16string path = jxtest::U16(file);
  ASSERT_TRUE(t_traDict::Instance().Attach(err, t_path(path.c_str())));
  struct Case {
    std::u16string in, out;
  } cases[] = {{u"头发", u"頭髮"}, {u"发展", u"發展"},         {u"干净", u"乾淨"},
               {u"皇后", u"皇后"}, {u"中国人民", u"中國人民"}, {u"我们的头发很干净", u"我們的頭髮很乾淨"}};
  for (const Case& c : cases) EXPECT_EQ(Convert(c.in), c.out) << auxtest::Utf8(c.in);
}

TEST(loadDictTest, PairsCommentsAndBadTokens) {
  const std::string dir = jxtest::MakeTempDir("chars");
  // The file exercises a ';' comment line, a pair followed by extra words that is still taken, a
  // second 发 whose 髮 is not kept, a multi-unit key and a surrogate pair that are both left out, a
  // blank line, and a last line without a newline.
  std::ofstream(dir + "/c.ini", std::ios::binary)
      << auxtest::Utf8(u"; 发 發 comment\n发 發 extra words\n发 髮\n太长的 字\n𠀀 字\n后 後\n  \n干 乾");
  std::map<char16_t, char16_t> map;
  const std::u16string path = jxtest::U16(dir);
  ASSERT_EQ(loadDict((path + u"/c.ini").c_str(), map), 0);
  EXPECT_EQ(map, (std::map<char16_t, char16_t>{{u'发', u'發'}, {u'后', u'後'}, {u'干', u'乾'}}));
  // A missing file gives -1.
  EXPECT_EQ(loadDict((path + u"/missing.ini").c_str(), map), -1);
}

TEST(t_traDictOperatorTest, DamagedImagesAreRefusedOrReadSafely) {
  auto image = Trie({{u"头发", u"頭髮"}, {u"发展", u""}});
  t_traDictOperator op;
  ASSERT_TRUE(op.Init(image.data(), static_cast<uint32_t>(image.size())));
  // This image has five nodes, taking 20 + 80 bytes, so 40 bytes cuts the node array short.
  EXPECT_FALSE(op.Init(image.data(), 40)) << "node array past the end";
  // A fixed seed makes the damaged images the same on every run.
  std::mt19937 rng(3);
  char16_t out[8];
  for (int round = 0; round < 200; ++round) {
    auto bytes = image;
    // Six random bytes are overwritten and up to 7 bytes cut off the end. The loop only requires
    // that an accepted image can be matched without failing.
    for (int k = 0; k < 6; ++k) bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
    bytes.resize(bytes.size() - rng() % 8);
    if (op.Init(bytes.data(), static_cast<uint32_t>(bytes.size()))) op.MatchPrefix(out, 8, u"头发展", 3);
  }
}

}  // namespace
