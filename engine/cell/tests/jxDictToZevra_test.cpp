// The entry points of the preferences program and the converter, and the
// way their cell dictionaries reach a conversion through the entrance. The
// engine runs on the system data the build makes, each run in a child
// process since its dictionaries are process-wide.
#include "cell/jxDictToZevra.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "auxdict/t_engDict.h"
#include "auxdict/t_strFileHeader.h"
#include "auxdict/t_strMemData.h"
#include "base/ZVos.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "facade/py_api.h"
#include "testsupport/jxBlockFixture.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"

namespace jxDictToZevra_test {
namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

zceltest::t_bytes Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

using jxblocktest::EnglishBlock;

// Cuts the last bytes off a block, which takes its index out of it.
zceltest::t_bytes Truncated(zceltest::t_bytes b) {
  b.resize(b.size() - 3);
  return b;
}

// The entry points start the engine as a new program does, so each test
// runs alone in a new process when other tests ran before it here.
class EntryPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char16_t* dir = ZVGetSystemDictPath();
    m_data = dir != nullptr ? ZVToUtf8(dir) : std::string();
    if (m_data.empty() || !Exists(m_data + "/ruzu_core.bin")) GTEST_SKIP() << "no built system data beside the test";
    m_sys = jxtest::LinkFolder("sys", m_data,
                               {"ruzu_py.bin", "ruzu_hz.bin", "ruzu_core.bin", "sysmodel.bin", "ruzu_annex.bin"});
    m_root = jxtest::MakeTempDir("root");
    m_src = jxtest::MakeTempDir("src");
  }

  // Runs body in a child whose engine was started on the private folders.
  int InStartedEngine(const std::function<int()>& body) {
    return jxtest::RunInChild([&] {
      const std::u16string sys = jxtest::U16(m_sys);
      const std::u16string root = jxtest::U16(m_root + "/");
      return py_init(sys.c_str(), root.c_str(), 0) ? body() : 100;
    });
  }

  static std::vector<std::u16string> Convert(const std::u16string& input) {
    std::u16string text = input;
    std::vector<t_candEntry*> entries(60);
    const int n =
        py_convert_any(text.data(), entries.data(), static_cast<int>(entries.size()), nullptr, nullptr, false, false);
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
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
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

// Character codes of the predecessor's table: 一 (yi) 2, 丁 (ding) 4, 七 (qi) 9.
TEST_F(EntryPointTest, ChineseUserWordsImportIntoTheUserDictionary) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string table = m_sys + "/ruzu_py.bin";
  const std::string target = m_root + "/ruzu_usr_v1.bin";
  const std::string first = m_src + "/first.dat";
  const std::string second = m_src + "/second.dat";
  // 七丁; then 一丁, a 17-character word and a code the table does not hold.
  zceltest::WriteFile(first, jxblocktest::Block({{9, 4}}));
  zceltest::WriteFile(second, jxblocktest::Block({{2, 4}, std::vector<uint16_t>(17, 9), {9, 600}}));
  ASSERT_EQ(jxtest::RunInChild([&] {
              if (!Init(m_root.c_str())) return 1;
              return ConvertJXUsrToV1(first.c_str(), table.c_str(), target.c_str()) ? 0 : 2;
            }),
            0);
  ASSERT_TRUE(Exists(target));
  // A second import adds to the words already there; bad sources change
  // nothing.
  ASSERT_EQ(jxtest::RunInChild([&] {
              if (!Init(m_root.c_str())) return 1;
              if (!ConvertJXUsrToV1(second.c_str(), table.c_str(), target.c_str())) return 2;
              const zceltest::t_bytes saved = Bytes(target);
              const std::string bad = m_src + "/bad.dat";
              zceltest::WriteFile(bad, Truncated(jxblocktest::Block({{9, 2}})));
              if (ConvertJXUsrToV1(bad.c_str(), table.c_str(), target.c_str())) return 3;
              zceltest::WriteFile(bad, zceltest::t_bytes(424, 0));
              if (ConvertJXUsrToV1(bad.c_str(), table.c_str(), target.c_str())) return 4;
              const std::string missing = m_src + "/none.dat";
              if (ConvertJXUsrToV1(missing.c_str(), table.c_str(), target.c_str())) return 5;
              return Bytes(target) == saved ? 0 : 6;
            }),
            0);
  EXPECT_EQ(InStartedEngine([&] {
              if (!Offers(u"qiding", u"七丁")) return 1;
              if (!Offers(u"yiding", u"一丁")) return 2;
              return Offers(u"qiqiqiqiqiqiqiqiqiqiqiqiqiqiqiqiqi", std::u16string(17, u'七')) ? 3 : 0;
            }),
            0);
}

TEST_F(EntryPointTest, BuildWithoutPinyinTableFailsWithoutTouchingTheFile) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!Init(m_root.c_str()) || !Init(m_root.c_str())) return 1;
              const std::string missing = m_sys + "/none.bin";
              if (BuildScd(m_root.c_str(), missing.c_str())) return 2;
              return Exists(m_root + "/ruzu_ext.bin") ? 3 : 0;
            }),
            0);
}

// Whether the English completion dictionary holds the word among the
// user's words. (Completion offers a user word only once it has been used
// twice, so a word learnt once is looked up in the user data itself.)
bool Learnt(const std::u16string& word) {
  t_strMemManager& manager = t_engDict::Instance()->GetManager();
  t_error err;
  if (!manager.PrepareData(err, false)) return false;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  const zceltest::t_bytes key = zceltest::Lstr(word);
  int index = 0;
  t_strMemData* data = manager.GetMemUserData(lock);
  const bool found = data != nullptr && data->FindStrPos(key.data(), index);
  manager.CloseData(lock);
  return found;
}

TEST(EnglishImportTest, EnglishUserWordsImportIntoTheEnglishDictionary) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string root = jxtest::MakeTempDir("root");
  const std::string sys = jxtest::MakeTempDir("engsys");
  const std::string src = jxtest::MakeTempDir("src");
  const std::string user = root + "/imported";
  // An empty system dictionary.
  t_strFileHeader h;
  h.SetEmpty(i_strDictConsts::c_versionWord);
  h.fileSize = static_cast<uint32_t>(h.CalcSizeOfFile());
  const auto* p = reinterpret_cast<const unsigned char*>(&h);
  zceltest::WriteFile(sys + "/ruzu_eng.bin", zceltest::t_bytes(p, p + sizeof h));
  const std::string first = src + "/first.dat";
  const std::string second = src + "/second.dat";
  zceltest::WriteFile(first, EnglishBlock({"Hello", "iPad", std::string(17, 'q'), std::string(16, 'z')}));
  zceltest::WriteFile(second, EnglishBlock({"World"}));
  const std::string saved = user + "/ruzu_eng.bin";
  ASSERT_EQ(jxtest::RunInChild([&] {
              if (!Init(root.c_str())) return 1;
              if (!ConvertJXEngToZevra(first.c_str(), user.c_str(), sys.c_str())) return 2;
              if (!Exists(saved)) return 3;
              const zceltest::t_bytes before = Bytes(saved);
              const std::string bad = src + "/bad.dat";
              zceltest::WriteFile(bad, Truncated(EnglishBlock({"Bad"})));
              if (ConvertJXEngToZevra(bad.c_str(), user.c_str(), sys.c_str())) return 4;
              return Bytes(saved) == before ? 0 : 5;
            }),
            0);
  // Another process adds to the saved words.
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!Init(root.c_str())) return 1;
              if (!ConvertJXEngToZevra(second.c_str(), user.c_str(), sys.c_str())) return 2;
              for (const char16_t* w : {u"Hello", u"iPad", u"World", u"zzzzzzzzzzzzzzzz"})
                if (!Learnt(w)) return 3;
              return Learnt(u"qqqqqqqqqqqqqqqqq") ? 4 : 0;
            }),
            0);
  // The account's own English dictionary was not written.
  EXPECT_FALSE(Exists(root + "/ruzu_eng.bin"));
}

}  // namespace

}  // namespace jxDictToZevra_test
