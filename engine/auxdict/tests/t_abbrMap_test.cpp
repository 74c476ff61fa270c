/*
 * Tests the phrase map that merges the system, extension and user Phrases.ini files into triggers
 * and their candidates. The fixture deletes the four phrase files around each test and turns the
 * system-phrase setting on. A test writes files, then calls Rebuild, which notifies the phrases
 * version and runs CheckVersion, and then queries candidates through ConvertAbbr. Checks cover
 * precedence between files, system versus user type, display text of long or multi-line phrases,
 * date expansion, file encodings, random damaged input, and how phrases enter the candidate list
 * beside the deleted-word dictionary.
 */
#include "auxdict/t_abbrMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "auxdict/t_abbrEntry.h"
#include "auxdict/t_delWordDict.h"
#include "base/ZVos.h"
#include "base/lstring.h"
#include "pinyin/t_arrayWord.h"
#include "users/envKeys.h"

namespace t_abbrMap_test {
namespace {

using auxtest::Text;

class AbbrMapTest : public testing::Test {
 protected:
  void SetUp() override {
    const auxtest::Folders& f = auxtest::SetUpEngine();
    sysFile = f.sys + "/Phrases.ini";
    userFile = f.user + "/Phrases.ini";
    extFile = f.user + "/Phrases_ext.ini";
    filterFile = f.user + "/Phrases.ini.filter";
    // Deleting all four files before and after each test keeps one test's files from reaching the
    // next. std::remove on a missing file only returns an error that is ignored.
    for (const std::string* p : {&sysFile, &userFile, &extFile, &filterFile}) std::remove(p->c_str());
    SetSystemPhrases(true);
  }
  void TearDown() override {
    for (const std::string* p : {&sysFile, &userFile, &extFile, &filterFile}) std::remove(p->c_str());
    // The setting is restored here as well, so a test that switched it off does not leave the
    // cached env changed for later tests.
    SetSystemPhrases(true);
  }

  // Changes the cached env and applies it with GetEnv. An ASSERT failure in this void helper
  // returns only from the helper, not from the calling test.
  static void SetSystemPhrases(bool on) {
    t_error err;
    ImmAutoBasePtr<t_env> env = t_env::GetCachedEnv();
    env->SetValueBool(BOOL_SystemUserPhrase, on);
    ASSERT_TRUE(GetEnv(err, *env, 0));
  }

  // Announces a change of the phrase files and lets the map rebuild.
  void Rebuild() {
    t_error err;
    // Notify comes before CheckVersion so the check sees the announced change of the phrase files.
    t_versionReg::Notify(t_versionReg::vrPhrases);
    ASSERT_TRUE(map.CheckVersion(err, false));
  }

  std::vector<t_abbrMap::t_phraseCand> Convert(const char16_t* typed) {
    std::vector<t_abbrMap::t_phraseCand> out(64);
    // ConvertAbbr fills at most 64 candidates and returns how many it wrote, and the vector is cut
    // to that count.
    out.resize(static_cast<size_t>(map.ConvertAbbr(typed, heap, out.data(), 64)));
    return out;
  }

  std::string sysFile, userFile, extFile;
  std::string filterFile;  // of a filtering
  t_abbrMap map;
  t_heap heap{4096};
};

TEST_F(AbbrMapTest, NoPhraseFileGivesAnEmptyMap) {
  Rebuild();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_TRUE(Convert(u"abc").empty());
}

TEST_F(AbbrMapTest, LaterFilesWinAndTheFlagFollowsTheFile) {
  auxtest::WriteUtf16(sysFile, u"abc,2=same\nsys=from system\n");
  auxtest::WriteUtf16(extFile, u"ext,3=from ext\n");
  auxtest::WriteUtf16(userFile, u"abc,5=same\nabc,1=mine\n");
  Rebuild();
  // Count is 3 for the triggers abc, sys and ext, not the number of lines. The system's abc,2=same
  // and the user's abc,5=same end up as one candidate at the user's 5 with the user type, after
  // "mine" at 1. The extension file's phrase is typed system.
  ASSERT_EQ(map.Count(), 3);

  const auto abc = Convert(u"abc");
  ASSERT_EQ(abc.size(), 2u);
  EXPECT_EQ(Text(abc[0].lstrCand), u"mine");
  EXPECT_EQ(abc[0].fixPos, 1);
  EXPECT_EQ(Text(abc[1].lstrCand), u"same");
  EXPECT_EQ(abc[1].fixPos, 5);
  EXPECT_EQ(abc[1].realType, t_abbrMap::c_realTypeUser);
  EXPECT_EQ(abc[1].wordPower, 1);
  EXPECT_EQ(abc[1].cComp, 3);

  const auto sys = Convert(u"sys");
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].realType, t_abbrMap::c_realTypeSystem);
  const auto ext = Convert(u"ext");
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_EQ(ext[0].realType, t_abbrMap::c_realTypeSystem);
  EXPECT_EQ(ext[0].fixPos, 3);

  // Triggers are case-sensitive; switched-off phrases never reach the map.
  EXPECT_TRUE(Convert(u"ABC").empty());
  // Switching the user's copy off with -5 drops only that line. The system's abc,2=same then shows
  // again with the system type.
  auxtest::WriteUtf16(userFile, u"abc,-5=same\n");
  Rebuild();
  const auto again = Convert(u"abc");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].fixPos, 2);
  EXPECT_EQ(again[0].realType, t_abbrMap::c_realTypeSystem);
}

TEST_F(AbbrMapTest, SystemFileIsReadOnlyWhileTheSettingIsOn) {
  auxtest::WriteUtf16(sysFile, u"sys=from system\n");
  // With the setting off, the system file's phrase is absent. Turning the setting back on needs
  // another Rebuild before the phrase shows.
  SetSystemPhrases(false);
  Rebuild();
  EXPECT_TRUE(Convert(u"sys").empty());
  SetSystemPhrases(true);
  Rebuild();
  EXPECT_EQ(Convert(u"sys").size(), 1u);
}

TEST_F(AbbrMapTest, LongAndMultiLinePhrasesShowTheirFirstPart) {
  // p18 is 18 units and shows as itself. p19 is 19 units and shows its first 18 plus an ellipsis.
  // Phrase c spans two lines and shows its first line plus an ellipsis, while its candidate text
  // keeps CR LF between the lines. Only d's one-letter phrase is not marked as a word.
  const std::u16string p18(18, u'字');
  const std::u16string p19 = std::u16string(18, u'字') + u"尾";
  auxtest::WriteUtf16(userFile, u"a=" + p18 + u"\nb=" + p19 + u"\nc=\nshort line\nsecond\nd=x\ne=#$year\n");
  Rebuild();
  struct Case {
    const char16_t* trigger;
    std::u16string show;  // empty: the candidate shows its own text
    bool word;
  };
  const Case cases[] = {
      {u"a", u"", true},
      {u"b", p18 + u"…", true},
      {u"c", u"short line…", true},
      {u"d", u"", false},
      // A date phrase shows its expansion, which is short.
      {u"e", u"", true},
  };
  for (const Case& c : cases) {
    const auto cands = Convert(c.trigger);
    ASSERT_EQ(cands.size(), 1u) << auxtest::Utf8(c.trigger);
    EXPECT_EQ(cands[0].lstrShow == nullptr ? u"" : Text(cands[0].lstrShow), c.show) << auxtest::Utf8(c.trigger);
    EXPECT_EQ(cands[0].bWord, c.word);
  }
  EXPECT_EQ(Text(Convert(u"c")[0].lstrCand), u"short line\r\nsecond");
}

TEST_F(AbbrMapTest, DatePhrasesExpandForNowAndOtherHashPhrasesKeepTheirText) {
  auxtest::WriteUtf16(userFile, u"y=#$year\nh=#\np=#plain text\n");
  // A date pattern after # expands for the local time with the system type. A lone # stays as "#"
  // with the user type. # before plain text is dropped, leaving the text with the system type.
  Rebuild();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string year = std::to_string(local.tm_year + 1900);
  struct Case {
    const char16_t* trigger;
    std::string text;
    int realType;
  };
  const Case cases[] = {
      {u"y", year, t_abbrMap::c_realTypeSystem},
      {u"h", "#", t_abbrMap::c_realTypeUser},
      {u"p", "plain text", t_abbrMap::c_realTypeSystem},
  };
  for (const Case& c : cases) {
    const auto cands = Convert(c.trigger);
    ASSERT_EQ(cands.size(), 1u) << auxtest::Utf8(c.trigger);
    EXPECT_EQ(auxtest::Utf8(Text(cands[0].lstrCand)), c.text);
    EXPECT_EQ(cands[0].realType, c.realType) << auxtest::Utf8(c.trigger);
  }
}

// A date pattern is longer than the date it gives: the display text follows
// the expansion, so a date of at most 18 units shows as it is.
TEST_F(AbbrMapTest, ExpandedDatesAreShownByTheirOwnLength) {
  const char16_t* resources = ZVGetSystemDictPath();
  ASSERT_NE(resources, nullptr);
  const std::string shipped = ZVToUtf8(resources) + "/Phrases.ini";
  ASSERT_TRUE(auxtest::Exists(shipped)) << shipped;
  // The shipped Phrases.ini is copied into the system folder, so its riqi trigger is checked
  // alongside the user's own patterns.
  auxtest::WriteBytes(sysFile, auxtest::ReadBytes(shipped));
  // Patterns of 21 to 24 units after the "#" whose dates take 17 to 19.
  auxtest::WriteUtf16(userFile,
                      u"rq=#$year$year$year$yearx\n"
                      u"rqa=#$year$year$year$yearxy\n"
                      u"rqab=#$year$year$year$yearxyz\n");
  Rebuild();

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  ASSERT_GT(std::strftime(date, sizeof(date), "%Y年%m月%d日", &local), 0u);
  const std::string year = std::to_string(local.tm_year + 1900);
  const std::string years = year + year + year + year;
  struct Case {
    const char16_t* trigger;
    std::string text;
    std::string show;  // empty: no display text of its own
  };
  // Each $year is 5 units and becomes 4 digits. rq's 21 units give 17 and rqa's 22 give 18, both
  // shown as they are. rqab's 23 give 19, over 18, so rqab shows years plus "xy", 18 units, and an
  // ellipsis.
  const Case cases[] = {
      {u"riqi", date, ""},  // "#$year年$month月$day日": 19 units, 11 once expanded
      {u"rq", years + "x", ""},
      {u"rqa", years + "xy", ""},
      {u"rqab", years + "xyz", years + "xy…"},
  };
  for (const Case& c : cases) {
    const auto cands = Convert(c.trigger);
    ASSERT_EQ(cands.size(), 1u) << auxtest::Utf8(c.trigger);
    EXPECT_EQ(auxtest::Utf8(Text(cands[0].lstrCand)), c.text) << auxtest::Utf8(c.trigger);
    EXPECT_EQ(cands[0].lstrShow == nullptr ? "" : auxtest::Utf8(Text(cands[0].lstrShow)), c.show)
        << auxtest::Utf8(c.trigger);
    EXPECT_EQ(cands[0].realType, t_abbrMap::c_realTypeSystem) << auxtest::Utf8(c.trigger);
  }
}

TEST_F(AbbrMapTest, RebuildsOnEveryChangeAndSurvivesDamagedFiles) {
  std::mt19937 random(20240601);
  // Forty rounds of random bytes must each load, and every candidate MakeCands gives for each
  // trigger index must have a non-negative length. The last write checks the map still reloads
  // correctly after the damaged files.
  for (int round = 0; round < 40; ++round) {
    // Random lines of letters, separators, digits, blanks and line breaks,
    // sometimes as raw bytes in the fallback code page.
    const char alphabet[] = "abcAB=,-0123456789 \t\r\n;#\xe4\xb8\xad";
    std::string bytes(static_cast<size_t>(random() % 3000), '\0');
    for (char& c : bytes) c = alphabet[random() % (sizeof(alphabet) - 1)];
    // Even rounds write the raw bytes, and odd rounds put the UTF-8 mark in front.
    auxtest::WriteBytes(userFile, round % 2 == 0 ? bytes : "\xEF\xBB\xBF" + bytes);
    Rebuild();
    for (int i = 0; i < map.Count(); ++i) {
      std::vector<t_abbrMap::t_phraseCand> out(64);
      const int n = map.MakeCands(i, heap, 1, out.data(), 64);
      for (int k = 0; k < n; ++k) ASSERT_GE(n_lstring::GetLen(out[static_cast<size_t>(k)].lstrCand), 0);
    }
    // The heap is cleared each round so candidates from earlier rounds do not pile up in it.
    heap.Clear();
  }
  auxtest::WriteUtf16(userFile, u"abc=final\n");
  Rebuild();
  ASSERT_EQ(Convert(u"abc").size(), 1u);
  EXPECT_EQ(Text(Convert(u"abc")[0].lstrCand), u"final");
}

// Each phrase file JXInput reads (the system's, the user's extension file
// and the user's own), the editor's reading and the filtering read a file
// by one rule: by its mark, else as UTF-8 when it is valid UTF-8 whole,
// else as GBK. Unmarked UTF-8 as an editor here writes it reads as written,
// whether its Chinese would also pass as GBK (an even number of
// characters) or not.
TEST_F(AbbrMapTest, EveryReadingOfAPhraseFileDecodesItByOneRule) {
  const auto utf16be = [](const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    // Writes each unit high byte first, behind the FE FF mark.
    for (const char16_t c : text) bytes += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string nh, sj;  // the phrases of "nh" and "sj"
  };
  const Case cases[] = {
      {"UTF-8, LF", auxtest::Utf8(u"nh,1=你好\nsj,1=世界\n"), u"你好", u"世界"},
      {"UTF-8, CR LF", auxtest::Utf8(u"nh,1=你好\r\nsj,1=世界\r\n"), u"你好", u"世界"},
      {"UTF-8, odd numbers of characters", auxtest::Utf8(u"nh,1=你好啊\nsj,1=大世界"), u"你好啊", u"大世界"},
      {"GBK of several phrases", "nh,1=\xC4\xE3\xBA\xC3\r\nsj,1=\xCA\xC0\xBD\xE7\r\n", u"你好", u"世界"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + auxtest::Utf8(u"nh,1=你好\r\nsj,1=世界\r\n"), u"你好", u"世界"},
      {"UTF-16LE with its mark", auxtest::Utf16File(u"nh,1=你好\r\nsj,1=世界\r\n"), u"你好", u"世界"},
      {"UTF-16BE with its mark", utf16be(u"nh,1=你好\r\nsj,1=世界\r\n"), u"你好", u"世界"},
  };
  const std::string& filter = filterFile;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each encoding goes into one of the three files at a time, with the other two deleted, so the
    // candidates can only come from that file.
    for (const std::string* file : {&sysFile, &extFile, &userFile}) {
      SCOPED_TRACE(*file);
      for (const std::string* p : {&sysFile, &extFile, &userFile}) std::remove(p->c_str());
      auxtest::WriteBytes(*file, c.bytes);
      Rebuild();
      for (const auto& [typed, phrase] : {std::pair{u"nh", c.nh}, std::pair{u"sj", c.sj}}) {
        const auto cands = Convert(typed);
        ASSERT_EQ(cands.size(), 1u) << auxtest::Utf8(typed);
        EXPECT_EQ(Text(cands[0].lstrCand), phrase);
      }
    }

    std::vector<t_abbrEntry> entries(4);
    // The user file left by the last pass is read through ReadAbbrEntry, which must decode it by
    // the same rule.
    ASSERT_EQ(t_abbrMap::ReadAbbrEntry(entries.data(), 4, auxtest::U16(userFile).c_str()), 2);
    EXPECT_EQ(std::u16string(entries[0].phrase.sz()), c.nh);
    EXPECT_EQ(std::u16string(entries[1].phrase.sz()), c.sj);

    // Filtering takes out what the filter holds and writes the rest back
    // as UTF-16: the file so written is filtered first, then the filter.
    t_error err;
    auxtest::WriteUtf16(filter, u"nh,1=" + c.nh);
    ASSERT_TRUE(t_abbrMap::FiltData(err, auxtest::U16(userFile).c_str(), auxtest::U16(filter).c_str()));
    ASSERT_EQ(t_abbrMap::ReadAbbrEntry(entries.data(), 4, auxtest::U16(userFile).c_str()), 1);
    EXPECT_EQ(std::u16string(entries[0].phrase.sz()), c.sj);
    // FiltData rewrote the user file, which now starts with the UTF-16LE mark whatever encoding it
    // had before.
    EXPECT_EQ(auxtest::ReadBytes(userFile).substr(0, 2), "\xFF\xFE");
    // This filter holds both phrases in the case's own encoding, so filtering leaves nothing. The
    // filter file is decoded by the same rule as the phrase file.
    auxtest::WriteBytes(filter, c.bytes);
    ASSERT_TRUE(t_abbrMap::FiltData(err, auxtest::U16(userFile).c_str(), auxtest::U16(filter).c_str()));
    EXPECT_EQ(t_abbrMap::ReadAbbrEntry(entries.data(), 4, auxtest::U16(userFile).c_str()), 0);
  }
}

TEST_F(AbbrMapTest, PhrasesEnterTheCandidateListAtTheirPositions) {
  auxtest::WriteUtf16(userFile, u"abc,2=second\nabc,1=first\nabc,3=gone\n");
  Rebuild();
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  // A deleted phrase is filtered out of the list.
  std::vector<unsigned char> gone(10);
  // 10 bytes hold the length-prefixed form of the four-letter "gone": 2 plus 2 per character.
  n_lstring::Make(gone.data(), 10, u"gone", 4);
  ASSERT_TRUE(t_delWordDict::Instance()->Add(err, lock, nullptr, gone.data()));

  t_candEntry* page[10] = {};
  t_arrayWord list(lock, page, 0, 10, 0, nullptr, heap);
  ASSERT_TRUE(list.BeReady());
  // AddPhrases reports all three phrases of abc. FillCand leaves out the deleted "gone" and orders
  // the other two by position, not by file order.
  EXPECT_EQ(list.AddPhrases(lock, map, u"abc", heap), 3);
  const int n = list.FillCand();
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"first");
  EXPECT_EQ(Text(page[1]->m_lstrCand), u"second");
  EXPECT_EQ(page[1]->m_fixPos, 2);
  EXPECT_EQ(page[1]->m_realType, t_abbrMap::c_realTypeUser);
  // A trigger with no phrases adds nothing.
  EXPECT_EQ(list.AddPhrases(lock, map, u"abd", heap), 0);
  // The deletion is undone because the word was added to the object Instance() returns, not to one
  // owned by this test.
  ASSERT_TRUE(t_delWordDict::Instance()->Delete(err, lock, nullptr, gone.data()));
}

}  // namespace

}  // namespace t_abbrMap_test
