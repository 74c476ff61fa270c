// The entrance's cell-dictionary functions on a started engine: damaged or
// hostile dictionaries already in the user's list are left out of the
// extension dictionary, and conversion goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "facade/py_api.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/jx_zcel.h"

namespace py_scd_test {
namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class ScdEntranceTest : public facadetest::EngineTest {};

// Dictionaries whose headers announce more words than their files hold
// (one count at the 32-bit limit, two whose sum overflows it) are listed,
// and ruzu_ext.bin is missing: the first conversion rebuilds without them.
TEST_F(ScdEntranceTest, ListedDictionariesWithImpossibleCountsDoNotStopConversion) {
  InEngine([] {
    const std::u16string wide = t_userHooks::GetUserFolder();
    std::string user(wide.begin(), wide.end());
    if (user.back() != '/') user.push_back('/');
    std::filesystem::create_directories(user + "scd");
    WriteFile(user + "scd/L9.zcel", jxtest::ZcelWithCounts(u"L9", 0x7FFFFFFF, 0));
    WriteFile(user + "scd/L8.zcel", jxtest::ZcelWithCounts(u"L8", 0x7FFFFFFF, 0x7FFFFFFF));
    WriteFile(user + "scdlist.ini",
              std::string("[scdlist]\r\nversion=2\r\n\r\n[scd0]\r\nid=L9\r\n\r\n[scd1]\r\nid=L8\r\n"));
    std::remove((user + "ruzu_ext.bin").c_str());
    t_versionReg::Notify(t_versionReg::vrExtDict);

    EXPECT_FALSE(facadetest::Convert(u"nihao").empty());
    EXPECT_TRUE(Exists(user + "ruzu_ext.bin")) << "rebuilt without the two dictionaries";
    EXPECT_TRUE(py_build_scd(nullptr));
    EXPECT_FALSE(py_add_scd(facadetest::U16(user + "scd/L9.zcel").c_str(), nullptr));
    EXPECT_FALSE(facadetest::Convert(u"nihao").empty());
  });
}

// A word of a listed cell dictionary is offered for its pinyin once the
// extension dictionary is built from the list.
TEST_F(ScdEntranceTest, BuiltCellDictionaryWordIsOffered) {
  InEngine([] {
    const std::u16string wide = t_userHooks::GetUserFolder();
    std::string user(wide.begin(), wide.end());
    if (user.back() != '/') user.push_back('/');
    std::filesystem::create_directories(user + "scd");
    WriteFile(user + "scd/L77.zcel", jxtest::ZcelWithWords(u"L77", {{"kuo lan", u"\u9614\u6f9c", 100000}}));
    WriteFile(user + "scdlist.ini", std::string("[scdlist]\r\nversion=2\r\n\r\n[scd0]\r\nid=L77\r\n"));
    EXPECT_TRUE(py_build_scd(nullptr));
    const std::vector<std::string> page = facadetest::Convert(u"kuolan", 40);
    EXPECT_NE(std::find(page.begin(), page.end(), std::string("\u9614\u6f9c")), page.end());
  });
}

}  // namespace

}  // namespace py_scd_test
