// The auxiliary dictionaries on the conversion road, over the system data the
// build makes (share/jxinput beside the test program): custom phrases,
// deleted words, split characters, fix-first words, quick input, the
// English fill, traditional output, association and input statistics. Each
// engine runs in a child process, since the dictionaries are process-wide
// and attach once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "auxdict/TimeConvertor.h"
#include "auxdict/t_delWordDict.h"
#include "auxdict/t_engtraDict_ng.h"
#include "auxdict/t_inputStatistics.h"
#include "auxdict/t_predictBigram.h"
#include "auxdict/t_qiudDict.h"
#include "auxdict/t_quickInputDict.h"
#include "auxdict/t_urlDict.h"
#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "facade/n_convertorEntry.h"
#include "facade/n_convertorFixFirst.h"
#include "facade/n_convertorSupport.h"
#include "facade/py_api.h"
#include "facade/tests/facade_test_util.h"
#include "pinyin/t_splitZiQueryResult.h"
#include "testsupport/jx_test_support.h"
#include "users/t_env.h"

namespace py_auxConvert_test {
namespace {

using facadetest::Convert;
using facadetest::Pys;

using facadetest::LstrUtf8;
using facadetest::Utf8;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

using jxtest::U16;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void WriteUtf16(const std::string& path, const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  WriteBytes(path, bytes);
}

std::vector<unsigned char> Lstr(const std::u16string& text) {
  std::vector<unsigned char> out(2 + 2 * text.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return out;
}

bool Contains(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& w : words)
    if (w == word) return true;
  return false;
}

int IndexOf(const std::vector<std::string>& words, const std::string& word) {
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return static_cast<int>(i);
  return -1;
}

// A private system folder of links to the built data (copies where a test
// damages a file) and an empty user root, which is user 0's folder.
class AuxConvertTest : public testing::Test {
 protected:
  void SetUp() override {
    const char16_t* dir = ZVGetSystemDictPath();
    m_data = dir != nullptr ? ZVToUtf8(dir) : std::string();
    if (m_data.empty() || !Exists(m_data + "/ruzu_core.bin")) GTEST_SKIP() << "no built system data beside the test";
    m_sys = jxtest::LinkFolder("sys", m_data);
    m_root = jxtest::MakeTempDir("root") + "/";
    m_run = jxtest::MakeTempDir("run");
  }

  // Starts the engine in a child and runs body there; 100 when the start
  // fails.
  int InEngine(const std::function<int()>& body) {
    return jxtest::RunInChild([&] {
      ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
      std::freopen((m_root + "stdout.txt").c_str(), "w", stdout);
      const std::u16string sys = U16(m_sys);
      const std::u16string root = U16(m_root);
      return py_init(sys.c_str(), root.c_str(), 0) ? body() : 100;
    });
  }

  // Replaces the link to a system file by a file of these bytes.
  void DamageSystemFile(const std::string& name, const std::string& bytes) {
    std::remove((m_sys + "/" + name).c_str());
    WriteBytes(m_sys + "/" + name, bytes);
  }

  std::string m_data;
  std::string m_sys;
  std::string m_root;
  std::string m_run;
};

TEST_F(AuxConvertTest, CustomPhrasesShowAtTheirPositionsAndDatePhrasesExpand) {
  WriteUtf16(m_root + "Phrases.ini", u"nihao,3=自定义短语\nnihao,1=#$year年\n");
  EXPECT_EQ(InEngine([] {
              const std::vector<std::string> words = Convert(u"nihao");
              const std::time_t now = std::time(nullptr);
              std::tm local{};
              localtime_r(&now, &local);
              if (IndexOf(words, std::to_string(local.tm_year + 1900) + "年") != 0) return 1;
              if (IndexOf(words, "自定义短语") != 2) return 2;
              return Contains(words, "你好") ? 0 : 3;
            }),
            0);
}

TEST_F(AuxConvertTest, DeletedWordLeavesTheNextConversion) {
  EXPECT_EQ(InEngine([] {
              if (!Contains(Convert(u"nihao"), "你好")) return 1;
              t_error err;
              {
                t_lockerMemSharable lock;
                if (!lock.Lock(err)) return 2;
                if (!t_delWordDict::Instance()->Add(err, lock, nullptr, Lstr(u"你好").data())) return 3;
              }
              const std::vector<std::string> after = Convert(u"nihao");
              if (after.empty() || Contains(after, "你好")) return 4;
              // Other inputs keep their words.
              return Contains(Convert(u"zhongguo"), "中国") ? 0 : 5;
            }),
            0);
}

TEST_F(AuxConvertTest, PartsReadingsAsTheWholeInputFindTheSplitCharacter) {
  EXPECT_EQ(InEngine([] {
              struct Case {
                const char16_t* input;
                int count;
                const char* character;
                const char* reading;
              };
              const Case cases[] = {
                  {u"riyue", 1, "昌", "chāng"},
                  {u"ri'yue", 1, "昌", "chāng"},
                  {u"nihao", 0, "", ""},
                  {u"riyueri", 0, "", ""},  // the parts must be the whole input
              };
              int failures = 0;
              for (const Case& c : cases) {
                t_splitZiQueryResult split;
                std::u16string input = c.input;
                std::vector<t_candEntry*> entries(10);
                t_error err;
                convert_any(err, input.data(), false, false, entries.data(), 10, split, false, nullptr, nullptr);
                std::string got;
                if (split.m_count > 0) {
                  const char16_t ch[2] = {static_cast<char16_t>(split.m_items[0].m_char), 0};
                  got = Utf8(ch) + " " + Utf8(split.m_items[0].m_reading);
                }
                const std::string want = c.count > 0 ? std::string(c.character) + " " + c.reading : "";
                if (split.m_count != c.count || got != want) {
                  std::fprintf(stderr, "%s: %d %s\n", Utf8(c.input).c_str(), split.m_count, got.c_str());
                  ++failures;
                }
              }
              return failures;
            }),
            0);
}

TEST_F(AuxConvertTest, FixFirstWordLeadsItsInputAfterARestart) {
  ASSERT_EQ(InEngine([] {
              if (IndexOf(Convert(u"nihao"), "你好") != 0) return 1;
              const auto pys = Pys({u"ni", u"hao"});
              const unsigned char segs[] = {4, 0, 2, 0, 5, 0};
              n_convertor::SetFixFirst(u"nihao", Lstr(u"拟好").data(), pys.data(), segs);
              if (IndexOf(Convert(u"nihao"), "拟好") != 0) return 2;
              // Only the exact input is pinned.
              return IndexOf(Convert(u"nihaoa"), "拟好") != 0 ? 0 : 3;
            }),
            0);
  EXPECT_TRUE(Exists(m_root + "ruzu_fixFirst.bin"));
  EXPECT_EQ(InEngine([] { return IndexOf(Convert(u"nihao"), "拟好") == 0 ? 0 : 1; }), 0);
}

TEST_F(AuxConvertTest, QuickInputFollowsItsTriggerWordAndUsesAreSaved) {
  ASSERT_EQ(InEngine([] {
              const std::vector<std::string> words = Convert(u"xingxing");
              // 星星 on the first page brings its symbols at position 2.
              if (!Contains(words, "星星")) return 1;
              if (IndexOf(words, "☆") != 1 || IndexOf(words, "★") != 2) return 2;
              if (Contains(Convert(u"nihao"), "☆")) return 3;
              // A use of a system entry is recorded and saved with the user
              // dictionary.
              t_error err;
              t_heap heap(4096);
              t_quickInputEntry** found = nullptr;
              int count = 0;
              if (!t_quickInputDict::Instance()->MatchByString(err, heap, u"☆", found, count) || count == 0) return 4;
              {
                t_lockerMemSharable lock;
                if (!lock.Lock(err) ||
                    !t_qiudDict::Instance()->Add(err, lock, found[0]->m_type, found[0]->m_pos, found[0]->m_text1,
                                                 found[0]->m_text2, found[0]->m_content, 1000))
                  return 5;
              }
              py_save_usr_dict();
              return 0;
            }),
            0);
  EXPECT_TRUE(Exists(m_root + "ruzu_qiud.bin"));
}

// The shipped date and time rows on a fixed clock, an evening, two
// mornings, a time past midnight and one past noon, all Sundays: every row
// that expands, the lunar date last, and what the trigger words bring.
TEST_F(AuxConvertTest, ShippedDateAndTimeRowsReadAsChineseOnAFixedClock) {
  const auto at = [](int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_wday = 0;
    return t;
  };
  const struct {
    std::tm now;
    std::vector<std::string> rows;
    std::vector<std::pair<std::u16string, std::string>> typed;
  } cases[] = {
      {at(2026, 12, 13, 20, 54),
       {"2026年12月13日", "二〇二六年十二月十三日", "2026-12-13", "星期日", "20:54", "下午08点54分", "十一月初五"},
       {{u"riqi", "2026-12-13"}, {u"xingqi", "星期日"}, {u"shijian", "下午08点54分"}, {u"nongli", "十一月初五"}}},
      {at(2026, 3, 1, 9, 5),
       {"2026年03月01日", "二〇二六年三月一日", "2026-03-01", "星期日", "09:05", "上午09点05分", "正月十三"},
       {{u"riqi", "二〇二六年三月一日"}, {u"xingqi", "星期日"}, {u"shijian", "上午09点05分"}}},
      // A Sunday morning within the lunar years the table first had.
      {at(2020, 1, 5, 8, 30),
       {"2020年01月05日", "二〇二〇年一月五日", "2020-01-05", "星期日", "08:30", "上午08点30分", "腊月十一"},
       {{u"nongli", "腊月十一"}}},
      // Five past midnight is not read as noon, and five past noon is.
      {at(2026, 3, 1, 0, 5),
       {"2026年03月01日", "二〇二六年三月一日", "2026-03-01", "星期日", "00:05", "上午00点05分", "正月十三"},
       {{u"shijian", "上午00点05分"}}},
      {at(2026, 3, 1, 12, 5),
       {"2026年03月01日", "二〇二六年三月一日", "2026-03-01", "星期日", "12:05", "下午12点05分", "正月十三"},
       {{u"shijian", "下午12点05分"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InEngine([&] {
                TimeConvertor::SetNowForTesting(&c.now);
                t_error err;
                t_heap heap(1 << 16);
                t_quickInputEntry** found = nullptr;
                int count = 0;
                if (!t_quickInputDict::Instance()->MatchByType(err, heap, e_quickDateTime, -1, -1, found, count))
                  return 1;
                std::vector<std::string> rows;
                for (int i = 0; i < count; ++i) rows.push_back(LstrUtf8(found[i]->m_content));
                if (rows != c.rows) {
                  for (const std::string& row : rows) std::fprintf(stderr, "row: %s\n", row.c_str());
                  return 2;
                }
                int k = 10;
                for (const auto& [typed, shown] : c.typed) {
                  ++k;
                  if (!Contains(Convert(typed), shown)) return k;
                }
                TimeConvertor::SetNowForTesting(nullptr);
                return 0;
              }),
              0)
        << c.rows[0];
  }
}

TEST_F(AuxConvertTest, MissingOrDamagedOptionalTablesLeaveTheStartAndTheShippedFiles) {
  std::remove((m_sys + "/ruzu_quick.bin").c_str());
  DamageSystemFile("ruzu_engtra.bin", std::string(60, '\x7F'));
  DamageSystemFile("ruzu_urlGuide.bin", "not a guide");
  EXPECT_EQ(InEngine([] {
              const std::vector<std::string> words = Convert(u"xingxing");
              if (!Contains(words, "星星") || Contains(words, "☆")) return 1;
              t_error err;
              t_engtraDict_ng::GetInstance()->CheckVersion(err, false);
              return 0;
            }),
            0);
  EXPECT_TRUE(Exists(m_sys + "/ruzu_engtra.bin"));
  EXPECT_TRUE(Exists(m_sys + "/ruzu_urlGuide.bin"));
  DamageSystemFile("ruzu_quick.bin", std::string(40, '\x01'));
  EXPECT_EQ(InEngine([] { return Convert(u"xingxing").empty() ? 1 : 0; }), 0);
  EXPECT_TRUE(Exists(m_sys + "/ruzu_quick.bin"));
}

TEST_F(AuxConvertTest, EnglishFillCompletesAWordTypedAmongPinyin) {
  EXPECT_EQ(InEngine([] {
              // "hello" and the completion of "Wor" lead; pinyin follows.
              const std::vector<std::string> words = Convert(u"helloWor");
              if (words.size() < 2 || words[0] != "helloWord") return 1;
              return Contains(words, "合理") ? 0 : 2;
            }),
            0);
}

TEST_F(AuxConvertTest, TraditionalOutputOfRealConversions) {
  EXPECT_EQ(InEngine([] {
              struct Case {
                const char16_t* input;
                const char* simplified;
                const char* traditional;
              };
              const Case cases[] = {
                  {u"zhongguo", "中国", "中國"},
                  {u"toufa", "头发", "頭髮"},
                  {u"fazhan", "发展", "發展"},
                  {u"houtian", "后天", "後天"},
              };
              int failures = 0;
              for (const Case& c : cases) {
                const std::vector<std::string> words = Convert(c.input);
                std::u16string first;
                std::vector<t_candEntry*> entries(10);
                std::u16string input = c.input;
                const int n = py_convert_any(input.data(), entries.data(), 10, nullptr, nullptr, false, false);
                if (n == 0) {
                  ++failures;
                  continue;
                }
                const unsigned char* word = entries[0]->m_lstrCand;
                for (int i = 0; i < n_lstring::GetTcharLen(word); ++i) first += n_lstring::UnitAt(word, i);
                std::u16string out(first.size() + 1, u'\0');
                t_error err;
                const bool ok = py_jian2fan(err, out.data(), static_cast<int>(out.size()), first.c_str(),
                                            static_cast<int>(first.size()));
                out.resize(first.size());
                if (Utf8(first.c_str()) != c.simplified || !ok || Utf8(out.c_str()) != c.traditional) {
                  std::fprintf(stderr, "%s -> %s -> %s\n", Utf8(c.input).c_str(), Utf8(first.c_str()).c_str(),
                               Utf8(out.c_str()).c_str());
                  ++failures;
                }
              }
              return failures;
            }),
            0);
}

TEST_F(AuxConvertTest, AssociationOffersNextWordsOfACommittedWord) {
  EXPECT_EQ(InEngine([] {
              const t_predictBigram& predict = t_predictBigram::Instance();
              if (!predict.isInited()) return 1;
              t_preBigInfo out[10];
              const auto pys = Pys({u"zhong", u"guo"});
              const int n = predict.FindBigramPredict(pys.data(), u"中国", out, 10);
              if (n < 1 || n > 10) return 2;
              const auto none = Pys({u"zhong"});
              return predict.FindBigramPredict(none.data(), u"x", out, 10) == 0 ? 0 : 3;
            }),
            0);
}

TEST_F(AuxConvertTest, CommittedTextCountsItsChineseCharactersInTheStatistics) {
  EXPECT_EQ(InEngine([] {
              t_error err;
              uint32_t before = 0;
              {
                t_lockerMemSharable lock;
                t_inputStatistics::t_data* data = nullptr;
                if (!lock.Lock(err) || (data = inputStatisticsSingleton()->GetData(err, lock)) == nullptr) return 1;
                before = data->totals.Counter();
              }
              if (!n_inputStatistics::Add(g_env, u"你好abc中国")) return 2;
              {
                t_lockerMemSharable lock;
                t_inputStatistics::t_data* data = nullptr;
                if (!lock.Lock(err) || (data = inputStatisticsSingleton()->GetData(err, lock)) == nullptr) return 3;
                if (data->totals.Counter() != before + 4) return 4;
              }
              return n_inputStatistics::Save(err) ? 0 : 5;
            }),
            0);
}

// The shipped glosses lead with the word an English speaker means: the
// senses are ranked by the weight of the reading their entry gives (那 read
// nuo is "beautiful" only in old texts) and by their place in the entry, and
// "I'm sorry", "to be sorry" and "sorry!" count for sorry; a character whose
// sense both its Unihan definition and the words built on it carry passes a
// close one whose sense neither carries. In the run of plain verbs that opens
// a character's entry, the verb Unihan names first and the character's words
// carry weighs as the entry's first sense.
TEST_F(AuxConvertTest, EnglishGlossesLeadWithTheWordOfTheEntryReading) {
  EXPECT_EQ(InEngine([] {
              t_error err;
              t_engtraDict_ng* dict = t_engtraDict_ng::GetInstance();
              if (!dict->CheckVersion(err, false)) return 100;
              const struct {
                const char16_t* english;
                const char16_t* first;
              } cases[] = {{u"sorry", u"抱歉"},
                           {u"please", u"请"},
                           {u"beautiful", u"美"},
                           {u"you", u"你"},
                           // A later sense of a frequent word (之 "him", 其
                           // "his") does not lead; "he or him" counts for both.
                           {u"he", u"他"},
                           {u"him", u"他"},
                           {u"her", u"她"},
                           {u"it", u"它"},
                           {u"look", u"看"},
                           {u"your", u"你的"},
                           {u"them", u"他们"},
                           {u"about", u"关于"},
                           {u"his", u"他的"},
                           // 与's "to give" comes before 给's in their
                           // entries, but only 给 has it first in its Unihan
                           // definition and in the words built on it.
                           {u"give", u"给"},
                           {u"use", u"用"},
                           // 拿's "to take" is the fifth of "to hold; to
                           // seize; to catch; to apprehend; to take", the
                           // run of verbs that opens its entry, and the first
                           // word of its Unihan definition: it passes 取,
                           // whose "to take" is first.
                           {u"take", u"拿"},
                           // Only that verb moves: counting every verb of a
                           // run as one place would lead with 获得, 想, 认为
                           // and 有 here.
                           {u"get", u"得到"},
                           {u"want", u"要"},
                           {u"think", u"想"},
                           {u"be", u"是"}};
              int k = 0;
              for (const auto& c : cases) {
                ++k;
                t_lockerMemSharable lock;
                if (!lock.Lock(err)) return 101;
                t_heap heap(4096);
                unsigned char* first = nullptr;
                unsigned char* second = nullptr;
                if (!dict->GetWordData(err, lock, heap, Lstr(c.english).data(), first, second)) return k;
                std::u16string shown;
                for (int i = 0; i < (first[0] | first[1] << 8) / 2; ++i)
                  shown.push_back(static_cast<char16_t>(first[2 + 2 * i] | first[3 + 2 * i] << 8));
                if (shown.substr(0, shown.find(u'、')) != c.first) return 10 + k;
              }
              return 0;
            }),
            0);
}

// URL completion offers a site's own domain with and without "www.", so
// that a typed "www." finds it as well as the bare host does; a host under a
// site's domain (tieba.baidu.com) has no "www." form.
TEST_F(AuxConvertTest, UrlListHoldsBothFormsOfASitesOwnDomain) {
  EXPECT_EQ(InEngine([] {
              t_error err;
              t_heap heap(1 << 16);
              t_strDict* urls = t_urlDict::Instance();
              const char16_t* own[] = {u"go.dev",    u"x.com",     u"github.com", u"huggingface.co",
                                       u"weibo.com", u"baidu.com", u"36kr.com",   u"sina.com.cn"};
              int k = 0;
              for (const char16_t* host : own) {
                ++k;
                if (!urls->IsStrSysWord(err, heap, host)) return k;
                if (!urls->IsStrSysWord(err, heap, (u"www." + std::u16string(host)).c_str())) return 20 + k;
              }
              if (!urls->IsStrSysWord(err, heap, u"tieba.baidu.com")) return 40;
              if (urls->IsStrSysWord(err, heap, u"www.tieba.baidu.com")) return 41;
              if (urls->IsStrSysWord(err, heap, u"www.@qq.com")) return 42;
              return 0;
            }),
            0);
}

}  // namespace

}  // namespace py_auxConvert_test
