// Word deletion over a started engine: a deleted candidate leaves the next
// conversion and is written to the deleted-word file; strings leave their
// dictionary; over-long words are not handled.
#include "facade/n_convertorDelete.h"

#include <unistd.h>

#include <string>

#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "facade/n_convertorLearn.h"
#include "facade/n_convertorString.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"
#include "users/t_env.h"

namespace {

class DeleteTest : public facadetest::EngineTest {
 protected:
  // The first page of a pinyin conversion, as words.
  std::vector<std::string> Convert(const char16_t* input, t_candEntry** entries) {
    std::u16string buffer = input;
    py_clear_last_cand();
    // The caller's array must hold 10 pointers, since 10 is passed as the page size.
    const int n = py_convert_any(buffer.data(), entries, 10, nullptr, nullptr, false, false);
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i) words.push_back(facadetest::LstrUtf8(entries[i]->m_lstrCand));
    return words;
  }
  std::vector<std::string> Strings(unsigned flags, const char16_t* typed) {
    t_candEntry* entries[10] = {};
    int count = 0;
    t_error err;
    // flags picks the string dictionary, such as e_strEngFill or e_strUrl. At most 10 entries come
    // back.
    EXPECT_TRUE(n_convertor::ConvertStringFill(err, typed, 0, flags, 0, 10, entries, count, false));
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.push_back(facadetest::LstrUtf8(entries[i]->m_lstrCand));
    return words;
  }
  static bool Has(const std::vector<std::string>& words, const std::string& w) {
    for (const auto& x : words) {
      if (x == w) return true;
    }
    return false;
  }
};

TEST_F(DeleteTest, ADeletedCandidateLeavesTheNextConversionAndIsSaved) {
  InEngine([&] {
    t_candEntry* entries[10] = {};
    std::vector<std::string> words = Convert(u"zhongguo", entries);
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words[0], "中国");
    // The key is copied into owned storage, with its 2-byte length header plus GetLen bytes,
    // before the deletion call uses it.
    std::vector<unsigned char> pys(entries[0]->m_lstrPys,
                                   entries[0]->m_lstrPys + 2 + n_lstring::GetLen(entries[0]->m_lstrPys));
    n_convertor::DeleteUserWordWithnotDelDict(pys.data(), u"中国");

    EXPECT_FALSE(Has(Convert(u"zhongguo", entries), "中国"));
    // Sixteen bytes hold the 2-byte header and two UTF-16 units.
    unsigned char word[16];
    ASSERT_TRUE(n_lstring::Make(word, sizeof(word), u"中国", 2));
    EXPECT_TRUE(n_convertor::QueryDelWord(word));
    EXPECT_EQ(::access((UserFolder() + "ruzu_delWord.bin").c_str(), F_OK), 0);
  });
}

TEST_F(DeleteTest, AWordLongerThanTheListKeyIsNeitherDeletedNorListed) {
  InEngine([&] {
    const std::u16string tooLong(66, u'x');
    // The 66-unit word goes in with null pinyin. The list lookup of the same text must then fail.
    n_convertor::AddDelWord(nullptr, tooLong.c_str());
    // 2 + 2 × 66 = 134 bytes: the header plus 66 UTF-16 units.
    std::vector<unsigned char> lstr(2 + 2 * tooLong.size());
    ASSERT_TRUE(n_lstring::Make(lstr.data(), static_cast<int>(lstr.size()), tooLong.c_str(), 66));
    EXPECT_FALSE(n_convertor::QueryDelWord(lstr.data()));
  });
}

TEST_F(DeleteTest, DeletedStringsLeaveTheirDictionary) {
  InEngine([&] {
    t_error err;
    // The English dictionary offers a learned word once it was used twice.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(n_convertor::LearnEngFill(err, g_env, u"qzxdeleteme"));
    ASSERT_TRUE(Has(Strings(n_convertor::e_strEngFill, u"qzxdel"), "qzxdeleteme"));
    EXPECT_TRUE(n_convertor::DeleteStringFill(err, u"qzxdeleteme"));
    EXPECT_FALSE(Has(Strings(n_convertor::e_strEngFill, u"qzxdel"), "qzxdeleteme"));

    ASSERT_TRUE(n_convertor::LearnUrlFill(err, g_env, u"qzx.delete.com"));
    ASSERT_TRUE(Has(Strings(n_convertor::e_strUrl, u"qzx.del"), "qzx.delete.com"));
    // A URL string leaves its dictionary through the same call that deletes words, here with null
    // pinyin.
    n_convertor::DeleteUserWordWithnotDelDict(nullptr, u"qzx.delete.com");
    EXPECT_FALSE(Has(Strings(n_convertor::e_strUrl, u"qzx.del"), "qzx.delete.com"));
  });
}

}  // namespace
