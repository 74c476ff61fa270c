// The cell-dictionary list: records are read while "scd" sections follow
// one another, and take their counts from the version list's same id.
#include "facade/n_convertorAbbr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/t_path.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"
#include "testsupport/jx_test_support.h"

namespace {

t_path WriteIni(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  // The temporary stream flushes and closes at the end of this statement, before the path is used.
  // Binary mode keeps the "\n" line ends as written.
  std::ofstream(path, std::ios::binary) << text;
  return t_path(facadetest::U16(path).c_str());
}

TEST(ScdListTest, RecordsStopAtTheFirstMissingSection) {
  const std::string dir = jxtest::MakeTempDir("scd");
  // The list has no [scd2], so [scd3] (id 13) is never read and the count is 2.
  const t_path list = WriteIni(dir, "scdlist.ini",
                               "[scd0]\nid=10\nname=a\ntype=1\n[scd1]\nid=11\nname=b\ntype=2\n"
                               "[scd3]\nid=13\nname=d\ntype=3\n");
  // Id 11 stands only after a gap in the version list's numbering.
  const t_path versions = WriteIni(dir, "scdlist_version.ini",
                                   "[scd0]\nid=10\nscdcitem=100\nscdenumerate=5\n"
                                   "[scd2]\nid=11\nscdcitem=200\nscdenumerate=6\n");
  t_scdList records[4];
  // The preset value shows that id 11 takes no counts, because its version record comes after a
  // gap.
  records[1].itemCount = u"untouched";
  ASSERT_EQ(n_convertor::GetScdList(records, 4, list, versions), 2);
  EXPECT_EQ(facadetest::Utf8(records[0].name.sz()), "a");
  EXPECT_EQ(facadetest::Utf8(records[0].itemCount.sz()), "100");
  EXPECT_EQ(facadetest::Utf8(records[0].enumeration.sz()), "5");
  EXPECT_EQ(facadetest::Utf8(records[1].id.sz()), "11");
  EXPECT_EQ(facadetest::Utf8(records[1].itemCount.sz()), "untouched");

  EXPECT_EQ(n_convertor::GetScdList(records, 0, list, versions), 0);
  // A missing version list gives 0 records even though the list itself is readable.
  EXPECT_EQ(n_convertor::GetScdList(records, 4, list, t_path(u"/nonexistent/scd.ini")), 0);
}

class AbbrTest : public facadetest::EngineTest {};

TEST_F(AbbrTest, ACompositionWithoutAPhraseGivesNothing) {
  InEngine([&] {
    t_candEntry* out[10] = {};
    // Starting at -1 shows that the call did write the count. A composition with no phrase is a
    // success with zero candidates, not a failure.
    int count = -1;
    t_error err;
    EXPECT_TRUE(n_convertor::ConvertAbbr(err, u"qzxnophrase", 0, 10, out, count));
    EXPECT_EQ(count, 0);
  });
}

}  // namespace
