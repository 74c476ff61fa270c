/*
 * Tests UserSettings::Translate, which turns a preferences map and an optional shipped symbol list
 * into a result of several parts: an ordered setting section, a fuzzy-pinyin section, a skin list,
 * a symbol list and a missing-list flag. It also tests the two value readers, BoolReading and
 * IntReading, that Translate's inputs go through. Preferences arrive in mixed forms, such as
 * bools, "YES"/"NO", "1"/"0", numbers, numeric text and nested maps, and each test pins how those
 * forms reach the written keys. Every case passes one map, so no test depends on another.
 */
#include "apps/JXDataConvertor/UserSettings.h"

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using UserSettings::Translate;

// Builds the dictionary form of a hotkey preference: keyCode plus a keyMod that defaults to 0.
QVariantMap Hotkey(qint64 code, qint64 mod = 0) { return {{"keyCode", code}, {"keyMod", mod}}; }

// The keys and values written for preferences without any key.
const std::vector<ZVIniSection::Entry> c_defaults = {{"keyNotiSwitch", "1"},
                                                     {"KeyEnCnSwitch", "0"},
                                                     {"KeyTempCnEnSymbolSwitch", "0"},
                                                     {"DefaultNative", "1"},
                                                     {"DefaultSymbol", "1"},
                                                     {"CompStyle", "0"},
                                                     {"QuanPin", "1"},
                                                     {"ShuangPin", "0"},
                                                     {"DefaultShape", "0"},
                                                     {"KeyQuanBanSwitch", "0"},
                                                     {"DefaultTradition", "0"},
                                                     {"keyMacJianFanSwitch", "0"},
                                                     {"KeyboardName", "com.apple.keylayout.US"},
                                                     {"KeyPageUpDown", "31"}};

TEST(SettingsImport, NoKeyGivesTheDefaultSet) {
  // An empty map with no symbol list writes exactly the default entries, in this order, and fills
  // nothing else.
  const auto t = Translate({}, std::nullopt);
  EXPECT_EQ(t.setting.entries(), c_defaults);
  EXPECT_TRUE(t.fuzzy.empty());
  EXPECT_TRUE(t.skins.isEmpty());
  EXPECT_TRUE(t.symbols.isEmpty());
  EXPECT_FALSE(t.symbolListMissing);
}

// Each case checks only the keys it lists. Keys it leaves out may hold anything, so a case pins
// one preference's effect and not the whole section.
TEST(SettingsImport, EachPreferenceSetsItsKey) {
  struct Case {
    const char* what;
    QVariantMap preferences;
    std::map<std::string, std::optional<std::string>> expected;  // nullopt: the key is not written
  };
  // Among the cases: CandsNum 2 writes no PageSize while 9 does. Text such as " 5 per page" reads
  // as its leading number. DoublePinyinMode 6 gives the same name as mode 0. A hotkey keyCode
  // given as text counts like a number. A hotkey that is not a dictionary leaves the default. A
  // font without a name writes neither font key.
  const Case cases[] = {
      {"paging by tab off", {{"PagingByTab", false}}, {{"KeyPageUpDown", "23"}}},
      {"paging keys off", {{"PagingByBrackets", false}, {"PagingByPageUpAndDown", "NO"}}, {{"KeyPageUpDown", "14"}}},
      {"paging keys on", {{"PagingByTab", true}, {"PagingByBrackets", "YES"}}, {{"KeyPageUpDown", "31"}}},
      {"two candidates", {{"CandsNum", 2}}, {{"PageSize", std::nullopt}}},
      {"nine candidates", {{"CandsNum", 9}}, {{"PageSize", "9"}}},
      {"candidates as text", {{"CandsNum", " 5 per page"}}, {{"PageSize", "5"}}},
      {"double pinyin mode 0",
       {{"IsDoublePinyin", true}, {"DoublePinyinMode", 0}},
       {{"QuanPin", "0"}, {"ShuangPin", "1"}, {"ShuangPinName", "MS2003"}}},
      {"double pinyin mode 2", {{"IsDoublePinyin", "1"}, {"DoublePinyinMode", "2"}}, {{"ShuangPinName", "XiaoHe"}}},
      {"double pinyin mode 5", {{"IsDoublePinyin", true}, {"DoublePinyinMode", 5}}, {{"ShuangPinName", "ZiRanMa"}}},
      {"double pinyin mode 6", {{"IsDoublePinyin", true}, {"DoublePinyinMode", 6}}, {{"ShuangPinName", "MS2003"}}},
      {"double pinyin off",
       {{"IsDoublePinyin", false}, {"DoublePinyinMode", 3}},
       {{"QuanPin", "1"}, {"ShuangPinName", std::nullopt}}},
      {"ctrl switches", {{"ChEnConvertHotkey", "Ctrl"}}, {{"KeyEnCnSwitch", "1"}}},
      {"no switch key", {{"ChEnConvertHotkey", "None"}}, {{"KeyEnCnSwitch", "2"}}},
      {"shift switches", {{"ChEnConvertHotkey", "Shift"}}, {{"KeyEnCnSwitch", "0"}}},
      {"symbol key 47", {{"ChEnSymbolConvertHotkey", Hotkey(47)}}, {{"KeyTempCnEnSymbolSwitch", "1"}}},
      {"symbol key 48", {{"ChEnSymbolConvertHotkey", Hotkey(48)}}, {{"KeyTempCnEnSymbolSwitch", "0"}}},
      {"half-full key 49", {{"HalfFullConvertHotkey", Hotkey(49)}}, {{"KeyQuanBanSwitch", "1"}}},
      {"half-full key as text",
       {{"HalfFullConvertHotkey", QVariantMap{{"keyCode", "49"}}}},
       {{"KeyQuanBanSwitch", "1"}}},
      {"jian-fan key 3 with control and shift",
       {{"JianFanConvertHotkey", Hotkey(3, 393216)}},
       {{"keyMacJianFanSwitch", "1"}}},
      {"jian-fan key 3 with control", {{"JianFanConvertHotkey", Hotkey(3, 262144)}}, {{"keyMacJianFanSwitch", "0"}}},
      {"hotkey that is no dictionary", {{"JianFanConvertHotkey", 3}}, {{"keyMacJianFanSwitch", "0"}}},
      {"initial states off",
       {{"ChEnInit", false}, {"ChSymbol", "0"}, {"HalfFullInit", false}, {"JianFanInit", false}},
       {{"DefaultNative", "0"}, {"DefaultSymbol", "0"}, {"DefaultShape", "1"}, {"DefaultTradition", "1"}}},
      {"initial states on",
       {{"ChEnInit", true}, {"HalfFullInit", true}},
       {{"DefaultNative", "1"}, {"DefaultShape", "0"}}},
      {"single window", {{"SingleUIMode", true}}, {{"CompStyle", "1"}}},
      {"font",
       {{"Font", QVariantMap{{"fontName", "文泉驿微米黑"}, {"fontSize", 14}}}},
       {{"FontName", "文泉驿微米黑"}, {"FontSize", "14"}}},
      {"font without size",
       {{"Font", QVariantMap{{"fontName", "Noto Sans"}}}},
       {{"FontName", "Noto Sans"}, {"FontSize", std::nullopt}}},
      {"font without name",
       {{"Font", QVariantMap{{"fontSize", 14}}}},
       {{"FontName", std::nullopt}, {"FontSize", std::nullopt}}},
      {"keyboard layout",
       {{"keyBoardLayoutID", "com.apple.keylayout.German"}},
       {{"KeyboardName", "com.apple.keylayout.German"}}},
      {"skin",
       {{"SkinID", "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"}},
       {{"CurSkinPath", "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"}}},
      {"fuzzy pinyin", {{"LToN", true}}, {{"MohuYin", "1"}}},
      {"fuzzy pinyin off", {{"LToN", false}}, {{"MohuYin", std::nullopt}}},
  };
  for (const Case& c : cases) {
    // Each case is translated alone and without a symbol list, so symbol handling cannot affect
    // these keys.
    const auto t = Translate(c.preferences, std::nullopt);
    for (const auto& [key, value] : c.expected) {
      // find gives null when the key was not written, which is what a nullopt expectation asks
      // for.
      const std::string* written = t.setting.find(key);
      // A present expectation needs the key to be written and equal. The message names the case
      // and shows the value found, or "missing".
      if (value)
        EXPECT_TRUE(written != nullptr && *written == *value)
            << c.what << ": " << key << " is " << (written ? *written : "missing");
      else
        EXPECT_EQ(written, nullptr) << c.what << ": " << key << " is written";
    }
  }
}

// The written order follows a fixed table, not the preference map. A QVariantMap is sorted by key
// anyway, so the input order here shows nothing about the output order.
TEST(SettingsImport, KeysAreWrittenInTheTableOrder) {
  const auto t = Translate({{"SkinID", "s"},
                            {"CandsNum", 6},
                            {"RToL", true},
                            {"Font", QVariantMap{{"fontName", "F"}, {"fontSize", "12"}}},
                            {"IsDoublePinyin", true}},
                           std::nullopt);
  std::vector<std::string> keys;
  // Only the key of each entry is gathered, so the values are not checked here.
  for (const auto& entry : t.setting.entries()) keys.push_back(entry.first);
  // Optional keys (ShuangPinName, FontName, FontSize, PageSize, MohuYin, CurSkinPath) sit at fixed
  // places among the defaults. MohuYin appears because RToL is true.
  const std::vector<std::string> expected = {"keyNotiSwitch",    "KeyEnCnSwitch",    "KeyTempCnEnSymbolSwitch",
                                             "DefaultNative",    "DefaultSymbol",    "CompStyle",
                                             "QuanPin",          "ShuangPin",        "ShuangPinName",
                                             "FontName",         "FontSize",         "DefaultShape",
                                             "KeyQuanBanSwitch", "DefaultTradition", "keyMacJianFanSwitch",
                                             "KeyboardName",     "KeyPageUpDown",    "PageSize",
                                             "MohuYin",          "CurSkinPath"};
  EXPECT_EQ(keys, expected);
}

// Each true fuzzy preference adds one pair whose key is the second syllable of its name and whose
// value is the first. For example, "CToCh" gives ("ch", "c") and "LToN" gives ("n", "l").
TEST(SettingsImport, FuzzyPairs) {
  QVariantMap all;
  for (const char* key :
       {"CToCh", "SToSh", "ZToZh", "LToN", "FToH", "RToL", "AnToAng", "EnToEng", "InToIng", "IanToIang", "UanToUang"})
    all.insert(key, true);
  // The pairs follow the listed order, not the sorted map order, which would put AnToAng first.
  const std::vector<ZVIniSection::Entry> expected = {{"ch", "c"},   {"sh", "s"},     {"zh", "z"},    {"n", "l"},
                                                     {"h", "f"},    {"l", "r"},      {"ang", "an"},  {"eng", "en"},
                                                     {"ing", "in"}, {"iang", "ian"}, {"uang", "uan"}};
  EXPECT_EQ(Translate(all, std::nullopt).fuzzy.entries(), expected);
  // A false preference adds no pair, and "YES" counts as true. Order still follows the table, with
  // LToN before RToL.
  const auto two = Translate({{"LToN", true}, {"RToL", "YES"}, {"CToCh", false}}, std::nullopt);
  EXPECT_EQ(two.fuzzy.entries(), (std::vector<ZVIniSection::Entry>{{"n", "l"}, {"l", "r"}}));
}

TEST(SettingsImport, SymbolListSwitchesTheCurlyQuotesOn) {
  // Only entries 1 and 2 have a key that is exactly one of the two curly quotes. The empty key,
  // the longer key that contains the quotes and the non-map entry stay as they are.
  const QVariantList shipped = {
      QVariantMap{{"key", "..."}, {"value", "……"}, {"isCheck", false}},
      QVariantMap{{"key", "\u201C"}, {"value", "「"}, {"isCheck", false}},
      QVariantMap{{"key", "\u2019"}, {"value", "』"}, {"isCheck", "0"}},
      QVariantMap{{"key", ""}, {"value", "x"}, {"isCheck", false}},
      QVariantMap{{"key", "\u201C\u201D!"}, {"value", "y"}, {"isCheck", false}},
      QVariant("not a dictionary"),
  };
  auto t = Translate({{"UseFanTiSymbol", true}}, shipped);
  // ASSERT stops the test here, so the indexing below never runs past the result.
  ASSERT_EQ(t.symbols.size(), shipped.size());
  for (qsizetype i : {0, 3, 4, 5}) EXPECT_EQ(t.symbols[i], shipped[i]) << i;
  for (qsizetype i : {1, 2}) {
    // The expected entry is the shipped map with isCheck replaced by the text "1", even where it
    // was the text "0".
    QVariantMap on = shipped[i].toMap();
    on.insert("isCheck", "1");
    EXPECT_EQ(t.symbols[i], QVariant(on)) << i;
  }
  EXPECT_FALSE(t.symbolListMissing);
  // Not asked for: no list, even with a default.
  EXPECT_TRUE(Translate({{"UseFanTiSymbol", false}}, shipped).symbols.isEmpty());
  // Asked for without a default.
  for (const std::optional<QVariantList>& missing : {std::optional<QVariantList>(), std::optional(QVariantList())}) {
    t = Translate({{"UseFanTiSymbol", "YES"}}, missing);
    EXPECT_TRUE(t.symbols.isEmpty());
    EXPECT_TRUE(t.symbolListMissing);
  }
}

// Checks both readers on the same values, so each row fixes the truth value and the integer
// together.
TEST(SettingsImport, ValueReadings) {
  struct Case {
    QVariant value;
    bool truth;
    int32_t integer;
  };
  // Integers clamp to 2147483647 (1<<40, or "99999999999"). Doubles truncate toward zero (-3.7
  // gives -3). Text gives its leading signed number after spaces ("  -012abc" gives -12). "YES"
  // and "true" read true but as integer 0, while "+0" is false. Maps and lists read false and 0.
  const Case cases[] = {
      {QVariant(), false, 0},
      {true, true, 1},
      {false, false, 0},
      {qint64(7), true, 7},
      {qint64(1) << 40, true, 2147483647},
      {-3.7, true, -3},
      {0.25, true, 0},
      {"YES", true, 0},
      {"no", false, 0},
      {"true", true, 0},
      {"  -012abc", true, -12},
      {"+0", false, 0},
      {"99999999999", true, 2147483647},
      {QVariantMap{{"a", 1}}, false, 0},
      {QVariantList{1}, false, 0},
  };
  for (const Case& c : cases) {
    // The value is printed as text so that a failing row can be told apart.
    EXPECT_EQ(UserSettings::BoolReading(c.value), c.truth) << c.value.toString().toStdString();
    EXPECT_EQ(UserSettings::IntReading(c.value), c.integer) << c.value.toString().toStdString();
  }
}

TEST(SettingsImport, SkinArrayIsCarriedOver) {
  const QVariantList skins = {QVariantMap{{"id", "a"}, {"name", "白"}}};
  // A list under SkinArray is carried over unchanged. Any other value gives an empty skin list.
  EXPECT_EQ(Translate({{"SkinArray", skins}}, std::nullopt).skins, skins);
  EXPECT_TRUE(Translate({{"SkinArray", "not an array"}}, std::nullopt).skins.isEmpty());
}

}  // namespace
