#include "pinyin/t_pySpellings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict/t_sysCopusPy.h"
#include "keymap_fixture.h"
#include "pinyin/t_keyMap.h"
#include "pyTableImage.h"

namespace t_pySpellings_test {
using namespace keymaptest;

namespace {

// A pinyin table image over the committed syllable inventory (the file the
// table builder reads).
const std::string& CommittedTableImage() {
  static const std::string image = pytableimage::FromSyllableFile(std::string(JX_RULES_DIR) + "/../syllables.txt");
  return image;
}

}  // namespace

}  // namespace t_pySpellings_test

// The process's pinyin table, attached over the image above at every call:
// a test of the engine run earlier in the same process may have attached
// the built table in its place.
void AttachProcessTable() {
  const std::string& image = t_pySpellings_test::CommittedTableImage();
  t_error err;
  ASSERT_TRUE(t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin"));
}

namespace t_pySpellings_test {
namespace {

TEST(t_pySpellings, TakesTheSyllablesOfThePinyinTable) {
  AttachProcessTable();
  t_error err;
  t_pySpellings spellings;
  ASSERT_TRUE(spellings.LoadPyTable(err, t_sysCopusPy::Instance()));
  // The key-map tests' own list numbers syllables exactly as the table does.
  ASSERT_EQ(spellings.GetCount(), Syllables().GetCount());
  for (int id = 0; id < spellings.GetCount(); ++id)
    ASSERT_EQ(std::u16string(spellings.GetSpelling(id)), Syllables().GetSpelling(id)) << "id " << id;
  EXPECT_EQ(spellings.FindId(u"zhuang"), t_sysCopusPy::Instance().Id(u"zhuang"));
  EXPECT_EQ(spellings.FindId(u"A"), -1);  // letters are not syllables

  // A table that is not attached leaves what was held.
  t_sysCopusPy empty;
  EXPECT_FALSE(spellings.LoadPyTable(err, empty));
  EXPECT_EQ(spellings.GetCount(), 413);
}

TEST(t_pySpellings, KeyMapWithoutAListUsesThePinyinTable) {
  AttachProcessTable();
  const t_keyMapSettings settings = DefaultSettings();
  t_keyMap map;
  t_error err;
  map.SetSource([&](t_keyMapSettings& s) {
    s = settings;
    return true;
  });
  EXPECT_EQ(map.GetSpellings(), nullptr);
  ASSERT_TRUE(map.Create(err));
  ASSERT_TRUE(map.CheckVersion(err, false));
  ASSERT_NE(map.GetSpellings(), nullptr);

  const std::vector<int16_t> ids = ReadingIds(map, u"zhuang");
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids[0], t_sysCopusPy::Instance().Id(u"zhuang"));
}

}  // namespace

}  // namespace t_pySpellings_test
