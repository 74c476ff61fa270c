/*
 * Drives a t_strDict built by the StrDictTest fixture from a system file and a user file, checking
 * learning rules, best and paged prefix completion, mail completion, the text classes of
 * strClassify, the shipped English data and filtering through t_delWordDict. Each case writes its
 * files first and then calls Open, so the dictionary reads what the case wrote. UserItem gives a
 * word's use count and lastUse in the user data, 0 as the count when the word is absent.
 */
#include "auxdict/t_strDict.h"

#include <gtest/gtest.h>

#include "aux_test_files.h"
#include "auxdict/strClassify.h"
#include "auxdict/t_delWordDict.h"
#include "base/ZVos.h"
#include "str_dict_fixture.h"

namespace t_strDict_test {
using namespace strtest;

TEST_F(StrDictTest, AddRules) {
  WriteFile(sysFile, FileBytes({{u"known", 0, 0}}));
  Open();
  t_error err;
  // With the first flag set, a new word is learnt with count 1 and a repeat raises it to 2; a
  // third Add leaves it at 2.
  ASSERT_TRUE(dict->Add(err, u"hello", true, false, now));
  EXPECT_EQ(UserItem(u"hello").first, 1);
  ASSERT_TRUE(dict->Add(err, u"hello", true, false, now + 10));
  EXPECT_EQ(UserItem(u"hello").first, 2);
  ASSERT_TRUE(dict->Add(err, u"hello", true, false, now + 20));
  EXPECT_EQ(UserItem(u"hello").first, 2) << "keep-known leaves a word used twice";

  ASSERT_TRUE(dict->Add(err, u"known", true, false, now));
  EXPECT_EQ(UserItem(u"known").first, 0) << "keep-known leaves a system word";
  // The word is given in capitals and looked up in lower case; with the second flag set a system
  // word reaches count 2, the count at which the English matcher offers user words.
  ASSERT_TRUE(dict->Add(err, u"KNOWN", false, true, now));
  EXPECT_EQ(UserItem(u"known").first, 2) << "a learnt system word is offered at once";

  // Text mixing Latin letters and Chinese is refused and nothing is stored.
  EXPECT_FALSE(dict->Add(err, u"ab中", false, false, now));
  EXPECT_EQ(UserItem(u"ab中").first, 0);
  // 255 units are accepted and 256 refused, so 255 is the longest word Add takes.
  EXPECT_TRUE(dict->Add(err, std::u16string(255, u'x').c_str(), false, false, now));
  EXPECT_FALSE(dict->Add(err, std::u16string(256, u'y').c_str(), false, false, now));

  ASSERT_TRUE(dict->Delete(err, u"hello", false));
  EXPECT_EQ(UserItem(u"hello").first, 0);
  // Deleting a word that is not stored succeeds; only the empty word fails.
  EXPECT_TRUE(dict->Delete(err, u"nothere", false));
  EXPECT_FALSE(dict->Delete(err, u"", false));
  EXPECT_TRUE(dict->IsStrSysWord(err, *std::make_unique<t_heap>(256), u"Known"));
}

TEST_F(StrDictTest, BestCompletion) {
  // The system word abd has lastUse now - 500, the yardstick for the three cases below.
  WriteFile(sysFile, FileBytes({{u"abd", now - 500, 0}}));
  struct Case {
    std::vector<Row> user;
    std::u16string best;
    bool fromUser;
  } cases[] = {
      {{{u"abc", now, 3}, {u"ab", now - 100000, 2}}, u"ab", true},
      {{{u"abc", now, 3}}, u"abc", true},
      {{{u"abc", now - 1000, 3}}, u"abd", false},
  };
  for (const Case& c : cases) {
    WriteFile(userFile, FileBytes(c.user));
    Open();
    t_heap heap(1024);
    bool fromUser = false;
    // Starting at true shows that the call itself writes false.
    bool inSys = true;
    const unsigned char* best = dict->PrefixMatchBestOne(heap, u"ab", 0, fromUser, &inSys, nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(Text(best), c.best);
    EXPECT_EQ(fromUser, c.fromUser);
    EXPECT_FALSE(inSys);
  }
}

TEST_F(StrDictTest, PagesPutTheExactWordFirst) {
  // hello has the smallest lastUse yet must come first because it equals the prefix; the rest
  // follow from 50 down to 5.
  WriteFile(sysFile, FileBytes({{u"hello", 1, 0},
                                {u"helloa", 50, 0},
                                {u"hellob", 40, 0},
                                {u"helloc", 30, 0},
                                {u"hellod", 20, 0},
                                {u"helloe", 10, 0},
                                {u"hellof", 5, 0}}));
  Open();
  t_error err;
  t_heap heap(4096);
  const unsigned char* texts[5];
  bool user[5];
  int total = 0, returned = 0;
  ASSERT_TRUE(dict->PrefixMatchInOrder(err, heap, u"hello", true, 0, 5, 0, texts, user, total, returned, nullptr));
  EXPECT_EQ(total, 7);
  ASSERT_EQ(returned, 5);
  EXPECT_EQ(Text(texts[0]), u"hello");
  EXPECT_EQ(Text(texts[1]), u"helloa");
  EXPECT_EQ(Text(texts[4]), u"hellod");
  // The second page starts at index 5 and holds the last 2 of the 7 matches.
  ASSERT_TRUE(dict->PrefixMatchInOrder(err, heap, u"hello", true, 5, 5, 0, texts, user, total, returned, nullptr));
  ASSERT_EQ(returned, 2);
  EXPECT_EQ(Text(texts[0]), u"helloe");
  EXPECT_EQ(Text(texts[1]), u"hellof");
}

TEST_F(StrDictTest, MailDomainCompletion) {
  WriteFile(sysFile, FileBytes({{u"@qq.com", 0, 0}, {u"@gmail.com", 0, 0}}));
  Open(true);
  t_heap heap(1024);
  bool fromUser = true;
  // AppendBestMailNS asks the process's URL dictionary; here the same query
  // runs on the test's URL dictionary.
  const unsigned char* best = dict->PrefixMatchBestOne(heap, u"@qq", 0, fromUser, nullptr, nullptr);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(Text(best), u"@qq.com");
  EXPECT_FALSE(fromUser);
}

TEST(strClassifyTest, MailAndTextClasses) {
  // IsInputingMail returns the position of the single @ only when some text precedes it and the
  // text after it starts with neither . nor a second @.
  EXPECT_EQ(IsInputingMail(u"@a"), nullptr);
  const char16_t* mail = u"a@b";
  EXPECT_EQ(IsInputingMail(mail), mail + 1);
  EXPECT_EQ(IsInputingMail(u"a@."), nullptr);
  EXPECT_EQ(IsInputingMail(u"a@@b"), nullptr);
  struct Case {
    std::u16string text;
    bool addr;
  } addrs[] = {{u"a@b.c", true}, {u"a@b.c.d.e", true}, {u"a@b", false}, {u"a@b.c.d.e.f", false}, {u"a@b..c", false}};
  // The expected results need two to four dot-separated parts after the @, none of them empty.
  for (const Case& c : addrs)
    EXPECT_EQ(IsMailAddr(c.text.c_str()) != nullptr, c.addr) << std::string(c.text.begin(), c.text.end());

  struct Classes {
    std::u16string text;
    bool py, eng, engChinese, printable;
  } classes[] = {
      {u"", true, true, true, true},        {u"abC", true, true, true, true},     {u"xi'an", true, false, false, true},
      {u"中文", false, false, true, false}, {u"ab中", false, false, true, false}, {u"a1", false, false, false, true},
      {u"a b", false, false, false, false},
  };
  // The empty text passes all four checks; the apostrophe of xi'an keeps it out of the pure
  // English class.
  for (const Classes& c : classes) {
    EXPECT_EQ(IsPurePy(c.text.c_str()), c.py);
    EXPECT_EQ(IsPureEng(c.text.c_str()), c.eng);
    EXPECT_EQ(IsEngChinese(c.text.c_str()), c.engChinese);
    EXPECT_EQ(IsEngOrUrl(c.text.c_str()), c.printable);
  }
  // The leading folder is returned as a new[] array the caller frees; a leading slash or no slash
  // gives null.
  char16_t* dir = IsIncludePath(u"usr/lib");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(std::u16string(dir), u"usr");
  delete[] dir;
  EXPECT_EQ(IsIncludePath(u"/usr"), nullptr);
  EXPECT_EQ(IsIncludePath(u"usr"), nullptr);
  EXPECT_TRUE(IsEngInsideCand(Lstr(u"中a").data()));
  EXPECT_FALSE(IsEngInsideCand(Lstr(u"中1").data()));
}

TEST_F(StrDictTest, ShippedEnglishWordsCompleteMixedInput) {
  const std::string shipped = auxtest::Utf8(ZVGetSystemDictPath()) + "/ruzu_eng.bin";
  // The shipped English data is a build product, so the test is skipped when it is absent.
  if (!Exists(shipped)) GTEST_SKIP() << "English data not built";
  WriteFile(sysFile, ReadFile(shipped));
  Open();
  t_error err;
  t_heap heap(4096);
  // "helloWor": the head word, then a completion of the rest.
  t_strMatcher::t_strLinkInHeap list(heap);
  int count = 0;
  // 8 is the length of helloWor; the first head word found is hello, and the remaining Wor is then
  // completed on its own.
  ASSERT_TRUE(dict->HeadMatchWord(err, heap, false, Lstr(u"helloWor").data(), 8, list, count));
  ASSERT_GT(count, 0);
  EXPECT_EQ(Text(list.GetHead()->text), u"hello");
  bool fromUser = true;
  const unsigned char* best = dict->PrefixMatchBestOne(heap, u"Wor", 0, fromUser, nullptr, nullptr);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(Text(best).substr(0, 3), u"Wor");
  EXPECT_FALSE(fromUser);
  const auto words = Query(u"worl");
  EXPECT_NE(std::find(words.begin(), words.end(), u"world"), words.end());
}

TEST_F(StrDictTest, DeletedWordsBehindTheFilterAreNotOffered) {
  WriteFile(sysFile, FileBytes({{u"world", 2, 0}, {u"word", 1, 0}}));
  Open();
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  bool available = false;
  t_delWordDict* deleted = t_delWordDict::Instance();
  ASSERT_TRUE(deleted->CheckVersion(err, lock, available));
  // The deleted entry is the filter text followed by world, so world is hidden only when
  // PrefixMatch is given 你好 as its last argument.
  ASSERT_TRUE(deleted->Add(err, lock, nullptr, Lstr(u"你好world").data()));
  ASSERT_TRUE(deleted->CheckVersion(err, lock, available));
  lock.Unlock();
  t_heap heap(1024);
  t_strMatcher::t_strCandidate** c = nullptr;
  int count = 0, exact = 0, total = 0;
  ASSERT_TRUE(dict->PrefixMatch(err, heap, u"wor", false, 0, c, count, exact, total, Lstr(u"你好").data()));
  ASSERT_EQ(total, 1);
  EXPECT_EQ(Text(c[0]->text), u"word");
  EXPECT_EQ(Query(u"wor").size(), 2u) << "without the filter text the word stays";
  // The entry is removed again so later tests do not start with it in t_delWordDict's data.
  lock.Lock(err);
  deleted->Delete(err, lock, nullptr, Lstr(u"你好world").data());
}

}  // namespace t_strDict_test
