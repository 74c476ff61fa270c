/*
 * Tests the settings store t_env through its public calls: typed getters over the key table,
 * forced results, by-name access, Save and LoadFromFile through a UTF-16LE INI, key migration on
 * load, the binary dump image, and MergeFrom between two stores. WriteIni and ReadIni are the only
 * file helpers. They write and read raw UTF-16 units after a two-byte mark, so the tests can
 * compare exact section text. Every test builds its own stores. The merge test first starts the
 * shared memory and the version register, because it reads register versions.
 */
#include "users/t_env.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/common.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "testsupport/jx_test_support.h"
#include "users/envKeys.h"

namespace {

namespace fs = std::filesystem;

using jxtest::U16;
using jxtest::Utf8;

// Writes a UTF-16LE env.ini with a byte-order mark and returns its path.
t_path WriteIni(const std::string& dir, const std::u16string& text) {
  // The name is fixed, so each call into the same folder overwrites the last env.ini. The
  // migration test relies on this by reusing one folder for all its cases.
  const std::string path = dir + "/env.ini";
  std::ofstream out(path, std::ios::binary);
  // 0xFF 0xFE is the UTF-16LE byte-order mark. The units after it are written in host byte order.
  out << "\xFF\xFE";
  // Each char16_t is two bytes. For example, u"[Setting]\r\n" (11 units) writes 22 bytes after the
  // mark.
  out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
  return t_path(U16(path).c_str());
}

std::u16string ReadIni(const t_path& path) {
  // sz() gives the UTF-16 path, and std::filesystem::path turns it into the native name that the
  // stream opens.
  std::ifstream in(fs::path(std::u16string(path.sz())), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The first two bytes are skipped as the mark; their values are not checked.
  EXPECT_GE(bytes.size(), 2u);
  // An odd trailing byte is dropped by the division. For example, 7 bytes give (7 - 2) / 2 = 2
  // units.
  std::u16string text((bytes.size() - 2) / 2, u'\0');
  std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  return text;
}

template <typename T>
T DefaultOf(const t_envEntryBase* entry) {
  // The caller must choose T to match the entry's type code, as the switch below does, or the cast
  // names the wrong entry type.
  return static_cast<const t_envEntry<T>*>(entry)->GetValueDefault();
}

// A fresh store holds no values, so each getter should return its entry's default. The exceptions
// are five forced results: three booleans read true, and ArtWordMode and HanziSet read 1 and 5.
TEST(Env, EmptyStoreReadsEveryDefaultExceptTheForcedValues) {
  t_env env;
  int checked = 0;
  for (const t_envEntryBase* entry : EnvKeyTable()) {
    const t_envEntryKey& key = entry->GetKey();
    // The type code picks the typed getter. Any code other than Bool, Int or Dword is read as a
    // string entry.
    switch (entry->GetType().GetCode()) {
      case n_envConst::Type::Bool: {
        const auto* e = static_cast<const t_envEntry<bool>*>(entry);
        const bool forced = e == BOOL_InputStatistics || e == BOOL_IntelligentDelWord || e == BOOL_ArtWord;
        EXPECT_EQ(env.GetValueBool(e), forced ? true : DefaultOf<bool>(entry)) << Utf8(key.name);
        break;
      }
      case n_envConst::Type::Int: {
        const auto* e = static_cast<const t_envEntry<int>*>(entry);
        const int want = e == INT_ArtWordMode ? 1 : e == INT_HanziSet ? 5 : DefaultOf<int>(entry);
        EXPECT_EQ(env.GetValueInt(e), want) << Utf8(key.name);
        break;
      }
      case n_envConst::Type::Dword:
        EXPECT_EQ(env.GetValueDword(static_cast<const t_envEntry<unsigned int>*>(entry)),
                  DefaultOf<unsigned int>(entry))
            << Utf8(key.name);
        break;
      default:
        EXPECT_EQ(env.GetValueStr(static_cast<const t_envEntry<const char16_t*>*>(entry)),
                  DefaultOf<const char16_t*>(entry))
            << Utf8(key.name);
        break;
    }
    ++checked;
  }
  // This pins the size of EnvKeyTable, so adding or removing a key must change this count too.
  EXPECT_EQ(checked, 324);
  // Spells one default out as a concrete value, since the loop only compares against
  // GetValueDefault.
  EXPECT_EQ(env.GetValueInt(INT_CodePage), 936);
  // Reads alone never mark the store touched.
  EXPECT_FALSE(env.IsTouched());
}

// Forced getters ignore what is stored, while the by-name getter returns the raw stored value.
// HanziSet set to 0 reads 5 through INT_HanziSet but 0 through u"HanziSet".
TEST(Env, ForcedGettersAndByNameAccess) {
  t_env env;
  env.SetValueInt(INT_HanziSet, 0);
  EXPECT_EQ(env.GetValueInt(INT_HanziSet), 5);
  EXPECT_EQ(env.GetValueInt(u"HanziSet"), 0);
  env.SetValueBool(BOOL_ArtWord, false);
  EXPECT_TRUE(env.GetValueBool(BOOL_ArtWord));

  // The test expects SelectStyle's result to follow ConvertStyle rather than its own stored value.
  // It reads false after being set true, then true once ConvertStyle is set.
  env.SetValueBool(BOOL_SelectStyle, true);
  EXPECT_FALSE(env.GetValueBool(BOOL_SelectStyle));
  env.SetValueBool(BOOL_ConvertStyle, true);
  EXPECT_TRUE(env.GetValueBool(BOOL_SelectStyle));

  // The by-name forms match the exact name and the definition's type only.
  t_env byName;
  // Lower-case "codepage" matches no definition, so this write misses INT_CodePage and reading it
  // back as an Int gives 0.
  byName.SetValueInt(u"codepage", 1);
  // CodePage is an Int definition, so the Bool setter changes nothing and the Bool getter reads
  // false.
  byName.SetValueBool(u"CodePage", true);
  EXPECT_EQ(byName.GetValueInt(u"codepage"), 0);
  EXPECT_FALSE(byName.GetValueBool(u"CodePage"));
  EXPECT_EQ(byName.GetValueInt(INT_CodePage), 936);
  // The exact name with the definition's type reaches the same value as INT_CodePage.
  byName.SetValueInt(u"CodePage", 1252);
  EXPECT_EQ(byName.GetValueInt(INT_CodePage), 1252);
  // By-name writes are expected not to mark the store touched.
  EXPECT_FALSE(byName.IsTouched());
}

// Save creates the missing sub folder. It writes [Setting] first, then a blank line and
// [SyncMode], which lists remote keys only.
TEST(Env, SaveWritesSettingAndSyncModeSections) {
  const std::string dir = jxtest::MakeTempDir("envsave");
  t_env env;
  env.SetValueInt(INT_PageSize, 7);                // remote
  env.SetValueInt(INT_CountUsrDictRepair, 2);      // local
  env.SetValueDword(DWORD_GapLevel, 3000000000u);  // unsigned above 2^31
  t_error err;
  const t_path path(U16(dir + "/sub/env.ini").c_str());
  ASSERT_TRUE(env.Save(err, path));
  const std::u16string text = ReadIni(path);
  // rfind at position 0 is a prefix test: [Setting] must open the file.
  EXPECT_EQ(text.rfind(u"[Setting]\r\n", 0), 0u) << fs::path(text).string();
  const auto sync = text.find(u"\r\n\r\n[SyncMode]\r\n");
  ASSERT_NE(sync, std::u16string::npos);
  // settings runs up to and including the last \r\n of [Setting] (sync + 2); modes starts at the
  // blank line before [SyncMode].
  const std::u16string settings = text.substr(0, sync + 2), modes = text.substr(sync);
  EXPECT_NE(settings.find(u"PageSize=7\r\n"), std::u16string::npos);
  EXPECT_NE(settings.find(u"CountUsrDictRepair=2\r\n"), std::u16string::npos);
  // The unsigned value above 2^31 is written as 3000000000 and read back unchanged, not as a
  // negative int.
  EXPECT_NE(settings.find(u"GapLevel=3000000000\r\n"), std::u16string::npos);
  EXPECT_NE(modes.find(u"PageSize=remote\r\n"), std::u16string::npos);
  EXPECT_EQ(modes.find(u"CountUsrDictRepair"), std::u16string::npos);

  t_env back;
  ASSERT_TRUE(back.LoadFromFile(err, path, t_env::e_loadReset));
  EXPECT_EQ(back.GetValueInt(INT_PageSize), 7);
  EXPECT_EQ(back.GetValueDword(DWORD_GapLevel), 3000000000u);
}

// Keys with no definition, and names in another letter case, are kept as read and written back.
TEST(Env, UnknownKeysAndLetterCaseSurviveLoadAndSave) {
  const std::string dir = jxtest::MakeTempDir("envunknown");
  const t_path path = WriteIni(dir, u"[Setting]\r\nFoo=bar\r\ncodepage=1252\r\n");
  t_env env;
  t_error err;
  ASSERT_TRUE(env.LoadFromFile(err, path, t_env::e_loadReset));
  // Loading "codepage=1252" still reaches INT_CodePage, so the loader matches names regardless of
  // letter case, unlike the by-name getters.
  EXPECT_EQ(env.GetValueInt(INT_CodePage), 1252);
  ASSERT_TRUE(env.Save(err, path));
  const std::u16string text = ReadIni(path);
  EXPECT_NE(text.find(u"Foo=bar\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"codepage=1252\r\n"), std::u16string::npos);
  // Foo has no definition, yet it is listed as remote in [SyncMode].
  EXPECT_NE(text.find(u"Foo=remote\r\n"), std::u16string::npos);
}

TEST(Env, OldKeysAreMigratedOnLoad) {
  struct Case {
    std::u16string lines;
    bool limitWordCand, learnNewWord, learnFreq;
  };
  // Each case loads old keys alone. MaxWordCand sets LimitWordCand to whether it is nonzero.
  // FreqUpMode 1 clears both learn flags, 2 keeps LearnNewWord only, and 3 or -1 leaves both set.
  // An explicit LearnNewWord=1 after FreqUpMode=1 wins for that flag.
  const Case cases[] = {
      {u"MaxWordCand=0\r\n", false, true, true},
      {u"MaxWordCand=12\r\n", true, true, true},
      {u"FreqUpMode=1\r\n", false, false, false},
      {u"FreqUpMode=2\r\n", false, true, false},
      {u"FreqUpMode=3\r\n", false, true, true},
      {u"FreqUpMode=-1\r\n", false, true, true},
      {u"FreqUpMode=1\r\nLearnNewWord=1\r\n", false, true, false},
  };
  const std::string dir = jxtest::MakeTempDir("envmigrate");
  for (const Case& c : cases) {
    // Each case overwrites the previous env.ini in the same folder.
    const t_path path = WriteIni(dir, u"[Setting]\r\n" + c.lines);
    t_env env;
    t_error err;
    ASSERT_TRUE(env.LoadFromFile(err, path, t_env::e_loadReset));
    const std::string what = fs::path(c.lines).string();
    EXPECT_EQ(env.GetValueBool(BOOL_LimitWordCand), c.limitWordCand) << what;
    EXPECT_EQ(env.GetValueBool(BOOL_LearnNewWord), c.learnNewWord) << what;
    EXPECT_EQ(env.GetValueBool(BOOL_LearnFreq), c.learnFreq) << what;
  }

  // IgnoreSkinColorSetting is read into the _Real entry, and KeyFocusWord=2 loads as 0.
  const t_path path = WriteIni(dir, u"[Setting]\r\nIgnoreSkinColorSetting=1\r\nKeyFocusWord=2\r\n");
  t_env env;
  t_error err;
  ASSERT_TRUE(env.LoadFromFile(err, path, t_env::e_loadReset));
  EXPECT_TRUE(env.GetValueBool(BOOL_IgnoreSkinColorSetting_Real));
  EXPECT_EQ(env.GetValueInt(INT_KeyFocusWord), 0);
}

TEST(Env, ShortcutFixUpOnlyForSettingsOfVersion50AndOlder) {
  const std::string dir = jxtest::MakeTempDir("envversion");
  for (const char16_t* version : {u"5.0.9.100", u"5.1.0.0"}) {
    const t_path path = WriteIni(dir, std::u16string(u"[Setting]\r\nENV_VERSION=") + version +
                                          u"\r\nStateKeyShortcutSearch=186\r\nStateKeyShortcutUrlGuide=186\r\n");
    t_env env;
    t_error err;
    ASSERT_TRUE(env.LoadFromFile(err, path, t_env::e_loadReset));
    const bool old = std::u16string(version) == u"5.0.9.100";
    EXPECT_EQ(env.GetValueInt(INT_StateKeyShortcutUrlGuide), old ? 0 : 186);
    EXPECT_EQ(env.GetValueInt(INT_StateKeyShortcutSearch), 186);
    EXPECT_TRUE(env.GetValueBool(BOOL_ShortcutJJGMenu));
    EXPECT_EQ(env.GetValueInt(INT_ShortcutJJGMenu), 186);
    EXPECT_EQ(std::u16string(env.GetValueStr(STR_ENV_VERSION)), n_imeVersion::GetFullVersion());
  }
  int a, b, c, d;
  // The dotted version splits into four ints, in order.
  t_env::GetVesionInt(u"5.0.2.1234", a, b, c, d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{5, 0, 2, 1234}));
}

// A missing file, a file without [Setting], a FIFO and a folder all fail to load. e_loadKeep keeps
// the stored 9, while e_loadReset empties the store, so PageSize reads its empty-store value of 5.
TEST(Env, FailedLoadsKeepOrEmptyTheStoreByMode) {
  const std::string dir = jxtest::MakeTempDir("envmissing");
  const t_path missing(U16(dir + "/none.ini").c_str());
  const t_path noSetting = WriteIni(dir, u"[Other]\r\nPageSize=3\r\n");
  // Special files are unreadable and never waited on.
  const t_path fifo(U16(dir + "/fifo.ini").c_str());
  // The FIFO has no writer. A blocking open of it would hang the test.
  ASSERT_EQ(::mkfifo((dir + "/fifo.ini").c_str(), 0600), 0);
  const t_path folder(U16(dir).c_str());
  for (const t_path* path : {&missing, &noSetting, &fifo, &folder}) {
    SCOPED_TRACE(jxtest::Utf8(path->sz()));
    t_env env;
    env.SetValueInt(INT_PageSize, 9);
    t_error err;
    EXPECT_FALSE(env.LoadFromFile(err, *path, t_env::e_loadKeep));
    EXPECT_EQ(env.GetValueInt(INT_PageSize), 9);
    EXPECT_FALSE(env.LoadFromFile(err, *path, t_env::e_loadReset));
    EXPECT_EQ(env.GetValueInt(INT_PageSize), 5);
  }
}

TEST(Env, DumpImageRoundTripsAndStaysInsideItsData) {
  t_env empty;
  // An empty store dumps to 6 bytes, the first byte 6 and the rest zero. One item named A with
  // values 1 and b adds 15 bytes, giving 21.
  ASSERT_EQ(empty.GetSizeToDump(), 6u);
  unsigned char six[6];
  empty.DumpTo(six, 6);
  EXPECT_EQ(std::vector<unsigned char>(six, six + 6), (std::vector<unsigned char>{6, 0, 0, 0, 0, 0}));

  t_env one;
  t_envItem item;
  t_heap heap(0x1000);
  ASSERT_TRUE(item.Create(heap, {0, u"A"}, u"1", u"b", nullptr));
  one.AddItem({0, u"A"}, item);
  EXPECT_EQ(one.GetSizeToDump(), 21u);

  t_env env;
  env.SetValueInt(INT_PageSize, 8);
  env.SetValueStr(STR_FontEn, u"Mono");
  env.SetValueBool(BOOL_QuanPin, false);
  // The buffer is sized by GetSizeToDump before DumpTo fills it, so the two calls must agree.
  std::vector<unsigned char> image(env.GetSizeToDump());
  env.DumpTo(image.data(), static_cast<std::uint32_t>(image.size()));
  t_env back;
  back.DumpFrom(image.data(), static_cast<std::uint32_t>(image.size()));
  EXPECT_EQ(back.GetValueInt(INT_PageSize), 8);
  EXPECT_EQ(std::u16string(back.GetValueStr(STR_FontEn)), u"Mono");
  EXPECT_FALSE(back.GetValueBool(BOOL_QuanPin));

  // Every cut of the image reads without passing the cut (the sanitizer
  // build catches a read past it).
  for (std::size_t n = 0; n < image.size(); ++n) {
    // n stops one byte short of the full image. For n = 0 the empty vector's data() may be null,
    // and DumpFrom gets length 0.
    std::vector<unsigned char> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    t_env partial;
    partial.DumpFrom(cut.data(), static_cast<std::uint32_t>(n));
  }
}

// Only items touched since UntouchAll are copied. PageSize was set before that call, so the target
// keeps 5.
TEST(Env, MergeFromCopiesTouchedItemsAndAnnouncesTheirSerials) {
  t_error err;
  // Both must be up before any version of the register is read below.
  ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
  ASSERT_TRUE(t_versionReg::Create(err));
  t_env source;
  source.SetValueInt(INT_FontSize, 20);
  source.SetValueInt(INT_ColorPinyin, 1);
  source.SetValueStr(STR_FontEn, u"Mono");
  source.SetValueInt(INT_PageSize, 9);
  source.UntouchAll();
  source.SetValueInt(INT_FontSize, 21);
  source.SetValueInt(INT_ColorPinyin, 2);
  source.SetValueStr(STR_FontEn, u"Sans");

  for (bool notify : {false, true}) {
    t_env target;
    const int32_t before = t_versionReg::GetVersion(t_versionReg::vrAppearance);
    if (notify) {
      // New values for the second pass, since the first merge left the source untouched, as the
      // check below expects.
      source.SetValueInt(INT_FontSize, 22);
      source.SetValueInt(INT_ColorPinyin, 3);
      source.SetValueStr(STR_FontEn, u"Serif");
    }
    ASSERT_TRUE(target.MergeFrom(err, source, notify));
    // With notify, the test expects one vrAppearance step per copied item, three in all. Without
    // it, no step.
    EXPECT_EQ(t_versionReg::GetVersion(t_versionReg::vrAppearance) - before, notify ? 3 : 0);
    EXPECT_EQ(target.GetValueInt(INT_FontSize), notify ? 22 : 21);
    EXPECT_EQ(target.GetValueInt(INT_PageSize), 5);  // untouched in the source
    // MergeFrom clears the source's touched marks.
    EXPECT_FALSE(source.IsTouched());
  }
}

}  // namespace
