/*
 * Pins the shape of the settings table from EnvKeyTable: how many definitions exist per value
 * type, sync mode and version serial; which ids from 1 to 423 are used; that ids and case-folded
 * names are unique; chosen defaults; key names that don't follow their handles; and the links from
 * preference names in EnvPreferenceLinks to table entries. The value type is taken from each
 * entry's C++ class. This catches a definition whose declared type disagrees with its class.
 */
#include "users/envKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "base/crt.h"

using n_envConst::ModeSync;
using n_envConst::Type;

namespace {

// The value type of a definition as its C++ type tells it.
Type::T ValueTypeOf(t_envEntryBase const* entry) {
  // The casts are tried in a fixed order and the first match wins. An entry of none of these four
  // classes answers None, which no expected count below includes.
  if (dynamic_cast<t_envEntry<bool> const*>(entry) != nullptr) return Type::Bool;
  if (dynamic_cast<t_envEntry<int> const*>(entry) != nullptr) return Type::Int;
  if (dynamic_cast<t_envEntry<unsigned int> const*>(entry) != nullptr) return Type::Dword;
  if (dynamic_cast<t_envEntry<char16_t const*> const*>(entry) != nullptr) return Type::Str;
  return Type::None;
}

std::u16string Folded(char16_t const* name) {
  std::u16string out;
  // Folding with s_tolower16 lets the uniqueness check treat names that differ only in case as
  // one.
  for (char16_t const* p = name; *p != 0; ++p) out.push_back(s_tolower16(*p));
  return out;
}

TEST(EnvKeysTest, CountsPerTypeModeAndSerial) {
  std::map<std::tuple<int, int>, int> perTypeMode;    // (type, mode) -> definitions
  std::map<std::tuple<int, int>, int> perTypeSerial;  // (type, serial) -> definitions
  for (t_envEntryBase const* entry : EnvKeyTable()) {
    Type::T type = ValueTypeOf(entry);
    // The type the entry reports must equal the one from its class; the id is printed on a
    // mismatch.
    EXPECT_EQ(entry->GetType().GetCode(), type) << entry->GetKey().id;
    ++perTypeMode[{type, entry->GetModeSync().GetCode()}];
    // -1 marks an entry with no serial. Only the others are counted per serial.
    if (entry->GetSerial() != -1) ++perTypeSerial[{type, entry->GetSerial()}];
  }
  // The mode counts below sum to 324 (104+10+69+77+1+2+47+6+8), so every definition falls in
  // exactly one of them.
  EXPECT_EQ(EnvKeyTable().size(), 324u);

  std::map<std::tuple<int, int>, int> const modes = {
      {{Type::Bool, ModeSync::Remote}, 104}, {{Type::Bool, ModeSync::Local}, 10}, {{Type::Int, ModeSync::Remote}, 69},
      {{Type::Int, ModeSync::Local}, 77},    {{Type::Int, ModeSync::Unnamed}, 1}, {{Type::Dword, ModeSync::Remote}, 2},
      {{Type::Dword, ModeSync::Local}, 47},  {{Type::Str, ModeSync::Remote}, 6},  {{Type::Str, ModeSync::Local}, 8},
  };
  EXPECT_EQ(perTypeMode, modes);

  std::map<std::tuple<int, int>, int> const serials = {
      {{Type::Bool, 3}, 6}, {{Type::Bool, 4}, 1}, {{Type::Bool, 6}, 10}, {{Type::Int, 3}, 8}, {{Type::Str, 3}, 4},
  };
  EXPECT_EQ(perTypeSerial, serials);

  // The one Unnamed definition, and the only definition at serial 4.
  EXPECT_EQ(INT_ArtWordMode->GetModeSync().GetCode(), ModeSync::Unnamed);
  EXPECT_EQ(BOOL_UserPhrase->GetSerial(), 4);
}

TEST(EnvKeysTest, IdsFillOneToFourHundredTwentyThreeExceptTheHoles) {
  // 16 single holes plus the ranges 134-139 (6), 240-303 (64) and 368-380 (13) make 99. Since 423
  // - 99 = 324, the table's size, every remaining id must be used exactly once.
  std::set<int> holes = {93, 130, 173, 191, 192, 211, 311, 312, 322, 323, 329, 344, 358, 359, 360, 365};
  for (int id = 134; id <= 139; ++id) holes.insert(id);
  for (int id = 240; id <= 303; ++id) holes.insert(id);
  for (int id = 368; id <= 380; ++id) holes.insert(id);
  ASSERT_EQ(holes.size(), 99u);

  std::set<int> expected;
  for (int id = 1; id <= 423; ++id) {
    if (!holes.contains(id)) expected.insert(id);
  }
  std::set<int> ids;
  std::set<std::u16string> folded;
  for (t_envEntryBase const* entry : EnvKeyTable()) {
    // insert's second is false when the id or folded name was already seen, and that reports a
    // duplicate.
    EXPECT_TRUE(ids.insert(entry->GetKey().id).second) << "id " << entry->GetKey().id << " twice";
    EXPECT_TRUE(folded.insert(Folded(entry->GetKey().name)).second) << "key of id " << entry->GetKey().id << " twice";
  }
  EXPECT_EQ(ids, expected);
}

TEST(EnvKeysTest, DefaultsThatAreEasyToGetWrong) {
  struct IntCase {
    t_envEntry<int> const* entry;
    int value;
  } const ints[] = {
      {INT_CodePage, 936},
      {INT_HanziSet, 5},
      {INT_FreqUpdateMode, 4},
      {INT_StatusPosX, -1},
      {INT_StatusPosY, -1},
      {INT_IndexPreRepair, -2},
      {INT_IndexAfterRepair, -2},
      {INT_KeyVModeSP, 86},
      {INT_KeyUModeSP, 85},
      {INT_KeyArtSP, 46},
      {INT_ShortcutImeHotKey, 444},
      {INT_ShortcutJJGMenu, 186},
      {INT_ColorPinyin, 12149253},
      {INT_ColorNonPrimary, 15041024},
      {INT_ColorBackground, 16777215},
      {INT_ArtWordMode, 0},
  };
  for (auto const& c : ints) EXPECT_EQ(c.entry->GetValueDefault(), c.value) << c.entry->GetKey().id;

  struct DwordCase {
    t_envEntry<unsigned int> const* entry;
    unsigned int value;
  } const dwords[] = {
      {DWORD_GapLevel, 190u},
      {DWORD_Popup_TimeQueryInterval, 86400u},
      {DWORD_Popup_TimeCheckInterval, 3600u},
      {DWORD_Popup_TimeInfoInterval, 82800u},
      {DWORD_PERF_NUM_UI, 0u},
  };
  for (auto const& c : dwords) EXPECT_EQ(c.entry->GetValueDefault(), c.value) << c.entry->GetKey().id;

  struct StrCase {
    t_envEntry<char16_t const*> const* entry;
    char16_t const* value;  // null: the default is the null pointer
  } const strs[] = {
      {STR_FontCh, u"宋体"},  {STR_ShuangPinName, u"Zevra"}, {STR_SkinName, u"Default(黑系)"}, {STR_SkinInvalid, u""},
      {STR_ENV_VERSION, u""}, {STR_PingBackVersion, u"0"},   {STR_WizardReadFlags, nullptr},
  };
  for (auto const& c : strs) {
    char16_t const* def = c.entry->GetValueDefault();
    // A null expected default must match a null pointer exactly. Otherwise the text is compared by
    // content, not by pointer.
    if (c.value == nullptr) {
      EXPECT_EQ(def, nullptr) << c.entry->GetKey().id;
    } else {
      ASSERT_NE(def, nullptr) << c.entry->GetKey().id;
      EXPECT_EQ(std::u16string_view(def), std::u16string_view(c.value)) << c.entry->GetKey().id;
    }
  }

  EXPECT_TRUE(BOOL_QuanPin->GetValueDefault());
  EXPECT_FALSE(BOOL_ShuangPin->GetValueDefault());
  EXPECT_FALSE(BOOL_ArtWord->GetValueDefault());
}

// Handles whose names are not formed from the key, and keys spelt unusually.
TEST(EnvKeysTest, HandlesReachTheirKeys) {
  struct Case {
    t_envEntryBase const* entry;
    int id;
    std::u16string_view key;
  } const cases[] = {
      {BOOL_Fuzzy, 12, u"MohuYin"},
      {BOOL_JianPinUseZCS, 11, u"ZCSForZhChSh"},
      {BOOL_UseSkin, 91, u"SkinEnabled"},
      {BOOL_UseAero_NotUse, 328, u"UseAero"},
      {BOOL_TruncateInputWhenEnOn, 86, u"TruncateInputWhnEnOn"},
      {BOOL_CellDictAutoUpate, 122, u"CellDictAutoUpate"},
      {BOOL_ShortcutJJGMenu, 363, u"ShortcutJJGMenu"},
      {INT_ShortcutJJGMenu, 364, u"KeyShortcutJJGMenu"},
      {INT_FreqUpdateMode, 3, u"FreqUpMode"},
      {INT_InputStatistics_HistoryCount, 111, u"InputStatistics_HistoryCout"},
      {INT_IndexPreRepair, 227, u"IndexPrePair"},
      {DWORD_SkinHint_Time, 185, u"InvalidSkinTime"},
      {DWORD_FixIme_LastCheckIme, 395, u"LastCheckIme"},
      {DWORD_ABSSuccessedCount, 355, u"ABSSuccessedCount"},
      {STR_SkinName, 92, u"ActiveSkinName"},
      {STR_SkinInvalid, 186, u"InvalidSkinName"},
  };
  for (auto const& c : cases) {
    // Both the id and the exact key text, letters and case included, must match.
    EXPECT_EQ(c.entry->GetKey().id, c.id);
    EXPECT_EQ(std::u16string_view(c.entry->GetKey().name), c.key);
  }
}

TEST(EnvKeysTest, PreferenceKeysReachTheirSettings) {
  std::multimap<std::u16string_view, t_envEntryBase const*> links;
  // A multimap, since one preference name may link to several entries.
  for (t_envPreferenceLink const& link : EnvPreferenceLinks()) links.emplace(link.preference, link.entry);
  // 30 links over the 29 distinct names below. pinYinMode is checked to reach two entries and each
  // listed case has one link, so pinYinMode is the only name linked twice.
  EXPECT_EQ(links.size(), 30u);

  // The preference set without keyCurrentUser, keyPreferenceTab and the two
  // fonts, which set no setting of the table directly.
  std::set<std::u16string_view> keys;
  for (auto const& [key, entry] : links) keys.insert(key);
  std::set<std::u16string_view> const expected = {
      u"pinYinMode",
      u"spUseQuanPin",
      u"spChemeName",
      u"keyCnUseCnSymbol",
      u"fuzzyCode",
      u"keyEnCnSwitch",
      u"keyPressValue",
      u"candPageSize",
      u"keyGrowlSwitch",
      u"upSoftMode",
      u"keyAddPlanSwitch",
      u"autoUpSoftTime",
      u"singleLineMode",
      u"keyDefaultCnEn",
      u"keyDefaultJianFan",
      u"keyboardSelected",
      u"keyDefaultShape",
      u"keyQuanBanSwitch",
      u"keyAutoEngMode",
      u"keyRandomChangeSkinSwitch",
      u"keyNotiSwitch",
      u"keyUseCellDict",
      u"keyJianFanSwitch",
      u"keyAutoSpaces",
      u"keyEngHelper",
      u"keyEngHelperSet",
      u"keyMaciCloudSet",
      u"keyEmojiSwitch",
      u"keyTempCnEnSymbolSwitch",
  };
  EXPECT_EQ(keys, expected);

  auto [first, last] = links.equal_range(u"pinYinMode");
  std::set<t_envEntryBase const*> pinyin;
  for (auto it = first; it != last; ++it) pinyin.insert(it->second);
  EXPECT_EQ(pinyin, (std::set<t_envEntryBase const*>{BOOL_QuanPin, BOOL_ShuangPin}));

  struct Case {
    std::u16string_view preference;
    t_envEntryBase const* entry;
  } const cases[] = {
      {u"fuzzyCode", BOOL_Fuzzy},
      {u"candPageSize", INT_PageSize},
      {u"upSoftMode", INT_IMEUpdateMode},
      {u"keyJianFanSwitch", INT_keyMacJianFanSwitch},
      {u"keyMaciCloudSet", INT_keyMaciCloudSync},
      {u"spChemeName", STR_ShuangPinName},
  };
  for (auto const& c : cases) {
    // Each of these names has exactly one link, to the listed entry.
    ASSERT_EQ(links.count(c.preference), 1u);
    EXPECT_EQ(links.find(c.preference)->second, c.entry);
  }
}

}  // namespace
