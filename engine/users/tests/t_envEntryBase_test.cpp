/*
 * Tests how t_envEntryBase definitions are indexed and found. t_envEntryBase::GetId maps a name to
 * its id regardless of case; the registry's FindEntry tries the id first and the name second; and
 * g_envTotalMap matches names exactly. It also checks the static type, mode and serial lookups by
 * key, the compressed name, and what happens when definitions made at run time repeat an id or a
 * name.
 */
#include "users/t_envEntryBase.h"

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"
#include "users/envKeys.h"
#include "users/t_envEntry.h"
#include "users/t_envRegistry.h"
#include "users/t_envTotalMap.h"

using n_envConst::ModeSync;
using n_envConst::Type;

namespace {

std::u16string ChangeCase(char16_t const* name, bool upper) {
  std::u16string out;
  for (char16_t const* p = name; *p != 0; ++p) {
    char16_t c = *p;
    // Only ASCII letters change case; every other unit is copied as is.
    if (upper && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (!upper && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    out.push_back(c);
  }
  return out;
}

t_envEntryBase const* FindEntry(std::int32_t id, char16_t const* name) {
  // Tests pass 0 or null for the part of the key they don't want to match on.
  return t_envRegistry::Instance().FindEntry(t_envEntryKey{id, name});
}

TEST(EnvEntryBaseTest, EveryDefinitionIsFoundByIdByNameInAnyCaseAndByExactName) {
  for (t_envEntryBase const* entry : EnvKeyTable()) {
    t_envEntryKey const& key = entry->GetKey();
    SCOPED_TRACE(testing::PrintToString(std::u16string_view(key.name)));
    // Each entry must be reachable through GetId in its own, upper and lower case; by id alone; by
    // name alone; and by its exact name in g_envTotalMap.
    EXPECT_EQ(t_envEntryBase::GetId(key.name), key.id);
    EXPECT_EQ(t_envEntryBase::GetId(ChangeCase(key.name, true).c_str()), key.id);
    EXPECT_EQ(t_envEntryBase::GetId(ChangeCase(key.name, false).c_str()), key.id);
    EXPECT_EQ(FindEntry(key.id, nullptr), entry);
    EXPECT_EQ(FindEntry(0, key.name), entry);
    EXPECT_EQ(g_envTotalMap.Find(key.name), entry);
  }
}

TEST(EnvEntryBaseTest, FindEntryPrefersTheIdAndFallsBackToTheName) {
  // Id 2 belongs to INT_CodePage, so the name QuanPin is never consulted. Id 500 is unregistered,
  // so the name decides, matched regardless of case.
  EXPECT_EQ(FindEntry(2, u"QuanPin"), INT_CodePage);     // the id decides
  EXPECT_EQ(FindEntry(500, u"codepage"), INT_CodePage);  // unregistered id: the name
  EXPECT_EQ(FindEntry(0, u"QUANPIN"), BOOL_QuanPin);
  EXPECT_EQ(FindEntry(93, u"NoSuchKey"), nullptr);  // a hole in the ids
  EXPECT_EQ(FindEntry(0, nullptr), nullptr);

  EXPECT_EQ(g_envTotalMap.Find(u"CodePage"), INT_CodePage);
  // g_envTotalMap is case-sensitive: "codepage" misses here though the registry finds it.
  EXPECT_EQ(g_envTotalMap.Find(u"codepage"), nullptr);
  EXPECT_EQ(g_envTotalMap.Find(nullptr), nullptr);
}

TEST(EnvEntryBaseTest, StaticAttributesOfKeys) {
  struct Case {
    t_envEntryKey key;
    Type::T type;
    ModeSync::T mode;
    t_envEntryBase::t_serial serial;
  } const cases[] = {
      {{0, u"NoSuchKey"}, Type::None, ModeSync::Remote, t_envEntryBase::c_noSerial},
      {{0, u"usercellphrase"}, Type::None, ModeSync::Remote, t_envEntryBase::c_noSerial},
      {{2, u"x"}, Type::Int, ModeSync::Remote, t_envEntryBase::c_noSerial},
      {{0, u"userphrase"}, Type::Bool, ModeSync::Remote, t_versionReg::vrPhrases},
      {{97, nullptr}, Type::Int, ModeSync::Unnamed, t_envEntryBase::c_noSerial},
      {{0, u"GAPLEVEL"}, Type::Dword, ModeSync::Remote, t_envEntryBase::c_noSerial},
      {{0, u"FontCh"}, Type::Str, ModeSync::Remote, t_versionReg::vrAppearance},
      {{0, u"LogonWeb"}, Type::Bool, ModeSync::Local, t_envEntryBase::c_noSerial},
  };
  // Unknown names get type None, mode Remote and no serial. A known id decides even with an
  // unrelated name, and names match in any case, as GAPLEVEL shows.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.key.id);
    EXPECT_EQ(t_envEntryBase::GetType(c.key).GetCode(), c.type);
    EXPECT_EQ(t_envEntryBase::GetModeSync(c.key).GetCode(), c.mode);
    EXPECT_EQ(t_envEntryBase::GetSerial(c.key), c.serial);
  }
  // An unknown or null name has id 0.
  EXPECT_EQ(t_envEntryBase::GetId(u"NoSuchKey"), 0);
  EXPECT_EQ(t_envEntryBase::GetId(nullptr), 0);
}

TEST(EnvEntryBaseTest, NameCompressDropsLowerVowelsUnderscoresAndRepeats) {
  // Constant definitions, like the table's: they register nothing.
  static constinit t_envEntryBase const entries[] = {
      {0, u"", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
      {0, u"aeiou", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
      {0, u"QuanPin", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
      {0, u"CodePage", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
      {0, u"Popup", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
      {0, u"Popup_DisableSkinBubble", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
      {0, u"AEIOUY", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},  // upper-case vowels stay
      {0, u"Kyy_k", Type::None, ModeSync::Local, t_envEntryBase::c_noSerial},
  };
  // Lower-case a, e, i, o, u and y are dropped, along with '_', and so is a unit equal to the last
  // one kept. So "Popup" keeps P and p (they differ in case) but drops its final p, and "Bubble"
  // gives "Bbl". Upper-case vowels stay.
  std::u16string_view const expected[] = {u"", u"", u"QnPn", u"CdPg", u"Pp", u"PpDsblSknBbl", u"AEIOUY", u"Kk"};
  static_assert(std::size(entries) == std::size(expected));
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    EXPECT_EQ(std::u16string_view(entries[i].GetNameCompress().sz()), expected[i])
        << testing::PrintToString(std::u16string_view(entries[i].GetKey().name));
  }
  // The constant-initialised entries above were never registered, so "aeiou" isn't found.
  EXPECT_EQ(g_envTotalMap.Find(u"aeiou"), nullptr);
}

// Definitions made at run time join the indexes. Later entries win, while a
// name keeps the id it was first registered with. Run in a child so that
// the extra definitions stay out of the other tests' registry.
TEST(EnvEntryBaseTest, DuplicateRegistrationKeepsTheFirstKeyAndTheLaterEntry) {
  // The lambda counts failed checks and returns the count, so a status of 0 means every check held
  // in the child.
  int status = jxtest::RunInChild([] {
    // Made on the heap: a constant-initialised entry (as a compiler may make
    // a static one) registers nothing.
    static auto const& first = *new t_envEntry<int>(900, u"TestDup", 1, ModeSync::Local, t_envEntryBase::c_noSerial);
    static auto const& sameId = *new t_envEntry<int>(900, u"TestOther", 2, ModeSync::Local, t_envEntryBase::c_noSerial);
    static auto const& sameNameOtherCase =
        *new t_envEntry<int>(901, u"testdup", 3, ModeSync::Remote, t_versionReg::vrKeyMap);
    static auto const& sameExactName =
        *new t_envEntry<bool>(902, u"TestDup", true, ModeSync::Local, t_envEntryBase::c_noSerial);
    (void)first;
    int failures = 0;
    auto check = [&failures](bool ok) { failures += ok ? 0 : 1; };
    // By id, the later entry with id 900 replaces the first.
    check(FindEntry(900, nullptr) == &sameId);
    // By name regardless of case, the last entry whose name folds to testdup wins.
    check(FindEntry(0, u"TESTDUP") == &sameExactName);
    // The name keeps the id 900 it was first registered with, though later entries gave it 901 and
    // 902.
    check(t_envEntryBase::GetId(u"testDUP") == 900);
    // The exact-name map keeps one entry per spelling: the later one for "TestDup" and the only
    // one for "testdup".
    check(g_envTotalMap.Find(u"TestDup") == &sameExactName);
    check(g_envTotalMap.Find(u"testdup") == &sameNameOtherCase);
    check(FindEntry(2, nullptr) == INT_CodePage);  // the table is still there
    return failures;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
