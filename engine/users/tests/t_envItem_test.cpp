/*
 * Tests t_envItem, a setting's stored value. It covers creating the value from the text of an ini
 * line, converted by the matching definition's type; typed writes and the byte sizes of the value
 * buffer; dumping to and loading from a record, with its size limits; and the digest taken for
 * merged modes. A fixture heap supplies every allocation. The last test checks key comparison and
 * hashing in t_traitsEnvKey.
 */
#include "users/t_envItem.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/n_crypto.h"
#include "testsupport/jx_test_support.h"
#include "users/envKeys.h"
#include "users/t_traitsEnvKey.h"

namespace {

using jxtest::Utf8;

using n_envConst::ModeSync;
using n_envConst::Type;

class EnvItem : public testing::Test {
 protected:
  t_heap heap{0x4000};
};

TEST_F(EnvItem, CreateFromIniLineConvertsByDefinition) {
  struct Case {
    t_envEntryKey key;
    const char16_t* value;
    const char16_t* mode;
    Type::T type;
    ModeSync::T wantMode;
    std::u16string text;
    int asInt;
  };
  // A bool's text is normalised ("2" becomes "1", "x" becomes "0"). A dword of -1 is stored as
  // 4294967295, and GetValueInt returns the same 32 bits as -1.
  const Case cases[] = {
      {{0, u"Foo"}, u"abc", nullptr, Type::None, ModeSync::Remote, u"abc", 0},
      {BOOL_QuanPin->GetKey(), u"2", nullptr, Type::Bool, ModeSync::Remote, u"1", 1},
      {BOOL_QuanPin->GetKey(), u"x", nullptr, Type::Bool, ModeSync::Remote, u"0", 0},
      {INT_PageSize->GetKey(), u"-7", u"MAX", Type::Int, ModeSync::Max, u"-7", -7},
      {INT_PageSize->GetKey(), u"9", u"bogus", Type::Int, ModeSync::Remote, u"9", 9},
      // Unsigned values keep all 32 bits, written either way.
      {DWORD_GapLevel->GetKey(), u"-1", nullptr, Type::Dword, ModeSync::Remote, u"4294967295", -1},
      {DWORD_GapLevel->GetKey(), u"3000000000", nullptr, Type::Dword, ModeSync::Remote, u"3000000000",
       static_cast<int>(3000000000u)},
  };
  for (const Case& c : cases) {
    t_envItem item;
    // The type text is null so the definition decides. An unknown key keeps type None and its text
    // as given, and an absent or unknown mode falls back to Remote.
    ASSERT_TRUE(item.Create(heap, c.key, c.value, nullptr, c.mode));
    EXPECT_EQ(item.GetType().GetCode(), c.type) << Utf8(c.key.name);
    EXPECT_EQ(item.GetModeSync().GetCode(), c.wantMode) << Utf8(c.key.name);
    EXPECT_EQ(std::u16string(item.GetValueText().sz()), c.text) << Utf8(c.key.name);
    EXPECT_EQ(item.GetValueInt(), c.asInt) << Utf8(c.key.name);
    EXPECT_TRUE(item.IsTouched());
  }
}

TEST_F(EnvItem, CreateRefusesValuesOf65536Units) {
  t_envItem item;
  // A 65535-unit value is accepted and a 65536-unit one refused; the refused item is left with no
  // value.
  std::u16string longest(65535, u'a');
  EXPECT_TRUE(item.Create(heap, {0, u"Foo"}, longest.c_str(), nullptr, nullptr));
  longest.push_back(u'a');
  t_envItem refused;
  EXPECT_FALSE(refused.Create(heap, {0, u"Foo"}, longest.c_str(), nullptr, nullptr));
  EXPECT_EQ(refused.GetValueSz(), nullptr);
}

TEST_F(EnvItem, TypedWritesReuseTheirBuffer) {
  t_envItem item;
  EXPECT_EQ(item.GetValueSz(), nullptr);
  // An int item has text "7", reads as bool true, has no string value and takes its serial from
  // the definition.
  item.SetValue(*INT_PageSize, 7, heap);
  EXPECT_EQ(std::u16string(item.GetValueText().sz()), u"7");
  EXPECT_TRUE(item.GetValueBool());
  EXPECT_EQ(item.GetValueSz(), nullptr);
  EXPECT_EQ(item.GetSerial(), INT_PageSize->GetSerial());

  t_envItem text;
  text.SetValue(*STR_FontEn, u"abcdef", heap);
  text.SetValueSz(u"ab", heap);
  // Capacity stays at the first value's 14 bytes ("abcdef" plus terminator, 7 units of 2 bytes),
  // while the data shrinks to 6 bytes ("ab" plus terminator).
  EXPECT_EQ(text.GetCapacity(), 14u);
  EXPECT_EQ(text.GetCBData(), 6u);

  text.CopyFrom(item, heap);
  // Copying in "7" needs 4 bytes, which fit in the 14 already held.
  EXPECT_EQ(text.GetCBData(), 4u);
  EXPECT_EQ(text.GetValueInt(), 7);
}

TEST_F(EnvItem, RecordRoundTripAndLimits) {
  t_envItem item;
  item.SetValue(*STR_FontEn, u"Arial", heap);
  // GetSizeToDump sizes the buffer. DumpTo and DumpFrom return the end of what they wrote or read,
  // so matching ends show the size was exact.
  std::vector<unsigned char> record(item.GetSizeToDump());
  ASSERT_EQ(item.DumpTo(record.data()), record.data() + record.size());

  t_envItem back;
  ASSERT_EQ(back.DumpFrom(record.data(), static_cast<std::uint32_t>(record.size()), heap),
            record.data() + record.size());
  EXPECT_EQ(std::u16string(back.GetValueSz()), u"Arial");
  EXPECT_EQ(back.GetModeSync(), item.GetModeSync());
  // The mode survives the record, but the serial does not and comes back as -1.
  EXPECT_EQ(back.GetSerial(), -1);
  EXPECT_TRUE(back.IsTouched());

  // A record cut short, or one whose size passes the limit, is refused.
  t_envItem cut;
  EXPECT_EQ(cut.DumpFrom(record.data(), static_cast<std::uint32_t>(record.size() - 1), heap), nullptr);
  // Six header bytes plus 0x10001 value bytes, so both sizes fit the buffer and only the limit can
  // refuse one. Byte 0 holds the type and bytes 2 to 5 the size.
  std::vector<unsigned char> big(6 + 0x10001, 0);
  big[0] = Type::Str;
  for (std::uint32_t n : {0x10000u, 0x10001u}) {
    std::memcpy(big.data() + 2, &n, 4);
    t_envItem limit;
    EXPECT_EQ(limit.DumpFrom(big.data(), static_cast<std::uint32_t>(big.size()), heap) != nullptr, n == 0x10000u);
  }
}

TEST_F(EnvItem, DigestCoversNameAndValueOfMergedModesOnly) {
  t_envItem item;
  ASSERT_TRUE(item.Create(heap, {0, u"A"}, u"1", u"b", u"remote"));
  unsigned char digest[16] = {};
  ASSERT_TRUE(item.NetGetMd5(u"A", digest));
  // The digest must equal n_crypto::Hash over exactly these five bytes.
  const unsigned char bytes[] = {0x41, 0, 0, 0, 1};
  unsigned char want[16];
  n_crypto::Hash(want, bytes, sizeof bytes);
  EXPECT_EQ(std::memcmp(digest, want, 16), 0);

  t_envItem local;
  ASSERT_TRUE(local.Create(heap, {0, u"A"}, u"1", u"b", u"local"));
  // An item in local mode yields no digest.
  EXPECT_FALSE(local.NetGetMd5(u"A", digest));
}

TEST(EnvKeyTraits, IdsWinOverNames) {
  // Keys with the same id compare equal whatever their names. Id 2 and id 0 with names differing
  // only in case also compare equal, yet hash differently, while keys with id 0 hash regardless of
  // case. Ordered comparison goes by id first, so 3 against 2 gives 1.
  EXPECT_TRUE(t_traitsEnvKey::CompareElements({2, u"x"}, {2, u"y"}));
  EXPECT_TRUE(t_traitsEnvKey::CompareElements({2, u"CodePage"}, {0, u"codepage"}));
  EXPECT_NE(t_traitsEnvKey::Hash({2, u"CodePage"}), t_traitsEnvKey::Hash({0, u"codepage"}));
  EXPECT_EQ(t_traitsEnvKey::Hash({0, u"CODEPAGE"}), t_traitsEnvKey::Hash({0, u"codepage"}));
  EXPECT_EQ(t_traitsEnvKey::CompareElementsOrdered({3, u"a"}, {2, u"b"}), 1);
}

}  // namespace
