// A small stroke and component table built from hand-made sources, shared by
// the tests of the table's builder and reader. Attaches the pinyin table and
// a hanzi table holding the readings of the components.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dict/t_bhBshBinMaker.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dictTestData.h"
#include "testsupport/jx_test_support.h"

namespace bhbshtest {

inline const std::string c_bom = "\xEF\xBB\xBF";

// One group per stroke sequence except 十 and @ (hs); 丁 has no reading.
inline const std::string c_strokes = c_bom +
                                     "中,szhs,\"zhōng,zhòng\",4\n"
                                     "十,hs,\"shí\",2\n"
                                     "@,hs\n"
                                     "干,hhs,\"gān,gàn\",3\n"
                                     "土,hsh,\"tǔ\",3\n"
                                     "木,hspn,\"mù\",4\n"
                                     "林,hspnhspn,\"lín\",8\n"
                                     "口,szh,\"kǒu\",3\n"
                                     "女,znh,\"nǚ\",3\n"
                                     "好,znhzsh,\"hǎo,hào\",6\n"
                                     "子,zsh,\"zǐ\",3\n"
                                     "丁,hs\n";

// 丨 is an approximate component (one vertical stroke). 干 and 张 are
// dropped (丁 has no reading, 长 two with different letters), 口口 is too
// short; 行 is settled by the code-letter file.
inline const std::string c_splits = c_bom +
                                    "*丨 s\n"
                                    "好女子\n"
                                    "林木木\n"
                                    "婪林女\n"
                                    "森*木林\n"
                                    "中口*丨\n"
                                    "干丁十\n"
                                    "张弓长\n"
                                    "街行土\n"
                                    "口口\n";

inline const std::string c_codeLetters = c_bom + "行x\n";

// Readings of the hanzi table (sorted by code unit here).
inline std::vector<dicttest::t_hzRow> HzRows() {
  const std::vector<std::pair<const char16_t*, std::vector<const char*>>> rows = {
      {u"中", {"zhong"}},        {u"丨", {"gun"}},   {u"十", {"shi"}},
      {u"口", {"kou"}},          {u"土", {"tu"}},    {u"女", {"nv"}},
      {u"好", {"hao"}},          {u"婪", {"lan"}},   {u"子", {"zi"}},
      {u"干", {"gan"}},          {u"张", {"zhang"}}, {u"弓", {"gong"}},
      {u"木", {"mu"}},           {u"林", {"lin"}},   {u"森", {"sen"}},
      {u"行", {"xing", "hang"}}, {u"街", {"jie"}},   {u"长", {"zhang", "chang"}},
  };
  std::vector<dicttest::t_hzRow> out;
  for (const auto& [hz, syllables] : rows) {
    std::vector<int16_t> ids;
    for (const char* s : syllables) ids.push_back(static_cast<int16_t>(dicttest::SyllableId(s)));
    out.emplace_back(hz[0], ids);
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline void AttachTables() {
  static const std::string py = dicttest::PyImage();
  static const std::string hz = dicttest::HzImage(1, HzRows());
  t_error err;
  ASSERT_TRUE(t_sysCopusPy::Instance().AttachMemory(err, py.data(), py.size(), u"ruzu_py.bin"));
  ASSERT_TRUE(t_sysCopusHz::Instance().AttachMemory(err, hz.data(), hz.size(), u"ruzu_hz.bin"));
}

// The sources written into a fresh folder, and the paths of a build there.
struct t_sources {
  std::string dir;
  std::string strokes;
  std::string splits;
  std::string codes;
  std::string out;
  std::string log;

  explicit t_sources(const std::string& hint, const std::string& strokeText = c_strokes,
                     const std::string& splitText = c_splits, const std::string& codeText = c_codeLetters)
      : dir(jxtest::MakeTempDir(hint)),
        strokes(dir + "/strokes.txt"),
        splits(dir + "/splits.txt"),
        codes(dir + "/codes.txt"),
        out(dir + "/ruzu_annex.bin"),
        log(dir + "/build.log") {
    dicttest::WriteFile(strokes, strokeText);
    dicttest::WriteFile(splits, splitText);
    dicttest::WriteFile(codes, codeText);
  }

  bool Build() const {
    t_bhBshBinMaker maker;
    return maker.makeBin(dicttest::U16(strokes).c_str(), dicttest::U16(splits).c_str(), dicttest::U16(codes).c_str(),
                         dicttest::U16(out).c_str(), dicttest::U16(log).c_str());
  }
};

// The bytes of the table built from the sources above.
inline const std::string& BuiltImage() {
  static const std::string image = [] {
    t_sources sources("annex");
    return sources.Build() ? dicttest::ReadFile(sources.out) : std::string();
  }();
  return image;
}

}  // namespace bhbshtest
