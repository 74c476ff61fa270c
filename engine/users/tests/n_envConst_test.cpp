/*
 * Checks both directions of n_envConst's Type and ModeSync conversions. From text, matching
 * ignores case, and unknown, empty or null text maps to None or NotGiven. From a code back to
 * text, the result is null for codes that have no text.
 */
#include "users/n_envConst.h"

#include <gtest/gtest.h>

#include <string_view>

using n_envConst::ModeSync;
using n_envConst::Type;

namespace {

// A null pointer prints and compares as "<null>", so expected null text can be written in the
// tables.
std::u16string_view Text(char16_t const* s) { return s == nullptr ? u"<null>" : s; }

TEST(EnvConstTest, TypeFromTextIgnoresCaseAndDefaultsToNone) {
  struct Case {
    char16_t const* text;
    Type::T code;
  } const cases[] = {
      {u"b", Type::Bool}, {u"B", Type::Bool}, {u"n", Type::Int},     {u"u", Type::Dword},
      {u"S", Type::Str},  {u"", Type::None},  {u"bool", Type::None}, {nullptr, Type::None},
  };
  for (auto const& c : cases) {
    // Type accepts single letters only, so "bool" is unknown.
    EXPECT_EQ(Type(c.text).GetCode(), c.code) << "text " << testing::PrintToString(Text(c.text));
  }
}

TEST(EnvConstTest, ModeFromTextIgnoresCaseAndDefaultsToNotGiven) {
  struct Case {
    char16_t const* text;
    ModeSync::T code;
  } const cases[] = {
      {u"remote", ModeSync::Remote},     {u"REMOTE", ModeSync::Remote}, {u"Local", ModeSync::Local},
      {u"MAX", ModeSync::Max},           {u"min", ModeSync::Min},       {u"", ModeSync::NotGiven},
      {u"remotely", ModeSync::NotGiven}, {nullptr, ModeSync::NotGiven},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(ModeSync(c.text).GetCode(), c.code) << "text " << testing::PrintToString(Text(c.text));
  }
}

TEST(EnvConstTest, CodesConvertToTheirTextOrNull) {
  struct TypeCase {
    Type::T code;
    std::u16string_view text;
  } const types[] = {{Type::None, u"<null>"}, {Type::Bool, u"b"}, {Type::Int, u"n"},
                     {Type::Dword, u"u"},     {Type::Str, u"s"},  {static_cast<Type::T>(9), u"<null>"}};
  // Type and ModeSync convert to a char16_t pointer. An out-of-range code such as 9 gives null, as
  // None does.
  for (auto const& c : types) EXPECT_EQ(Text(Type(c.code)), c.text) << "type " << c.code;

  struct ModeCase {
    ModeSync::T code;
    std::u16string_view text;
  } const modes[] = {{ModeSync::NotGiven, u"<null>"}, {ModeSync::Unnamed, u"<null>"}, {ModeSync::Local, u"local"},
                     {ModeSync::Remote, u"remote"},   {ModeSync::Max, u"max"},        {ModeSync::Min, u"min"}};
  // NotGiven and Unnamed have no text.
  for (auto const& c : modes) EXPECT_EQ(Text(ModeSync(c.code)), c.text) << "mode " << c.code;
}

}  // namespace
