/*
 * Checks how t_strDictMerger combines two dictionary files into a third: rows in both inputs, rows
 * in one input only, a time stamp beyond the present, a file merged with itself, an empty input
 * and a damaged one. Rows reads a written file back as (text, lastUse, useCount) triples, so a
 * whole result is compared at once.
 */
#include "auxdict/t_strDictMerger.h"

#include <gtest/gtest.h>

#include "auxdict/t_udInputFile.h"
#include "str_dict_fixture.h"

namespace t_strDictMerger_test {
using namespace strtest;

namespace {

using jxtest::U16;

// EXPECT_TRUE only records a failed load; the loop then reads whatever item count the file object
// reports.
std::vector<Row> Rows(const std::string& path) {
  t_udInputFile file;
  const std::u16string p = U16(path);
  EXPECT_TRUE(file.Load(t_path(p.c_str())));
  std::vector<Row> out;
  for (int i = 0; i < file.GetItemCount(); ++i) {
    const t_strItem item = file.GetRecord(i);
    out.push_back({Text(file.GetlstrStr(item.strOffset)), item.lastUse, item.useCount});
  }
  return out;
}

}  // namespace

TEST(t_strDictMergerTest, MergeRules) {
  const std::string dir = jxtest::MakeTempDir("merge");
  const std::string a = dir + "/a.bin", b = dir + "/b.bin", out = dir + "/out.bin", empty = dir + "/e.bin";
  // A lastUse 100000 seconds ahead of the clock, so the merge meets a time stamp from the future.
  const int64_t future = static_cast<int64_t>(std::time(nullptr)) + 100000;
  WriteFile(a, FileBytes({{u"both", 100, 5}, {u"newer", 300, 1}, {u"onlyA", 10, 2}}));
  WriteFile(b, FileBytes({{u"both", 200, 3}, {u"newer", 200, 9}, {u"onlyB", future, 4}}));
  WriteFile(empty, FileBytes({}));
  t_strDictMerger merger;
  ASSERT_TRUE(merger.Merge(t_path(U16(out).c_str()), t_path(U16(a).c_str()), t_path(U16(b).c_str())));
  // For a text in both inputs the later lastUse wins (200 over 100) while the useCount is a's (5
  // over 3, and 1 over 9); onlyB's future lastUse comes out as 0.
  EXPECT_EQ(Rows(out), (std::vector<Row>{{u"both", 200, 5}, {u"newer", 300, 1}, {u"onlyA", 10, 2}, {u"onlyB", 0, 4}}));

  ASSERT_TRUE(merger.Merge(t_path(U16(out).c_str()), t_path(U16(a).c_str()), t_path(U16(a).c_str())));
  EXPECT_EQ(Rows(out), Rows(a));
  ASSERT_TRUE(merger.Merge(t_path(U16(out).c_str()), t_path(U16(empty).c_str()), t_path(U16(b).c_str())));
  EXPECT_EQ(Rows(out).back(), (Row{u"onlyB", 0, 4}));

  auto damaged = FileBytes({{u"x", 1, 1}});
  // Byte 44 is the first byte of the first 24-byte item record after the 44-byte header; with it
  // broken, Merge must fail and leave no output file.
  damaged[44] = 0x40;
  WriteFile(b, damaged);
  std::remove(out.c_str());
  EXPECT_FALSE(merger.Merge(t_path(U16(out).c_str()), t_path(U16(a).c_str()), t_path(U16(b).c_str())));
  EXPECT_FALSE(Exists(out));
}

}  // namespace t_strDictMerger_test
