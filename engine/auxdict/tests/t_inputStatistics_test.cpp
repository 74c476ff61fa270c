/*
 * Tests t_inputStatistics: the static Chinese-character counter, the t_data record of commits, and
 * the singleton. t_data keeps a 60-entry per-second window, a 720-entry hourly history, running
 * totals, day read-outs and its file format. The singleton counts commits, saves to the user
 * folder and folds counts kept in user settings into its record. Most tests drive t_data through
 * AddWordAt with an explicit clock time and tick, so every shift of the windows is exact.
 */
#include "auxdict/t_inputStatistics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "base/crt.h"
#include "base/n_byteCoding.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace t_inputStatistics_test {
namespace {

using t_data = t_inputStatistics::t_data;

constexpr int64_t kT0 = 1700000000;  // an hour boundary plus 800 seconds

std::unique_ptr<t_data> Fresh() {
  auto data = std::make_unique<t_data>();
  // Every record in these tests is initialised the same way, so a fresh record and one loaded from
  // a file compare alike.
  data->Init(7);
  return data;
}

std::string TempFile(const char* name) { return jxtest::MakeTempDir("stat") + "/" + name; }

t_path PathOf(const std::string& utf8) { return t_path(auxtest::U16(utf8).c_str()); }

// The little-endian bytes of the values, each of the given width (at most 8).
std::string Bytes(std::initializer_list<std::pair<uint64_t, int>> values) {
  std::string out;
  for (auto [v, width] : values) {
    unsigned char bytes[8];
    // Set64 writes all eight little-endian bytes and only the first width are kept, so {5, 4}
    // gives 05 00 00 00.
    n_byteCoding::Set64(bytes, v);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(width));
  }
  return out;
}

TEST(InputStatistics, CountsOnlyChineseCharacters) {
  const struct {
    const char16_t* text;
    uint32_t count;
  } cases[] = {
      {u"hello", 0}, {u"中文abc", 2}, {u"\u4E00\u9FA5", 2}, {u"\u4DFF\u9FA6，。", 0}, {u"", 0}, {nullptr, 0},
  };
  // The counted range is U+4E00 to U+9FA5: the code points just outside it and CJK punctuation
  // count zero, as do an empty and a null text.
  for (const auto& c : cases) EXPECT_EQ(t_inputStatistics::CountHz(c.text), c.count);
}

TEST(InputStatistics, CommitsShiftSecondsAndHours) {
  auto d = Fresh();
  // The first commit sets start and last to its time, fills second 0, and its count of 3 is the
  // best speed so far.
  d->AddWordAt(3, kT0, 1000);
  EXPECT_EQ(d->start, kT0);
  EXPECT_EQ(d->last, kT0);
  EXPECT_EQ(d->seconds[0], 3u);
  EXPECT_EQ(d->totals.speed, 3u);

  // Within the minute both commits count towards the speed.
  d->AddWordAt(2, kT0 + 5, 6000);
  // Five seconds on, the new commit sits at index 0 and the earlier one has moved to 5: seconds[i]
  // holds what was committed i seconds before last.
  EXPECT_EQ(d->seconds[0], 2u);
  EXPECT_EQ(d->seconds[5], 3u);
  // Both commits fall in the same hour, so hours[0] holds 3+2, the best speed becomes 5, and tick
  // keeps the latest value.
  EXPECT_EQ(d->hours[0].local, 5u);
  EXPECT_EQ(d->hours[0].speed, 5u);
  EXPECT_EQ(d->tick, 6000u);

  // 61 seconds later the earlier commits have left the minute: the speed is
  // the new commit alone, while the best speed stays.
  d->AddWordAt(1, kT0 + 66, 67000);
  uint32_t inMinute = 0;
  for (uint32_t s : d->seconds) inMinute += s;
  // A 66-second step pushes every earlier entry past the 60 kept, leaving only the new 1; totals
  // keep 3+2+1=6.
  EXPECT_EQ(inMinute, 1u);
  EXPECT_EQ(d->GetSpeedCurrent(kT0 + 66), 1u);
  EXPECT_EQ(d->totals.speed, 5u);
  EXPECT_EQ(d->totals.local, 6u);

  // Two hours on, the old hour is two records back.
  d->AddWordAt(4, kT0 + 2 * 3600, 0);
  // kT0 is 800 seconds into its hour, so kT0+7200 is two hours on and the 6 earlier characters now
  // sit at hours[2].
  EXPECT_EQ(d->hours[0].local, 4u);
  EXPECT_EQ(d->hours[2].local, 6u);

  // 720 hours or more later only the new commit is left in the hours.
  d->AddWordAt(1, kT0 + 2 * 3600 + 720 * 3600, 0);
  // A step of 720 hours or more clears the whole history, while totals keep 6+4+1=11 and start
  // stays at the first commit.
  uint32_t inHours = 0;
  for (const auto& h : d->hours) inHours += h.local;
  EXPECT_EQ(inHours, 1u);
  EXPECT_EQ(d->totals.local, 11u);
  EXPECT_EQ(d->start, kT0);
}

TEST(InputStatistics, ClockGoingBackShiftsTheOtherWay) {
  auto d = Fresh();
  d->AddWordAt(1, kT0, 0);
  d->AddWordAt(2, kT0 + 10, 0);
  // Back by 4 seconds: entry 10 (the first commit) moves to 6 and the
  // newest entry falls off the front.
  d->AddWordAt(5, kT0 + 6, 0);
  // The new count 5 lands at index 0, and the commit of 1 made at kT0 is now 6 seconds back.
  EXPECT_EQ(d->seconds[0], 5u);
  EXPECT_EQ(d->seconds[6], 1u);
  EXPECT_EQ(d->last, kT0 + 6);
  // A start in the future is moved back to now.
  d->start = kT0 + 1000;
  d->AddWordAt(1, kT0 + 7, 0);
  // Start is pulled back to the commit time, so it never lies after last.
  EXPECT_EQ(d->start, kT0 + 7);
}

TEST(InputStatistics, DayReadOuts) {
  auto d = Fresh();
  // day is kT0 rounded down to a multiple of 86400 seconds; commits are placed an hour before it
  // and in hours 1 and 5.
  const int64_t day = (kT0 / 86400) * 86400;
  d->AddWordAt(10, day - 3600, 0);     // the day before
  d->AddWordAt(4, day + 3600, 0);      // hour 1 of the day
  d->AddWordAt(6, day + 5 * 3600, 0);  // hour 5
  d->AddWordAt(1, day + 5 * 3600 + 1, 0);
  // The day counts 4+6+1=11; the 10 from the hour before midnight belong to the day before.
  EXPECT_EQ(d->GetCountDay(day), 11u);
  // The day's best speed is 6+1=7, the two commits one second apart in hour 5.
  EXPECT_EQ(d->GetSpeedDay(day), 7u);
  // The day before ends with the hour before midnight.
  EXPECT_EQ(d->GetCountDay(day - 86400), 10u);
  EXPECT_EQ(d->GetCountDay(day + 86400), 0u);  // after the last commit
  // The last commit is at hour 5 plus 1 second, so the current speed still reads 7 exactly 3600
  // seconds later and 0 one second after that.
  EXPECT_EQ(d->GetSpeedCurrent(day + 5 * 3600 + 3601), 7u);
  EXPECT_EQ(d->GetSpeedCurrent(day + 5 * 3600 + 3602), 0u);

  int64_t from = 0;
  int64_t to = 0;
  // The interval runs from the first commit, an hour before day, to last: 6 hours and 1 second.
  EXPECT_EQ(d->GetIntervalHistory(from, to), day + 5 * 3600 + 1 - (day - 3600));
  EXPECT_EQ(from, day - 3600);
  d->start = 0;
  // A start of 0 means no history: the interval is 0 and from is set to 0.
  EXPECT_EQ(d->GetIntervalHistory(from, to), 0);
  EXPECT_EQ(from, 0);

  long tz = 0;
  crt__get_timezone(&tz);
  const int64_t midnight = t_data::DayBreakAt(0, kT0);
  EXPECT_LE(midnight, kT0);
  EXPECT_GT(midnight + 86400, kT0);
  // Midnight is local: shifting it by the timezone offset from crt__get_timezone lands on a
  // multiple of 86400; n days back subtracts n*86400.
  EXPECT_EQ((midnight - tz) % 86400, 0);
  EXPECT_EQ(t_data::DayBreakAt(3, kT0), midnight - 3 * 86400);
}

TEST(InputStatistics, FileRoundTripAndDump) {
  auto d = Fresh();
  d->AddWordAt(3, kT0, 0);
  d->AddWordAt(2, kT0 + 3 * 3600 + 2, 0);
  d->hours[719].remote = 9;
  const std::string file = TempFile("stats.dat");
  t_error err;
  ASSERT_TRUE(d->Save(err, PathOf(file)));
  // Content 8,920 bytes, then the 44-byte check block and its length.
  EXPECT_EQ(auxtest::ReadBytes(file).size(), 8920u + 48u);

  auto back = Fresh();
  ASSERT_TRUE(back->LoadFromFile(err, PathOf(file)));
  EXPECT_EQ(back->start, d->start);
  EXPECT_EQ(back->last, d->last);
  // Totals, seconds and hours are compared byte for byte, so every field survives the round trip.
  EXPECT_EQ(std::memcmp(&back->totals, &d->totals, sizeof d->totals), 0);
  EXPECT_EQ(std::memcmp(back->seconds, d->seconds, sizeof d->seconds), 0);
  EXPECT_EQ(std::memcmp(back->hours, d->hours, sizeof d->hours), 0);

  const std::string dump = TempFile("dump.txt");
  ASSERT_TRUE(d->DumpTo(err, PathOf(dump)));
  const std::string text = auxtest::ReadBytes(dump);
  for (const char16_t* line : {u"TimeStart: 1700000000 ", u"History_0_local: 5\r\n", u"Version: 20080922\r\n",
                               u"Second_0: 2\r\n", u"Hour_3_local: 3\r\n", u"Hour_719_remote: 9\r\n"})
    EXPECT_NE(text.find(auxtest::Utf16File(line).substr(2)), std::string::npos) << auxtest::Utf8(line);
}

TEST(InputStatistics, FileForms) {
  // The head is start and last as 8-byte values, then three 4-byte counters, which every case
  // below expects to give Counter() 6.
  const std::string head = Bytes({{kT0, 8}, {kT0 + 9, 8}, {5, 4}, {1, 4}, {8, 4}});
  // The long form starts with c_marker and a count; 62 seconds are two more than the 60 kept, and
  // index 59 holds the value 60.
  std::string longSeconds = Bytes({{t_inputStatistics::c_marker, 4}, {62, 4}});
  for (int i = 0; i < 62; ++i) longSeconds += Bytes({{static_cast<uint64_t>(i + 1), 4}});
  // 721 hour records of three 4-byte values, one more than kept; record j has local j, so hour 719
  // reads 719.
  std::string longHours = Bytes({{721, 4}});
  for (int j = 0; j < 721; ++j) longHours += Bytes({{static_cast<uint64_t>(j), 4}, {0, 4}, {0, 4}});

  const struct {
    const char* name;
    std::string bytes;
    bool loads;
    uint32_t second59, hour719;
  } cases[] = {
      {"short form", head + Bytes({{1234, 4}}), true, 0, 0},
      {"ends after the totals", head, false, 0, 0},
      {"more counts than kept", head + longSeconds + longHours, true, 60, 719},
      {"count beyond the file", head + Bytes({{t_inputStatistics::c_marker, 4}, {0xFFFFFFFF, 4}}), false, 0, 0},
      {"hours cut short", head + longSeconds + Bytes({{720, 4}, {1, 4}}), false, 60, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = TempFile("form.dat");
    auxtest::WriteBytes(file, c.bytes);
    auto d = Fresh();
    t_error err;
    EXPECT_EQ(d->LoadFromFile(err, PathOf(file)), c.loads);
    // Whether or not the load succeeds, start and the totals keep what the head gave: fields read
    // before a failure are not rolled back.
    EXPECT_EQ(d->start, kT0);
    EXPECT_EQ(d->totals.Counter(), 6u);
    EXPECT_EQ(d->seconds[59], c.second59);
    EXPECT_EQ(d->hours[719].local, c.hour719);
  }
}

TEST(InputStatistics, BadFileIsMovedAsideAndCountingStartsAgain) {
  const std::string folder = jxtest::MakeTempDir("bad");
  const std::string file = folder + "/InputStaticstics.dat";
  // Only start and last, without the totals, like the "ends after the totals" form that
  // LoadFromFile refuses.
  auxtest::WriteBytes(file, Bytes({{kT0, 8}, {kT0, 8}}));
  auto d = Fresh();
  t_error err;
  // Load still succeeds: the bad file is moved to Backup and counting starts again, though start
  // keeps the value read before the failure.
  ASSERT_TRUE(d->Load(err, PathOf(file)));
  EXPECT_FALSE(auxtest::Exists(file));
  EXPECT_TRUE(std::filesystem::exists(folder + "/Backup"));
  EXPECT_EQ(d->start, kT0);  // what was read before the failure
  EXPECT_EQ(d->totals.Counter(), 0u);
  // A missing file is an empty start.
  auto empty = Fresh();
  // The file is gone now, and a missing file loads as success with start 0.
  EXPECT_TRUE(empty->Load(err, PathOf(file)));
  EXPECT_EQ(empty->start, 0);
}

TEST(InputStatistics, SingletonCountsSavesAndMergesSettings) {
  const auxtest::Folders& folders = auxtest::SetUpEngine();
  const std::string file = folders.user + "/InputStaticstics.dat";
  std::remove(file.c_str());
  t_inputStatistics* stats = inputStatisticsSingleton();
  t_error err;
  t_env env;
  ASSERT_TRUE(stats->AddWord(err, env, u"abc"));
  // After a commit without Chinese characters the statistics file still does not exist.
  EXPECT_FALSE(auxtest::Exists(file));
  ASSERT_TRUE(stats->AddWord(err, env, u"你好abc"));
  // uid starts at 99, so equality with the current user id shows GetUid wrote it.
  uint32_t uid = 99;
  ASSERT_TRUE(stats->GetUid(err, uid));
  EXPECT_EQ(uid, UserManagerSingleton()->GetCurrentUserId());
  ASSERT_TRUE(stats->Save(err));
  auto saved = Fresh();
  ASSERT_TRUE(saved->LoadFromFile(err, PathOf(file)));
  EXPECT_GE(saved->totals.local, 2u);
  const uint32_t counted = saved->totals.local;

  // Counts kept in the settings move into the statistics and the settings
  // go back to zero.
  t_env settings;
  ASSERT_TRUE(GetUserEnv()->GetEnv(err, settings, uid));
  // The settings hold 40 characters, a best speed of 500 and a first time; MergeEnv adds the
  // count, takes the speed and time, saves them to the file, and sets the settings back to zero.
  settings.SetValueInt(INT_InputStatistics_HistoryCount, 40);
  settings.SetValueInt(INT_InputStatistics_SpeedMax, 500);
  settings.SetValueDword(DWORD_InputStatistics_TimeFirst, 1200000000u);
  ASSERT_TRUE(GetUserEnv()->MergeFrom(err, uid, settings, false));
  ASSERT_TRUE(stats->MergeEnv(err));
  ASSERT_TRUE(saved->LoadFromFile(err, PathOf(file)));
  EXPECT_EQ(saved->totals.local, counted + 40);
  EXPECT_EQ(saved->totals.speed, 500u);
  EXPECT_EQ(saved->start, 1200000000);
  t_env after;
  ASSERT_TRUE(GetUserEnv()->GetEnv(err, after, uid));
  EXPECT_EQ(after.GetValueInt(INT_InputStatistics_HistoryCount), 0);
  EXPECT_EQ(after.GetValueDword(DWORD_InputStatistics_TimeFirst), 0u);
}

}  // namespace

}  // namespace t_inputStatistics_test
