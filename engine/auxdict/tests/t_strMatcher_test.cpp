/*
 * Exercises the search side of the string dictionaries: prefix ranges over a raw file image, head
 * words of a longer text, wildcard and case handling in queries, the use-count rule for user words
 * in the English and URL matchers, the URL ending check and the t_doubleSortedTopN ranking.
 * ImageData serves a FileBytes image directly as a t_strDataBase, so the range search runs without
 * loading any files.
 */
#include "auxdict/t_strMatcher.h"

#include <gtest/gtest.h>

#include "auxdict/strClassify.h"
#include "auxdict/t_doubleSortedTopN.h"
#include "str_dict_fixture.h"

namespace t_strMatcher_test {
using namespace strtest;

namespace {

// A view over a file image for the search tests.
class ImageData : public t_strDataBase {
 public:
  // The image is a 44-byte header, then itemCount records of 24 bytes each, then the string area;
  // the three overrides point into those parts.
  explicit ImageData(std::vector<Row> rows) : m_bytes(FileBytes(std::move(rows))) {}
  const t_strItem* GetStrItems() const override { return reinterpret_cast<const t_strItem*>(m_bytes.data() + 44); }
  const unsigned char* GetStrDataStore() const override { return m_bytes.data() + 44 + 24 * GetItemCount(); }
  int GetItemCount() const override { return reinterpret_cast<const t_strFileHeader*>(m_bytes.data())->itemCount; }

 private:
  std::vector<unsigned char> m_bytes;
};

}  // namespace

TEST(t_strDataBaseTest, PrefixRanges) {
  const ImageData data({{u"ab"}, {u"abc"}, {u"abd"}, {u"b"}});
  struct Case {
    std::u16string key;
    int count;
    int first;
  } cases[] = {{u"ab", 3, 0}, {u"abx", 0, 3}, {u"a'b", 3, 0}, {u"b", 1, 3}, {u"", 4, 0}, {u"c", 0, 4}};
  // An apostrophe in the key is skipped (a'b finds the same 3 as ab) and the empty key spans all 4
  // items; first is checked only when something matched.
  for (const Case& c : cases) {
    int first = -1;
    EXPECT_EQ(data.FindPrefixRangeNoCase(Lstr(c.key).data(), first, 0, -1), c.count)
        << std::string(c.key.begin(), c.key.end());
    if (c.count > 0) {
      EXPECT_EQ(first, c.first);
    }
  }
}

TEST_F(StrDictTest, HeadWordsLongestFirstInTheTextsSpelling) {
  WriteFile(sysFile, FileBytes({{u"th"}, {u"this"}, {u"thisis"}, {u"test"}, {u"thisisatest"}}));
  Open();
  for (const std::u16string text : {u"thisisatest", u"Thisisatest"}) {
    t_error err;
    t_heap heap(1024);
    t_strMatcher::t_strLinkInHeap list(heap);
    int count = 0;
    // The expected words are the dictionary words that start the text, longest first: thisis,
    // this, th; neither thisisatest itself nor test counts, and each result takes the case of the
    // text's first letter.
    ASSERT_TRUE(dict->HeadMatchWord(err, heap, false, Lstr(text).data(), 11, list, count));
    std::vector<std::u16string> words;
    for (auto* n = list.GetHead(); n != nullptr; n = n->next) words.push_back(Text(n->text));
    const std::u16string t = text.substr(0, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(words, (std::vector<std::u16string>{t + u"hisis", t + u"his", t + u"h"}));
  }
}

TEST_F(StrDictTest, WildcardsAndTypedCapitals) {
  WriteFile(sysFile, FileBytes({{u"abxxcd"},
                                {u"abcd"},
                                {u"abcdx"},
                                {u"ab"},
                                {u"abxcdy"},
                                {u"abxcyd"},
                                {u"abxdyc"},
                                {u"hello"},
                                {u"don't"},
                                {u"dont"}}));
  Open();
  using V = std::vector<std::u16string>;
  auto sorted = [](V v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // * stands for any run, the empty one included, and the parts must appear in order, which is why
  // ab*c*d never matches abxdyc.
  EXPECT_EQ(sorted(Query(u"ab*cd")), sorted(V{u"abxxcd", u"abcd"}));
  EXPECT_EQ(sorted(Query(u"ab*cd*")), sorted(V{u"abcdx", u"abxcdy", u"abcd", u"abxxcd"}));
  EXPECT_EQ(sorted(Query(u"ab*c*d")), sorted(V{u"abxcyd", u"abcd", u"abxxcd"})) << "never abxdyc";
  // A capital typed in the query is carried into the offered word, and don't' needs the
  // apostrophe: dont is not offered for don'.
  EXPECT_EQ(Query(u"Hel"), (V{u"Hello"}));
  EXPECT_EQ(Query(u"don'"), (V{u"don't"}));
  EXPECT_EQ(Query(u"*llo"), (V{u"hello"}));
}

TEST_F(StrDictTest, EnglishMatcherOffersUserWordsOnceUsedTwice) {
  WriteFile(sysFile, FileBytes({{u"sys"}}));
  WriteFile(userFile, FileBytes({{u"once", now, 1}, {u"twice", now, 2}}));
  Open();
  // A user word used once is not offered; twice is enough.
  EXPECT_TRUE(Query(u"once").empty());
  EXPECT_EQ(Query(u"tw"), (std::vector<std::u16string>{u"twice"}));
}

TEST_F(StrDictTest, UrlMatcherOffersUrlLikeUserEntriesAtOnce) {
  WriteFile(sysFile, FileBytes({{u"sys"}}));
  WriteFile(userFile, FileBytes({{u"www.example.com", now, 1}, {u"wwwfoo", now, 1}}));
  Open(true);
  // In URL mode a URL-like user entry is offered after one use, in the typed case; wwwfoo, not
  // URL-like, is not.
  EXPECT_EQ(Query(u"WWW.ex"), (std::vector<std::u16string>{u"WWW.example.com"}));
  EXPECT_TRUE(Query(u"wwwf").empty());
}

TEST(strClassifyTest, UrlEndings) {
  struct Case {
    std::u16string text;
    bool like;
  } cases[] = {{u"abc.com", true}, {u"abc.COM", false}, {u"abc.museum", true}, {u"abc.c", false},   {u"a..com", false},
               {u"abc.", false},   {u"abc", false},     {u"a.b.cn", true},     {u"abc.comx", false}};
  // The expected results take only a lower-case ending of two or more letters with a non-empty
  // part before it, and the whole ending must match: abc.comx fails.
  for (const Case& c : cases)
    EXPECT_EQ(IsUrlLike(c.text.c_str(), static_cast<int>(c.text.size())), c.like)
        << std::string(c.text.begin(), c.text.end());
}

TEST(t_doubleSortedTopNTest, KeepsTheBestWithoutDoubles) {
  t_heap heap(1024);
  t_error err;
  std::vector<std::vector<unsigned char>> texts;
  std::vector<t_strMatcher::t_strCandidate> c(6);
  const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e", u"a"};
  const int weights[] = {5, 9, 9, 1, 7, 8};
  for (int i = 0; i < 6; ++i) {
    texts.push_back(Lstr(names[i]));
    // The second field is the weight the ranking uses.
    c[i] = {texts.back().data(), weights[i], 1, 0};
  }
  t_doubleSortedTopN<t_strMatcher::t_strCandidate> top;
  ASSERT_TRUE(top.init(err, heap, 3));
  // Weights a5 b9 c9 d1 e7 into 3 slots leave b, c, e: the two 9s in arrival order, then 7.
  for (int i = 0; i < 5; ++i) top.insert(&c[i]);
  ASSERT_EQ(top.getAmount(), 3);
  EXPECT_EQ(top.getItem(0), &c[1]) << "ties keep arrival order";
  EXPECT_EQ(top.getItem(1), &c[2]);
  EXPECT_EQ(top.getItem(2), &c[4]);
  top.insert(&c[5]);  // a again, now heavier than e
  EXPECT_EQ(top.getItem(2), &c[5]);
  top.insert(&c[3], 0);  // placed first whatever its weight
  EXPECT_EQ(top.getItem(0), &c[3]);
  EXPECT_EQ(top.getAmount(), 3);
}

}  // namespace t_strMatcher_test
