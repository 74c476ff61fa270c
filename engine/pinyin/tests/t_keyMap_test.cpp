/*
 * Tests t_keyMap end to end through a fixture that builds its table from settings the test may
 * change and then rebuild. The tests cover prefix matching, reading weights, hit counting, the
 * gray and fuzzy switches, rebuilds after another process's notify, and agreement with
 * t_keyMapCache. The t_keyMapSaver tests write statistics files by hand in the layout the code
 * assumes: a 12-byte header, 24-byte key records and 20-byte reading records. They round-trip hit
 * counts through save and rebuild, check that damaged files are deleted, and merge two files. Each
 * table lookup here first takes a t_lockerMemSharable lock.
 */
#include "pinyin/t_keyMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "base/t_shareMem.h"
#include "keymap_fixture.h"
#include "pinyin/t_keyMapCache.h"
#include "pinyin/t_keyMapSaver.h"

namespace t_keyMap_test {
using namespace keymaptest;
using namespace n_keyMapTable;

namespace {

// The map takes keys as a length-prefixed buffer, as KeyLstr builds them.
std::vector<uint8_t> Key(const std::u16string& text) { return KeyLstr(text); }

// A key map of its own over settings that the test may change between builds.
struct t_fixture {
  t_keyMapSettings settings = DefaultSettings();
  t_keyMap map;
  t_error err;

  t_fixture() {
    // The source callback copies the fixture's current settings at build time, so changes to
    // settings take effect only at the next Rebuild.
    map.SetSource(
        [this](t_keyMapSettings& s) {
          s = settings;
          return true;
        },
        &Syllables());
    EXPECT_TRUE(map.Create(err));
    // The first CheckVersion builds the table; before it there is nothing to query.
    EXPECT_TRUE(map.CheckVersion(err, false));
  }
  int Find(const std::u16string& key, bool& hasLonger, bool& allCover) {
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    return map.MatchPrefix(lock, Key(key).data(), hasLonger, allCover);
  }
  // Weight of a syllable among the key's readings; -1 when absent.
  float Weight(const std::u16string& key, const std::u16string& spelling) {
    bool l = false, c = false;
    const int index = Find(key, l, c);
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    int16_t ids[64];
    float weights[64];
    bool cover[64];
    // An absent key still reaches GetPy with index -1, and the loop then finds no matching id.
    const int n = map.GetPy(err, lock, index, ids, weights, cover, 64);
    for (int i = 0; i < n; ++i)
      if (ids[i] == Syllables().FindId(spelling)) return weights[i];
    return -1;
  }
  bool Hit(const std::u16string& key, const std::u16string& spelling) {
    bool l = false, c = false;
    const int index = Find(key, l, c);
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    return map.Hit(err, lock, index, Syllables().FindId(spelling));
  }
  // Notify marks the key map version stale, and CheckVersion then rebuilds the table from the
  // source callback.
  void Rebuild() {
    map.Notify();
    ASSERT_TRUE(map.CheckVersion(err, false));
  }
  // This is the per-user statistics file that the saver loads, merges and writes.
  t_path Statistics() const { return t_path(settings.userFolder, u"keyMapInfo.bin"); }
};

void WriteAll(const t_path& path, const std::vector<uint8_t>& data) {
  t_error err;
  ASSERT_TRUE(t_keyMapSaver::SaveFile(err, path, data));
}

// A statistics file: keys with (spelling, hit) readings, in the order given.
std::vector<uint8_t> StatisticsFile(
    const std::vector<std::pair<std::u16string, std::vector<std::pair<std::u16string, int>>>>& keys) {
  // Each key record points into the flat reading array through firstPy and pyCount, so readings
  // must be appended in key order.
  std::vector<t_key> records;
  std::vector<t_keyMapSaver::t_py_file> pys;
  for (const auto& [text, readings] : keys) {
    t_key k{};
    k.cbText = static_cast<uint16_t>(2 * text.size());
    std::copy(text.begin(), text.end(), k.text);
    k.pyCount = static_cast<int32_t>(readings.size());
    k.firstPy = static_cast<int32_t>(pys.size());
    records.push_back(k);
    for (const auto& [spelling, hit] : readings) {
      t_keyMapSaver::t_py_file p{};
      std::copy(spelling.begin(), spelling.end(), p.spelling);
      p.hit = hit;
      pys.push_back(p);
    }
  }
  const t_header h{c_magic, static_cast<int32_t>(records.size()), static_cast<int32_t>(pys.size())};
  // The copies below write 12 + 24 per key + 20 per reading bytes. For two keys with three
  // readings that is 120 bytes.
  std::vector<uint8_t> out(t_header::GetSize(h.keyCount, h.pyCount));
  std::memcpy(out.data(), &h, 12);
  std::memcpy(out.data() + 12, records.data(), 24 * records.size());
  std::memcpy(out.data() + 12 + 24 * records.size(), pys.data(), 20 * pys.size());
  return out;
}

}  // namespace

TEST(t_keyMap, MatchPrefix) {
  t_fixture f;
  struct t_case {
    const char16_t* key;
    bool found;
    bool hasLonger;
    bool allCover;
  } cases[] = {
      {u"zhuang", true, false, false}, {u"zh", true, true, true},   {u"z", true, true, true},
      {u"qio", true, true, true},      {u"jv", true, true, false},  {u"zhuangx", false, false, false},
      {u"qix", false, false, false},   {u"qion", true, true, true},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
    // Each flag starts as the opposite of its expected value, so a flag the match does not write
    // fails the check.
    bool hasLonger = !c.hasLonger, allCover = !c.allCover;
    EXPECT_EQ(f.Find(c.key, hasLonger, allCover) >= 0, c.found);
    EXPECT_EQ(hasLonger, c.hasLonger);
    if (c.found) {
      EXPECT_EQ(allCover, c.allCover);
    }
  }
  // Keys without a bucket, or with an empty bucket, leave both flags alone.
  for (const char16_t* key : {u"A", u"[a", u"v", u"\x10"}) {
    // The flags start true so that any write to them shows.
    bool hasLonger = true, allCover = true;
    EXPECT_EQ(f.Find(key, hasLonger, allCover), -1);
    EXPECT_TRUE(hasLonger);
    EXPECT_TRUE(allCover);
  }
}

TEST(t_keyMap, WeightsHitsAndGraySwitch) {
  t_fixture f;
  EXPECT_FLOAT_EQ(f.Weight(u"zhuang", u"zhuang"), 1.0f);
  // With no hits yet, an abbreviation reading weighs 0.1.
  EXPECT_FLOAT_EQ(f.Weight(u"zh", u"zhuang"), 0.1f);  // fresh abbreviation
  // Gray readings appear only with the gray switch, at 0.5.
  EXPECT_EQ(f.Weight(u"zi", u"zhi"), -1);
  {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(f.err));
    // A gray reading is a fuzzy one: with the switch off the fuzzy flag answers.
    EXPECT_TRUE(f.map.IsFuzzy(lock, Key(u"zi").data(), Syllables().FindId(u"zhi")));
    EXPECT_FALSE(f.map.IsFuzzy(lock, Key(u"zi").data(), Syllables().FindId(u"zi")));
  }
  // The switch is turned off again below, so the hit and weight checks that follow see no gray
  // readings.
  f.map.SetGrayFuzzyEnable(true);
  EXPECT_FLOAT_EQ(f.Weight(u"zi", u"zhi"), 0.5f);
  {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(f.err));
    EXPECT_TRUE(f.map.IsFuzzy(lock, Key(u"zi").data(), Syllables().FindId(u"zhi")));
  }
  f.map.SetGrayFuzzyEnable(false);

  // Choosing an abbreviation raises its weight towards 1.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(f.Hit(u"zh", u"zhuang"));
  // Thirty hits raise the weight from 0.1 to about 0.3365.
  EXPECT_NEAR(f.Weight(u"zh", u"zhuang"), 0.3365f, 1e-3f);
  EXPECT_LE(f.Weight(u"zh", u"zhuang"), 1.0f);
  // A syllable the key does not reach: the hit fails, the counter still rises.
  const float before = f.Weight(u"b", u"ba");
  EXPECT_FALSE(f.Hit(u"b", u"zuo"));
  // The && runs both hits. The first succeeds, and the second looks up a key that does not exist
  // and fails.
  EXPECT_FALSE(f.Hit(u"zh", u"zhuang") && f.Hit(u"nosuchkey", u"a"));
  EXPECT_FLOAT_EQ(f.Weight(u"b", u"ba"), before);

  // max 0 gives nothing.
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(f.err));
  bool l = false, c = false;
  const int index = f.map.MatchPrefix(lock, Key(u"z").data(), l, c);
  int16_t ids[1];
  float w[1];
  bool cv[1];
  // max limits the readings copied: 0 copies none, and 1 copies one although "z" has many
  // readings.
  EXPECT_EQ(f.map.GetPy(f.err, lock, index, ids, w, cv, 0), 0);
  EXPECT_EQ(f.map.GetPy(f.err, lock, index, ids, w, cv, 1), 1);
}

TEST(t_keyMap, FuzzyPairsWeighPointFour) {
  t_fixture f;
  f.settings.mohuYin = true;
  // Only the [Fuzzy] section is present; with mohuYin on, its pair gives zi a 0.4 reading of zhi.
  WriteFile(f.settings.userFolder, "Fuzzy.dat", "[Fuzzy]\nz=zh\n");
  f.Rebuild();
  EXPECT_FLOAT_EQ(f.Weight(u"zi", u"zhi"), 0.4f);
  EXPECT_FLOAT_EQ(f.Weight(u"zi", u"zi"), 1.0f);
  EXPECT_TRUE(f.map.IsFuzzyInMap());
  EXPECT_FALSE(f.map.IsDefaultMap());
}

// Prefix matches remembered across correction attempts answer for the
// table they were read from only: after a rebuild with other rules, and for
// another key map, the answers are the map's own again.
TEST(t_keyMap, RememberedPrefixMatchesFollowARebuild) {
  t_fixture f;
  t_fixture other;
  const std::u16string keys[] = {u"zhuang", u"zh", u"iu", u"vn", u"xd", u"ang", u"sh", u"ui"};
  // Builds a fresh cache over the given map, checks every key against the map, and returns the
  // map's own answers.
  const auto answers = [&](t_keyMap& map) {
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(f.err));
    t_keyMapCache cache(map);
    std::vector<std::tuple<int, bool, bool>> out;
    for (const std::u16string& k : keys) {
      bool wantLonger = false, wantCover = false, gotLonger = false, gotCover = false;
      const int want = map.MatchPrefix(lock, Key(k).data(), wantLonger, wantCover);
      const int got = cache.MatchPrefix(lock, k.c_str(), static_cast<int>(k.size()), gotLonger, gotCover);
      EXPECT_EQ(got, want) << std::string(k.begin(), k.end());
      EXPECT_EQ(gotLonger, wantLonger) << std::string(k.begin(), k.end());
      EXPECT_EQ(gotCover, wantCover) << std::string(k.begin(), k.end());
      out.emplace_back(want, wantLonger, wantCover);
    }
    return out;
  };
  const auto before = answers(f.map);
  f.settings.shuangPin = true;
  // Switching to double pinyin changes which keys exist, so earlier answers would be wrong for the
  // new table.
  f.Rebuild();
  const auto after = answers(f.map);
  EXPECT_NE(after, before);  // the rules changed what the keys match
  other.settings.shuangPin = true;
  other.Rebuild();
  (void)answers(other.map);
  (void)answers(f.map);
}

TEST(t_keyMap, RebuildFollowsNotifyOfAnotherProcess) {
  // The whole scenario runs in a child process with its own version registry, and each return code
  // names the step that failed.
  const int status = jxtest::RunInChild([] {
    t_error err;
    if (!t_versionReg::Create(err)) return 1;
    t_fixture f;
    // Under the defaults, zi has no reading of zhi because the gray switch is off.
    if (f.Weight(u"zi", u"zhi") != -1) return 2;
    f.settings.mohuYin = true;
    WriteFile(f.settings.userFolder, "Fuzzy.dat", "[Fuzzy]\nz=zh\n");
    // Writing the file alone does not make the map stale; only a notify does.
    if (!f.map.IsVersionUpToDate()) return 3;
    const int other = jxtest::RunInChild([] {
      t_error e;
      if (!t_versionReg::Create(e)) return 1;
      t_versionReg::Notify(t_versionReg::vrKeyMap);
      return 0;
    });
    if (other != 0) return 4;
    // The notify from the grandchild process must make this map's version stale.
    if (f.map.IsVersionUpToDate()) return 5;
    if (!f.map.CheckVersion(err, false)) return 6;
    // The threshold of 0.39 sits just under the 0.4 weight of a fuzzy pair.
    return f.Weight(u"zi", u"zhi") > 0.39f ? 0 : 7;
  });
  EXPECT_EQ(status, 0);
}

TEST(t_keyMapSaver, HitCountsSurviveSaveAndRebuild) {
  t_fixture f;
  // The old file holds a key this table lacks, and a 7-letter key.
  WriteFile(f.settings.userFolder, "correction.ini", "[Correction]\nuangg=uang\n");
  WriteAll(f.Statistics(), StatisticsFile({{u"xyzzy", {{u"a", 5}}}}));
  f.Rebuild();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.Hit(u"zhuangg", u"zhuang"));
  ASSERT_TRUE(f.Hit(u"zh", u"zhuang"));
  // LoadThenSave merges the table's counts with the file on disk and writes the result.
  ASSERT_TRUE(f.map.LoadThenSave(f.err));

  t_keyMapSaver::t_buffer saved;
  ASSERT_TRUE(t_keyMapSaver::LoadFile(f.err, f.Statistics(), saved));
  ASSERT_FALSE(saved.empty());
  const float weight = f.Weight(u"zh", u"zhuang");

  // After the rebuild, the weight comes only from the counts loaded back from the file.
  f.Rebuild();  // fresh table, counts from the file
  EXPECT_FLOAT_EQ(f.Weight(u"zh", u"zhuang"), weight);
  std::vector<uint8_t> copy;
  {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(f.err));
    ASSERT_TRUE(f.map.SaveTo(f.err, lock, copy));
    bool l = false, c = false;
    const int index = f.map.MatchPrefix(lock, Key(u"zhuangg").data(), l, c);
    ASSERT_GE(index, 0);
    const auto* key = reinterpret_cast<const t_key*>(copy.data() + 12) + index;
    // Readings start after the header and all key records, which is GetSize with zero readings.
    // The key's first reading, zhuang, carries the three hits.
    const auto* py = reinterpret_cast<const t_py*>(
                         copy.data() + t_header::GetSize(reinterpret_cast<const t_header*>(copy.data())->keyCount, 0)) +
                     key->firstPy;
    EXPECT_EQ(py->hit, 3);
  }
  // The unknown key is still in the file after another save.
  ASSERT_TRUE(f.map.LoadThenSave(f.err));
  ASSERT_TRUE(t_keyMapSaver::LoadFile(f.err, f.Statistics(), saved));
  const auto* header = reinterpret_cast<const t_header*>(saved.data());
  const auto* keys = reinterpret_cast<const t_key*>(saved.data() + 12);
  bool kept = false;
  for (int k = 0; k < header->keyCount; ++k)
    kept = kept || std::u16string_view(keys[k].text, keys[k].Length()) == u"xyzzy";
  EXPECT_TRUE(kept);
}

TEST(t_keyMapSaver, SavingBeforeAnyTableWritesNothing) {
  t_keyMapSettings settings = DefaultSettings();
  t_keyMap map;
  map.SetSource(
      [&](t_keyMapSettings& s) {
        s = settings;
        return true;
      },
      &Syllables());
  t_error err;
  // Create without CheckVersion leaves no table, so Save reports success but writes no file.
  ASSERT_TRUE(map.Create(err));
  t_mutex::t_locker locker;
  // Save needs the key map's process mutex locked by the caller.
  ASSERT_TRUE(locker.Lock(err, *map.GetProcMutex()));
  EXPECT_TRUE(t_keyMapSaver::Save(err, &map, locker, t_path(settings.userFolder, u"keyMapInfo.bin")));
  EXPECT_FALSE(t_path(settings.userFolder, u"keyMapInfo.bin").FileExists());
}

// Damaged files are deleted at the next load, without reading past their end.
TEST(t_keyMapSaver, DamagedFilesAreDropped) {
  // Two keys with three readings make a 120-byte file, and each damaged copy breaks one rule.
  const std::vector<uint8_t> good =
      StatisticsFile({{u"zh", {{u"zhang", 4}, {u"zhuang", 2}}}, {u"zhuangg", {{u"zhuang", 1}}}});
  EXPECT_TRUE(t_keyMapSaver::CheckLocalInfoValid(good.data(), good.size()));
  auto withKey = [&](auto change) {
    std::vector<uint8_t> d = good;
    // Edits the first key record, "zh", which sits just after the 12-byte header.
    change(*reinterpret_cast<t_key*>(d.data() + 12));
    return d;
  };
  const std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(good.begin(), good.end() - 1),    // truncated
      std::vector<uint8_t>(good.begin(), good.begin() + 8),  // shorter than a header
      withKey([](t_key& k) { k.pyCount = 9; }),              // readings past the end
      withKey([](t_key& k) { k.firstPy = 3; }),              // first reading out of range
      withKey([](t_key& k) { k.text[2] = u'x'; }),           // no zero after a short key
      withKey([](t_key& k) { k.cbText = 16; }),              // 8 characters
      withKey([](t_key& k) { k.cbText = 0; }),               // empty key
      [&] {
        std::vector<uint8_t> d = good;
        // Flipping the low bit of the magic's first byte is enough for the file to be rejected.
        d[0] ^= 1;  // magic
        return d;
      }(),
      [&] {
        std::vector<uint8_t> d = good;
        // Fills the first 16 bytes of the last reading record with 'a', leaving only its final 4
        // bytes untouched.
        std::fill(d.end() - 20, d.end() - 4, uint8_t{'a'});  // spelling without terminator
        return d;
      }(),
  };
  t_fixture f;
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(t_keyMapSaver::CheckLocalInfoValid(damaged[i].data(), damaged[i].size()));
    WriteAll(f.Statistics(), damaged[i]);
    t_keyMapSaver::t_buffer buffer;
    EXPECT_FALSE(t_keyMapSaver::LoadFile(f.err, f.Statistics(), buffer));
    EXPECT_FALSE(f.Statistics().FileExists());
    WriteAll(f.Statistics(), damaged[i]);
    // The damaged file is dropped during the rebuild, so the weight falls back to the fresh 0.1.
    f.Rebuild();  // starts from fresh counts
    EXPECT_FLOAT_EQ(f.Weight(u"zh", u"zhuang"), 0.1f);
  }
}

TEST(t_keyMapSaver, MergeByMaxAndByCover) {
  const auto a = StatisticsFile({{u"zh", {{u"zhang", 1}, {u"zhi", 7}}}, {u"zz", {{u"zi", 1}}}});
  const auto b = StatisticsFile({{u"b", {{u"ba", 2}}}, {u"zh", {{u"zhang", 5}, {u"zhuang", 3}}}});
  struct t_case {
    t_keyMapSaver::t_pyMerger merger;
    int zhang;
  } cases[] = {{&t_keyMapSaver::MergePysOfSameKeyByMax, 5}, {&t_keyMapSaver::MergePysOfSameKeyByCover, 1}};
  for (const t_case& c : cases) {
    t_error err;
    t_keyMapSaver::t_buffer out;
    ASSERT_TRUE(t_keyMapSaver::Merge(err, a, b, out, c.merger));
    ASSERT_TRUE(t_keyMapSaver::CheckLocalInfoValid(out.data(), out.size()));
    const auto* h = reinterpret_cast<const t_header*>(out.data());
    ASSERT_EQ(h->keyCount, 3);  // b, zh, zz
    ASSERT_EQ(h->pyCount, 5);   // ba; zhang, zhi, zhuang; zi
    // Readings come out grouped by key and sorted by spelling: ba, zhang, zhi, zhuang, zi.
    const auto* pys = reinterpret_cast<const t_keyMapSaver::t_py_file*>(out.data() + t_header::GetSize(3, 0));
    EXPECT_EQ(std::u16string_view(pys[1].spelling), u"zhang");
    EXPECT_EQ(pys[1].hit, c.zhang);
    EXPECT_EQ(std::u16string_view(pys[3].spelling), u"zhuang");
  }
}

}  // namespace t_keyMap_test
