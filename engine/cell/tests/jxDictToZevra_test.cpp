// The entry points of the preferences program and the converter, and the
// way their cell dictionaries reach a conversion through the entrance. The
// engine runs on the system data the build makes, each run in a child
// process since its dictionaries are process-wide.
#include "cell/jxDictToZevra.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/ZVos.h"
#include "facade/py_api.h"
#include "jx_test_support.h"
#include "pinyin/t_candEntry.h"
#include "zcelFixture.h"

namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class EntryPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char16_t* dir = ZVGetSystemDictPath();
    m_data = dir != nullptr ? ZVToUtf8(dir) : std::string();
    if (m_data.empty() || !Exists(m_data + "/ruzu_core.bin")) GTEST_SKIP() << "no built system data beside the test";
    m_sys = jxtest::MakeTempDir("sys");
    m_root = jxtest::MakeTempDir("root");
    m_src = jxtest::MakeTempDir("src");
    for (const char* name : {"ruzu_py.bin", "ruzu_hz.bin", "ruzu_core.bin", "sysmodel.bin", "ruzu_annex.bin"})
      if (Exists(m_data + "/" + name)) ::symlink((m_data + "/" + name).c_str(), (m_sys + "/" + name).c_str());
  }

  // Runs body in a child whose engine was started on the private folders.
  int InStartedEngine(const std::function<int()>& body) {
    return jxtest::RunInChild([&] {
      const std::u16string sys = zceltest::Wide(m_sys);
      const std::u16string root = zceltest::Wide(m_root + "/");
      return py_init(sys.c_str(), root.c_str(), 0) ? body() : 100;
    });
  }

  static std::vector<std::u16string> Convert(const std::u16string& input) {
    std::u16string text = input;
    std::vector<t_candEntry*> entries(60);
    const int n = py_convert_any(text.data(), entries.data(), static_cast<int>(entries.size()), nullptr, nullptr,
                                 false, false);
    std::vector<std::u16string> words;
    for (int i = 0; i < n; ++i) words.push_back(zceltest::Text(entries[static_cast<size_t>(i)]->m_lstrCand));
    return words;
  }

  static bool Offers(const std::u16string& input, const std::u16string& word) {
    for (const std::u16string& w : Convert(input))
      if (w == word) return true;
    return false;
  }

  std::string m_data, m_sys, m_root, m_src;
};

TEST_F(EntryPointTest, InstalledWordsAreConvertedUntilTheDictionaryIsDeleted) {
  EXPECT_EQ(InStartedEngine([&] {
              if (Offers(u"cecijia", u"测词甲")) return 1;
              zceltest::t_zcel z;
              z.id = u"L42";
              z.groups.push_back({zceltest::Pys("ce ci jia"), {{u"测词甲", 100}}});
              const std::string src = m_src + "/mine.zcel";
              zceltest::WriteFile(src, z.Bytes());
              if (!Init(m_root.c_str())) return 2;
              if (!InstallScd(src.c_str(), m_root.c_str())) return 3;
              const std::string table = m_sys + "/ruzu_py.bin";
              if (!BuildScd(m_root.c_str(), table.c_str())) return 4;
              if (!Offers(u"cecijia", u"测词甲")) return 5;
              if (!DeleteScd("L42", m_root.c_str())) return 6;
              if (Offers(u"cecijia", u"测词甲")) return 7;
              // A damaged file is refused and the rebuild still works.
              zceltest::t_bytes bad = z.Bytes();
              bad.resize(bad.size() - 1);
              zceltest::WriteFile(src, bad);
              if (InstallScd(src.c_str(), m_root.c_str())) return 8;
              return BuildScd(m_root.c_str(), table.c_str()) ? 0 : 9;
            }),
            0);
}

TEST_F(EntryPointTest, BuildWithoutPinyinTableFailsWithoutTouchingTheFile) {
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!Init(m_root.c_str()) || !Init(m_root.c_str())) return 1;
              const std::string missing = m_sys + "/none.bin";
              if (BuildScd(m_root.c_str(), missing.c_str())) return 2;
              return Exists(m_root + "/ruzu_ext.bin") ? 3 : 0;
            }),
            0);
}

}  // namespace
