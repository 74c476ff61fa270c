// The predecessor's English letter table and the decoding of English words
// of a dictionary block through it.
#include "cell/LTEncode_English.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell/n_jxDictBlock.h"
#include "testsupport/jxBlockFixture.h"

namespace LTEncode_English_test {
namespace {

using n_jxDict::t_ltEncode;

// Every test starts from a table prepared by LTEncode_Initialize.
t_ltEncode Prepared() {
  t_ltEncode enc;
  EXPECT_TRUE(n_jxDict::LTEncode_Initialize(enc));
  return enc;
}

// Codes of letters as the table numbers them: A a B b ... from 43.
std::vector<uint32_t> Codes(const std::u16string& letters) {
  std::vector<uint32_t> out;
  for (char16_t c : letters) {
    const bool upper = c >= u'A' && c <= u'Z';
    // For example, 'A' gives 43, 'a' gives 44 and 'q' gives 43 + 32 + 1 = 76. 'z' gives 94, which
    // the key test checks.
    out.push_back(43 + 2 * static_cast<uint32_t>(upper ? c - u'A' : c - u'a') + (upper ? 0 : 1));
  }
  return out;
}

TEST(LTEncodeEnglishTest, CodesTurnIntoLettersByMode) {
  const t_ltEncode enc = Prepared();
  struct Case {
    std::u16string coded;
    int mode;
    const char16_t* expected;  // null: refused
  };
  // In capital mode the first letter is raised and the rest stay as coded. Modes 5 and 0 are
  // refused.
  const Case cases[] = {
      {u"hElLo", n_jxDict::e_ltAsCoded, u"hElLo"},
      {u"hElLo", n_jxDict::e_ltLower, u"hello"},
      {u"hElLo", n_jxDict::e_ltUpper, u"HELLO"},
      {u"hElLo", n_jxDict::e_ltCapital, u"HElLo"},
      {u"hello", 5, nullptr},
      {u"hello", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::u16string out;
    ASSERT_EQ(n_jxDict::LTEncode_GetPhraseString(enc, Codes(c.coded), out, c.mode), c.expected != nullptr);
    if (c.expected != nullptr) {
      EXPECT_EQ(out, c.expected);
    }
  }
  // Digits and symbols are their own case forms.
  std::u16string out;
  // Ids 1 and 10 are the digits 0 and 9, and upper mode leaves them as they are.
  ASSERT_TRUE(n_jxDict::LTEncode_GetPhraseString(enc, {1, 10, 11, 23, 36, 42}, out, n_jxDict::e_ltUpper));
  EXPECT_EQ(out, u"09.@\\>");
  // No character (0) and a keypad key (95 onward) spell nothing.
  for (uint32_t bad : {0u, 95u, 104u, 300u})
    EXPECT_FALSE(n_jxDict::LTEncode_GetPhraseString(enc, {44, bad}, out, n_jxDict::e_ltAsCoded)) << bad;
}

TEST(LTEncodeEnglishTest, PreparedEncodingGroupsByKeypadKey) {
  const t_ltEncode enc = Prepared();
  using n_jxDict::LTEncode_GetCharId;
  EXPECT_EQ(LTEncode_GetCharId(enc, u'0'), 1);
  EXPECT_EQ(LTEncode_GetCharId(enc, u'z'), 94);
  // A character outside the table has id 0.
  EXPECT_EQ(LTEncode_GetCharId(enc, u'\u4E00'), 0);
  // The ten keys follow the characters, key 0 first.
  EXPECT_EQ(enc.keys.first, 95);
  EXPECT_EQ(enc.keys.end, 105);
  EXPECT_EQ(enc.entries[95].character, u'\uF030');
  EXPECT_EQ(enc.entries[104].character, u'\uF039');
  struct Case {
    char16_t c;
    uint8_t key;  // 0: none
    char tag;
  };
  // A key of 0xFF marks a character on no key, which has group 0 and default 0.
  const Case cases[] = {{u'0', 0, 'D'}, {u'7', 7, 'D'}, {u'@', 1, 'S'}, {u'#', 0xFF, 'S'},
                        {u'S', 7, 'U'}, {u's', 7, 'L'}, {u'z', 9, 'L'}, {u'c', 2, 'L'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    const uint8_t id = LTEncode_GetCharId(enc, c.c);
    const t_ltEncode::t_entry& e = enc.entries[id];
    EXPECT_EQ(e.tag, c.tag);
    if (c.key == 0xFF) {
      EXPECT_EQ(e.group, 0);
      EXPECT_EQ(enc.defaults[id], 0);
      continue;
    }
    // A character's group is the entry id of its key.
    EXPECT_EQ(e.group, 95 + c.key);
    // The key's default character is its digit.
    EXPECT_EQ(enc.defaults[id], LTEncode_GetCharId(enc, static_cast<char16_t>(u'0' + c.key)));
  }
  // Entry 100 is the entry of key 5 itself, and it is its own group.
  EXPECT_EQ(enc.entries[100].tag, 'G');
  EXPECT_EQ(enc.entries[100].group, 100);
}

TEST(LTEncodeEnglishTest, EnglishWordsOfABlock) {
  const auto longWord = [](size_t n) {
    std::vector<uint16_t> w;
    for (uint32_t c : Codes(std::u16string(n, u'q'))) w.push_back(static_cast<uint16_t>(c));
    return w;
  };
  std::vector<std::vector<uint16_t>> words;
  for (const char16_t* w : {u"Hello", u"iPad"}) {
    std::vector<uint16_t> codes;
    for (uint32_t c : Codes(w)) codes.push_back(static_cast<uint16_t>(c));
    words.push_back(codes);
  }
  // A word of 17 letters decodes, while one of 33 is refused.
  words.push_back(longWord(17));
  words.push_back(longWord(33));
  // A code 0 inside a word makes the whole word unreadable.
  words.push_back({44, 0});
  const jxblocktest::t_bytes block = jxblocktest::Block(words, false, 1);
  n_jxDict::t_block b;
  ASSERT_TRUE(n_jxDict::IMDict_MakeData(block.data(), static_cast<uint32_t>(block.size()), b));
  const t_ltEncode enc = Prepared();
  const char16_t* expected[] = {u"Hello", u"iPad", u"qqqqqqqqqqqqqqqqq", nullptr, nullptr};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    std::u16string out;
    ASSERT_EQ(n_jxDict::LTDictMgr_GetItemData(b, enc, false, i, out), expected[i] != nullptr);
    if (expected[i] != nullptr) {
      EXPECT_EQ(out, expected[i]);
    }
  }
  std::u16string last;
  // With the flag set, index 3 reads back the second word, iPad.
  ASSERT_TRUE(n_jxDict::LTDictMgr_GetItemData(b, enc, true, 3, last));
  EXPECT_EQ(last, u"iPad");
}

}  // namespace

}  // namespace LTEncode_English_test
