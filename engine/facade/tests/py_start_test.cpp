// Engine start-up over the system data the build makes (share/jxinput beside
// the test program): each start runs in a child process, since the engine's
// dictionaries are process-wide and attach once.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "facade/py_api.h"
#include "facade/tests/facade_test_util.h"
#include "pinyin/t_smartFuzzyParams.h"
#include "testsupport/jx_test_support.h"

namespace py_start_test {
namespace {

using jxtest::U16;

using facadetest::Convert;
using facadetest::Pys;

std::string SystemData() {
  const char16_t* dir = ZVGetSystemDictPath();
  return dir != nullptr ? ZVToUtf8(dir) : std::string();
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Makes root obey file permissions as an ordinary user does, for the rest
// of this process: the capabilities that pass them over are dropped. The
// process stays uid 0, the owner of the test's folders, so that another
// user's folder is closed to it as it is to a user. Nothing to do for a
// process that is not root.
bool ObeyFilePermissions() {
  if (::geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, caps) != 0) return false;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN, CAP_FSETID}) {
    const uint32_t bit = 1u << (cap % 32);
    caps[cap / 32].effective &= ~bit;
    caps[cap / 32].permitted &= ~bit;
    caps[cap / 32].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, caps) == 0;
}

// Each test starts the engine from nothing, as a new process does: one
// that ran other tests before runs it again alone in a new process.
// A private system folder of links to the built data (copies for the files
// a test changes) and an empty user root.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_data = SystemData();
    if (m_data.empty() || !Exists(m_data + "/ruzu_core.bin")) GTEST_SKIP() << "no built system data beside the test";
    m_sys = jxtest::LinkFolder("sys", m_data,
                               {"ruzu_py.bin", "ruzu_hz.bin", "ruzu_core.bin", "sysmodel.bin", "ruzu_annex.bin",
                                "punctures.ini", "Fuzzy.dat", "MoHuYin.ini", "correction.ini", "ShuangPinSchemes"});
    m_root = jxtest::MakeTempDir("root") + "/";
    // Named shared blocks of one test stay apart from those of the others.
    m_run = jxtest::MakeTempDir("run");
  }

  // py_init in a child; returns its result, with what it wrote to stderr.
  bool StartInChild(std::string* errText = nullptr) {
    const std::string errFile = m_root + "stderr.txt";
    const int status = jxtest::RunInChild([&] {
      ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
      std::freopen(errFile.c_str(), "w", stderr);
      const std::u16string sys = U16(m_sys);
      const std::u16string root = U16(m_root);
      const bool ok = py_init(sys.c_str(), root.c_str(), 0);
      std::fflush(stderr);
      return ok && g_bInitSuccess ? 0 : 1;
    });
    if (errText != nullptr) {
      const std::vector<char> bytes = ReadAll(errFile);
      errText->assign(bytes.begin(), bytes.end());
    }
    return status == 0;
  }

  // A copy of the shipped core file with its version word replaced.
  void WriteCoreUp(int32_t version, int32_t format) {
    std::vector<char> bytes = ReadAll(m_data + "/ruzu_core.bin");
    ASSERT_GE(bytes.size(), 8u);
    std::memcpy(bytes.data(), &version, 4);
    std::memcpy(bytes.data() + 4, &format, 4);
    WriteAll(m_root + "ruzu_coreup.bin", bytes);
  }

  void ShippedVersion(int& version, int& format) {
    t_error err;
    ASSERT_TRUE(t_sysDict::GetFormatAndVersionByFile(err, U16(m_data + "/ruzu_core.bin").c_str(), version, format));
  }

  // Starts the engine in a child and runs body there; with
  // obeyPermissions, the child is subject to file permissions as a user's
  // process is, root's too (ObeyFilePermissions).
  int InStartedEngine(const std::function<int()>& body, bool obeyPermissions = false) {
    return jxtest::RunInChild([&] {
      if (obeyPermissions && !ObeyFilePermissions()) return 101;
      ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
      const std::u16string sys = U16(m_sys);
      const std::u16string root = U16(m_root);
      return py_init(sys.c_str(), root.c_str(), 0) ? body() : 100;
    });
  }

  std::string m_data;
  std::string m_sys;
  std::string m_root;
  std::string m_run;
};

std::vector<unsigned char> Word(const std::u16string& text) {
  std::vector<unsigned char> out{static_cast<unsigned char>(2 * text.size()), 0};
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  return out;
}

TEST_F(StartupTest, StartsOnTheBuiltDataAndReportsItsLoadTime) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  std::string errText;
  ASSERT_TRUE(StartInChild(&errText));
  EXPECT_NE(errText.find("load time = "), std::string::npos) << errText;
  EXPECT_NE(errText.find(" (ms)"), std::string::npos) << errText;
}

TEST_F(StartupTest, RequiredTablesStopTheStartOptionalOnesDoNot) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  struct Case {
    const char* missing;
    bool starts;
  };
  for (const Case& c : {Case{"ruzu_hz.bin", false}, Case{"ruzu_py.bin", false}, Case{"ruzu_annex.bin", true}}) {
    SCOPED_TRACE(c.missing);
    std::remove((m_sys + "/" + c.missing).c_str());
    EXPECT_EQ(StartInChild(), c.starts);
    if (Exists(m_data + "/" + c.missing)) {
      ::symlink((m_data + "/" + c.missing).c_str(), (m_sys + "/" + c.missing).c_str());
    }
  }
}

TEST_F(StartupTest, MissingCoreIsRebuiltFromTheModelIdenticallyToTheShippedOne) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  std::remove((m_sys + "/ruzu_core.bin").c_str());
  ASSERT_TRUE(StartInChild());
  ASSERT_TRUE(Exists(m_sys + "/ruzu_core.bin"));
  // The same bytes rank the same.
  EXPECT_TRUE(ReadAll(m_sys + "/ruzu_core.bin") == ReadAll(m_data + "/ruzu_core.bin"));
}

// A cross-process folder that cannot be used stops the start, and what is
// printed names the folder.
TEST_F(StartupTest, AnUnusableCrossProcessFolderIsNamedWhenTheStartFails) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string folder = m_run + "/com.zevra.inputmethod.jx";
  ASSERT_EQ(::symlink(jxtest::MakeTempDir("elsewhere").c_str(), folder.c_str()), 0);
  std::string errText;
  EXPECT_FALSE(StartInChild(&errText));
  EXPECT_NE(errText.find("初始化memSharable失败（跨进程文件夹：" + folder + "/）"), std::string::npos) << errText;
}

TEST_F(StartupTest, MissingCoreWithoutModelStopsTheStart) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  std::remove((m_sys + "/ruzu_core.bin").c_str());
  std::remove((m_sys + "/sysmodel.bin").c_str());
  EXPECT_FALSE(StartInChild());
}

TEST_F(StartupTest, UpgradedCoreIsKeptOnlyWhenNewerAndOfAKnownFormat) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  int version = 0;
  int format = 0;
  ShippedVersion(version, format);
  struct Case {
    const char* what;
    int32_t version;
    int32_t format;
    bool kept;
  };
  const Case cases[] = {
      {"same version and format", version, format, false},
      {"older version", version - 1, format, false},
      {"unknown format", version + 1, 20200101, false},
      {"newer version", version + 1, format, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCoreUp(c.version, c.format);
    EXPECT_TRUE(StartInChild());
    EXPECT_EQ(Exists(m_root + "ruzu_coreup.bin"), c.kept);
    std::remove((m_root + "ruzu_coreup.bin").c_str());
  }
}

TEST_F(StartupTest, DamagedUpgradedCoreIsDeletedAndTheShippedOneUsed) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  WriteAll(m_root + "ruzu_coreup.bin", std::vector<char>{'x', 'y'});
  EXPECT_TRUE(StartInChild());
  EXPECT_FALSE(Exists(m_root + "ruzu_coreup.bin"));
}

TEST_F(StartupTest, CommittedWordIsLearnedAtTheNextSubmitAndSurvivesARestart) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_EQ(InStartedEngine([] {
              const auto pys = Pys({u"ze", u"wei"});
              const auto word = Word(u"泽维");
              // A commit always follows a conversion, which brings the user
              // dictionary up to date first.
              if (!py_checkVersion()) return 3;
              bool exists = true;
              if (!py_is_usr_word(u"泽维", pys.data(), &exists) || exists) return 1;
              py_learn_word_delay_prepare(word.data(), pys.data());
              if (!py_learn_word_delay_submit()) return 2;
              py_save_usr_dict();
              return 0;
            }),
            0);
  ASSERT_TRUE(Exists(m_root + "ruzu_usr_v1.bin"));
  EXPECT_EQ(InStartedEngine([] {
              const auto pys = Pys({u"ze", u"wei"});
              bool exists = false;
              if (!py_checkVersion()) return 3;
              return py_is_usr_word(u"泽维", pys.data(), &exists) && exists ? 0 : 1;
            }),
            0);
}

// A user's start of the engine with file permissions applying to it: learns
// `word` under `syllables`, saves three times, and writes to `toldFile` each
// report the user was told, one a line.
int StartLearnAndSave(const std::u16string& word, std::initializer_list<const char16_t*> syllables,
                      const std::string& toldFile) {
  static std::vector<std::u16string> told;
  py_set_user_dict_recovery_listener([](const char16_t* report) { told.emplace_back(report); });
  if (!py_checkVersion()) return 3;
  const auto pys = Pys(syllables);
  const auto text = Word(word);
  for (int round = 0; round < 3; ++round) {
    py_learn_word_delay_prepare(text.data(), pys.data());
    py_learn_word_delay_submit();
    py_save_usr_dict();
    py_checkVersion();
  }
  std::ofstream out(toldFile, std::ios::trunc);
  for (const std::u16string& report : told) out << jxtest::Utf8(report) << "\n";
  return out.good() ? 0 : 4;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A data folder the user cannot write (another user's, 0755, holding the
// user's own dictionary): every save fails, whether "usrapp" is there or
// cannot be made, and at each start the user is told once which folder it
// is and what to do; the dictionary on disk stays as it was. A
// per-application folder that cannot be made does not stop the main
// dictionary's save, and is told once. A folder the user owns and made
// read-only is made private and writable again at the start, and the save
// lands.
TEST_F(StartupTest, ADataFolderTheUserCannotWriteIsToldOnceAndLosesNothing) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string told = jxtest::MakeTempDir("told") + "/told.txt";
  const std::string data = m_root + "ruzu_usr_v1.bin";
  const auto asAUser = [&](const std::u16string& word, std::initializer_list<const char16_t*> syllables) {
    return InStartedEngine([&] { return StartLearnAndSave(word, syllables, told); }, true);
  };
  const auto knows = [&](const std::u16string& word, std::initializer_list<const char16_t*> syllables) {
    return InStartedEngine([&] {
      const auto pys = Pys(syllables);
      bool exists = false;
      if (!py_checkVersion()) return 3;
      return py_is_usr_word(word.c_str(), pys.data(), &exists) && exists ? 0 : 1;
    });
  };
  ASSERT_EQ(asAUser(u"泽维", {u"ze", u"wei"}), 0);
  EXPECT_TRUE(Lines(told).empty());
  const std::vector<char> before = ReadAll(data);
  ASSERT_FALSE(before.empty());

  if (::geteuid() != 0) {
    std::printf("[ note     ] another user's folder needs root to arrange; that part is skipped\n");
  } else {
    std::filesystem::remove_all(m_root + "usrapp");
    ASSERT_EQ(::chown(m_root.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    for (const bool usrapp : {false, true}) {
      SCOPED_TRACE(usrapp ? "usrapp is there, the other user's" : "usrapp cannot be made");
      if (usrapp) {
        ASSERT_EQ(::mkdir((m_root + "usrapp").c_str(), 0755), 0);
        ASSERT_EQ(::chown((m_root + "usrapp").c_str(), 65534, 65534), 0);
      }
      for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(asAUser(u"维泽", {u"wei", u"ze"}), 0);
        const std::vector<std::string> reports = Lines(told);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].find("用户目录" + m_root), 0u) << reports[0];
        EXPECT_NE(reports[0].find("当前用户无法写入，学到的词无法保存；请让当前用户拥有这个目录并可以写入它，"
                                  "或用XDG_DATA_HOME改用可写的数据目录"),
                  std::string::npos)
            << reports[0];
        EXPECT_EQ(ReadAll(data), before);
        EXPECT_FALSE(Exists(data + ".zvbak"));
        EXPECT_FALSE(Exists(m_root + "Backup"));
        EXPECT_EQ(Exists(m_root + "usrapp"), usrapp);
      }
    }
    ASSERT_EQ(::rmdir((m_root + "usrapp").c_str()), 0);
    ASSERT_EQ(::chown(m_root.c_str(), 0, 0), 0);
    EXPECT_EQ(knows(u"泽维", {u"ze", u"wei"}), 0);
  }

  // The user's own folder, made read-only.
  ASSERT_EQ(::chmod(m_root.c_str(), 0555), 0);
  ASSERT_EQ(asAUser(u"维泽", {u"wei", u"ze"}), 0);
  EXPECT_TRUE(Lines(told).empty());
  struct stat st {};
  ASSERT_EQ(::stat(m_root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(knows(u"维泽", {u"wei", u"ze"}), 0);

  // A file where the per-application folder belongs, in a folder the user
  // can write.
  std::filesystem::remove_all(m_root + "usrapp");
  {
    std::ofstream blocker(m_root + "usrapp");
    blocker << "not a folder";
  }
  ASSERT_EQ(asAUser(u"早安", {u"zao", u"an"}), 0);
  const std::vector<std::string> reports = Lines(told);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].find("按应用保存的用户词库目录" + m_root + "usrapp无法创建或无法写入"), 0u) << reports[0];
  EXPECT_EQ(knows(u"早安", {u"zao", u"an"}), 0);
  EXPECT_EQ(knows(u"泽维", {u"ze", u"wei"}), 0);
}

TEST_F(StartupTest, CancelledCommitIsNotLearned) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  ASSERT_EQ(InStartedEngine([] {
              const auto pys = Pys({u"ze", u"wei"});
              const auto word = Word(u"泽维");
              if (!py_checkVersion()) return 3;
              py_learn_word_delay_prepare(word.data(), pys.data());
              py_learn_word_inputdelete();
              py_learn_word_delay_submit();
              bool exists = true;
              return py_is_usr_word(u"泽维", pys.data(), &exists) && !exists ? 0 : 1;
            }),
            0);
}

TEST_F(StartupTest, SystemWordsAreToldByPinyinAndText) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              const auto nihao = Pys({u"ni", u"hao"});
              const unsigned char empty[] = {0, 0};
              if (!py_is_sysword(nihao.data(), u"你好")) return 1;
              if (py_is_sysword(empty, u"你好")) return 2;
              if (py_is_sysword(nihao.data(), u"泽维")) return 3;
              return 0;
            }),
            0);
}

TEST_F(StartupTest, EntranceConvertsPinyinAndRoutesOtherInputs) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              if (Convert(u"nihao").empty() || Convert(u"nihao")[0] != "你好") return 1;
              // 99 units convert, 100 are refused.
              std::u16string longInput;
              while (longInput.size() < 99) longInput += u"wo";
              longInput.resize(99);
              if (Convert(longInput).empty()) return 2;
              if (!Convert(longInput + u"o").empty()) return 3;
              // An address goes to the string dictionaries (none here),
              // a leading u, v or > keeps it for pinyin: only the pinyin
              // road splits at a Tab, which shows the road taken.
              struct Route {
                const char16_t* text;
                bool pinyin;
              };
              for (const Route& r : {Route{u"ni.hao\tx", false}, Route{u"ni@hao\tx", false}, Route{u"vni.hao\tx", true},
                                     Route{u"uni@hao\tx", true}, Route{u">ni.hao\tx", true}}) {
                std::u16string text = r.text;
                std::vector<t_candEntry*> entries(10);
                const int n = py_convert_any(text.data(), entries.data(), 10, nullptr, nullptr, false, false);
                if (!r.pinyin && n != 0) return 4;
                if ((std::u16string(text.c_str()).size() < text.size()) != r.pinyin) return 5;
              }
              // English input mode converts nothing for now either way.
              std::u16string text = u"nihao";
              std::vector<t_candEntry*> entries(10);
              if (py_convert_any(text.data(), entries.data(), 10, nullptr, nullptr, true, false) != 0) return 6;
              return 0;
            }),
            0);
}

TEST_F(StartupTest, TabSplitsTheSecondInputOffTheCallersBuffer) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              std::u16string text = u"nih\tabc";
              std::vector<t_candEntry*> entries(10);
              py_convert_any(text.data(), entries.data(), 10, nullptr, nullptr, false, false);
              if (std::u16string(text.c_str()) != u"nih") return 1;
              // A Tab in the first unit does not split.
              std::u16string leading = u"\tnihao";
              py_convert_any(leading.data(), entries.data(), 10, nullptr, nullptr, false, false);
              return std::u16string(leading.c_str()) == u"\tnihao" ? 0 : 2;
            }),
            0);
}

TEST_F(StartupTest, CapitalsOnlyGiveTheInputItselfFromTwoLettersOn) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              const std::vector<std::string> two = Convert(u"NBA");
              if (two != std::vector<std::string>{"NBA"}) return 1;
              return Convert(u"N").empty() ? 0 : 2;
            }),
            0);
}

TEST_F(StartupTest, WithoutTheHanziTableTheEngineConvertsNothing) {
  // The engine's start is what this checks: it needs a process that never started it.
  JX_RUN_IN_A_NEW_PROCESS();
  std::remove((m_sys + "/ruzu_hz.bin").c_str());
  EXPECT_EQ(InStartedEngine([] { return 0; }), 100);
  EXPECT_EQ(jxtest::RunInChild([&] {
              ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
              const std::u16string sys = U16(m_sys);
              const std::u16string root = U16(m_root);
              if (py_init(sys.c_str(), root.c_str(), 0)) return 1;
              return Convert(u"nihao").empty() && Convert(u"wo").empty() ? 0 : 2;
            }),
            0);
}

// Committing a candidate the way the input method does (record it, prepare
// the learning, submit it before the next conversion, save) puts it first
// for its full pinyin in a later process.
TEST_F(StartupTest, CommittedCandidateIsFirstForItsPinyinInTheNextProcess) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string chosen = m_root + "chosen.txt";
  ASSERT_EQ(InStartedEngine([&] {
              std::u16string input = u"shiyan";
              std::vector<t_candEntry*> entries(10);
              const int n = py_convert_any(input.data(), entries.data(), 10, nullptr, nullptr, false, false);
              // A whole-input word that is not first yet.
              const t_candEntry* pick = nullptr;
              for (int i = 1; i < n && pick == nullptr; ++i) {
                if (entries[i]->m_cComp == 6 && entries[i]->m_lstrPys != nullptr &&
                    n_lstring::GetTcharLen(entries[i]->m_lstrCand) == 2)
                  pick = entries[i];
              }
              if (pick == nullptr) return 1;
              std::ofstream(chosen) << facadetest::LstrUtf8(pick->m_lstrCand);
              py_record_last_cand(const_cast<t_candEntry*>(pick));
              py_learn_word_delay_prepare(pick->m_lstrCand, pick->m_lstrPys);
              // The next key: the learning is submitted, then the input converts.
              if (!py_learn_word_delay_submit()) return 2;
              py_clear_last_cand();
              std::u16string next = u"wo";
              py_convert_any(next.data(), entries.data(), 10, nullptr, nullptr, false, false);
              py_save_usr_dict();
              return 0;
            }),
            0);
  const std::vector<char> word = ReadAll(chosen);
  const std::string expected(word.begin(), word.end());
  ASSERT_FALSE(expected.empty());
  const std::string first = m_root + "first.txt";
  ASSERT_EQ(InStartedEngine([&] {
              const std::vector<std::string> words = Convert(u"shiyan");
              std::ofstream(first) << (words.empty() ? std::string() : words[0]);
              return 0;
            }),
            0);
  const std::vector<char> got = ReadAll(first);
  EXPECT_EQ(std::string(got.begin(), got.end()), expected);
}

// A setter in one engine process reaches another, started before it, at
// that one's next conversion.
TEST_F(StartupTest, AnnouncedSettingReachesARunningEngineAtItsNextConversion) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string ready = m_root + "reader.ready";
  const std::string written = m_root + "writer.done";
  auto waitFor = [](const std::string& path) {
    for (int i = 0; i < 4000; ++i) {
      if (Exists(path)) return true;
      ::usleep(5000);
    }
    return false;
  };
  const int reader = jxtest::SpawnChild([&] {
    ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
    const std::u16string sys = U16(m_sys);
    const std::u16string root = U16(m_root);
    if (!py_init(sys.c_str(), root.c_str(), 0) || py_pageSize() != 5) return 2;
    std::ofstream(ready).put('1');
    if (!waitFor(written)) return 3;
    if (py_pageSize() != 5) return 4;  // nothing changes between conversions
    Convert(u"nihao");
    return py_pageSize() == 9 ? 0 : 1;
  });
  ASSERT_TRUE(waitFor(ready));
  EXPECT_EQ(InStartedEngine([&] {
              py_set_pageSize(9);
              std::ofstream(written).put('1');
              return 0;
            }),
            0);
  EXPECT_EQ(jxtest::WaitChild(reader), 0);
}

// Each fuzzy box turns on its own pair and no other, at once; all off is
// none, also after a restart and with the pairs an earlier Fuzzy.dat
// still holds.
TEST_F(StartupTest, EachFuzzyPairIsOnExactlyWhileItsBitIs) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  const auto first = [](const char16_t* typed) {
    const std::vector<std::string> words = Convert(typed, 1);
    return words.empty() ? std::string() : words[0];
  };
  EXPECT_EQ(InStartedEngine([&] {
              const struct {
                int mask;
                bool zh, sh;  // zongguo gives 中国, sanghai gives 上海
              } cases[] = {{0x1, true, false}, {0x4, false, true}, {0x5, true, true}, {0, false, false}};
              int wrong = 0;
              for (size_t i = 0; i < std::size(cases); ++i) {
                py_set_fuzzy(cases[i].mask);
                if ((first(u"zongguo") == "中国") != cases[i].zh || (first(u"sanghai") == "上海") != cases[i].sh ||
                    py_get_fuzzy() != cases[i].mask)
                  wrong |= 1 << i;
              }
              return wrong;
            }),
            0);
  EXPECT_EQ(InStartedEngine([&] { return first(u"zongguo") != "中国" && py_get_fuzzy() == 0 ? 0 : 1; }), 0);
  WriteAll(m_root + "Fuzzy.dat", {'[', 'F', 'u', 'z', 'z', 'y', ']', '\n', 'z', '=', 'z', 'h', '\n'});
  EXPECT_EQ(InStartedEngine([&] { return first(u"zongguo") != "中国" ? 0 : 1; }), 0);
}

TEST_F(StartupTest, EntranceCorrectsATransposedInput) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              const std::vector<std::string> cands = Convert(u"nihoa");
              return std::find(cands.begin(), cands.end(), "你好") != cands.end() ? 0 : 1;
            }),
            0);
}

// Names that the system dictionary does not spell as words come from its
// surnames and given-name characters; the dictionary's own names stay.
// Surnames read otherwise than their characters' usual reading (单 shan, 查
// zha, 尉迟 yu chi) are names under that reading too.
TEST_F(StartupTest, PersonNamesOfTheShippedDataAreOffered) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              const struct {
                const char16_t* typed;
                const char* name;
              } cases[] = {{u"lixiaoming", "李小明"},      {u"wangfang", "王芳"},       {u"ouyangxiu", "欧阳修"},
                           {u"zhangwei", "张伟"},          {u"shanxiaoming", "单小明"}, {u"zhaxiaoming", "查小明"},
                           {u"yuchixiaoming", "尉迟小明"}, {u"ouxiaoming", "区小明"},   {u"gexiaoming", "葛小明"}};
              int missing = 0;
              for (size_t i = 0; i < std::size(cases); ++i) {
                const std::vector<std::string> cands = Convert(cases[i].typed, 5);
                if (std::find(cands.begin(), cands.end(), cases[i].name) == cands.end()) missing |= 1 << i;
              }
              return missing;
            }),
            0);
}

// A surname's own reading makes names without lifting the character typed
// alone: 葛 (a common surname ge) comes before 盖 (ge only as a surname),
// and 单, 查 and 区 stay off the first page of shan, zha and ou.
TEST_F(StartupTest, SurnameReadingsServeNamesOnly) {
  EXPECT_EQ(InStartedEngine([] {
              int wrong = 0;
              const std::vector<std::string> names = Convert(u"gexiaoming", 9);
              const auto ge = std::find(names.begin(), names.end(), "葛小明");
              if (ge == names.end() || std::find(names.begin(), ge, "盖小明") != ge) wrong |= 1;
              const struct {
                const char16_t* typed;
                const char* surname;
              } alone[] = {{u"shan", "单"}, {u"zha", "查"}, {u"ou", "区"}};
              for (size_t i = 0; i < std::size(alone); ++i) {
                const std::vector<std::string> page = Convert(alone[i].typed, 5);
                if (std::find(page.begin(), page.end(), alone[i].surname) != page.end()) wrong |= 2 << i;
              }
              return wrong;
            }),
            0);
}

// A user of simplified Chinese sees no traditional form on the first page
// of a syllable: the standard characters come first, the traditional forms
// of the same reading after every other character (the forms listed are
// those the system data stores under each reading).
TEST_F(StartupTest, FirstPageOfASyllableHoldsNoTraditionalForm) {
  EXPECT_EQ(InStartedEngine([] {
              const struct {
                const char16_t* typed;
                const char* traditional;  // the forms stored under that reading
              } cases[] = {
                  {u"lai", "來賴瀨萊棶癩崍徠淶癘睞籟誺錸㠣倈婡攋襰賚顂麳"},
                  {u"cong", "從蔥聰囪叢驄樅瑽蓯錝鏦䢨誴"},
                  {u"hou", "後詬鍭䡩䳧餱鮜鱟"},
                  {u"dang", "當黨檔擋噹欓蕩璫簹讜盪鐺璗碭襠壋灙"},
                  {u"xue", "學謔斅澩鱈鷽䫻嶨鞾"},
                  {u"guo", "過國鍋堝濄幗摑渦槨咼嘓膕蟈錁楇漍簂鈛餜"},
                  {u"kai", "開豈鎧凱愾鍇闓愷剴䤤塏鐦"},
              };
              int wrong = 0;
              for (size_t i = 0; i < std::size(cases); ++i) {
                const std::string forms = cases[i].traditional;
                for (const std::string& cand : Convert(cases[i].typed, 9)) {
                  // Any UTF-8 character of the candidate among the forms.
                  for (size_t at = 0; at < cand.size();) {
                    size_t len = 1;
                    while (at + len < cand.size() && (static_cast<unsigned char>(cand[at + len]) & 0xC0) == 0x80) ++len;
                    if (forms.find(cand.substr(at, len)) != std::string::npos) wrong |= 1 << i;
                    at += len;
                  }
                }
              }
              // gei stores only 给 and 給, and whole-input characters come
              // before the shorter readings' (个 各 ...): 給 stays second, after 给.
              const std::vector<std::string> gei = Convert(u"gei", 9);
              if (gei.empty() || gei[0] != "给") wrong |= 1 << 8;
              return wrong;
            }),
            0);
}

TEST_F(StartupTest, SmartFuzzyThresholdsAreReadFromTheUserRoot) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  struct Case {
    const char* file;  // null: no file
    int maxUsr, maxSys, minFreq;
    float ratio;
  };
  for (const Case& c : {Case{nullptr, 0, 0, 100, 1.0f}, Case{"20090410\n3\n1,2,150,2.5\n", 1, 2, 150, 2.5f},
                        Case{"20090410\n3\n1,2\n", 0, 0, 100, 1.0f}}) {
    SCOPED_TRACE(c.file != nullptr ? c.file : "none");
    const std::string path = m_root + "SmartFParams.txt";
    std::remove(path.c_str());
    if (c.file != nullptr) WriteAll(path, std::vector<char>(c.file, c.file + std::strlen(c.file)));
    EXPECT_EQ(InStartedEngine([&c] {
                const t_smartFuzzyParams::t_params& p = smartFuzzyParamsSingleton()->GetParams();
                return p.m_maxUsrHit == c.maxUsr && p.m_maxSysHit == c.maxSys && p.m_minFirstSysFreq == c.minFreq &&
                               p.m_ratio == c.ratio
                           ? 0
                           : 1;
              }),
              0);
  }
}

// Switching the engine user saves what the old user taught before the new
// user's data is bound, so nothing learned is lost or lands in the other
// user's files.
TEST_F(StartupTest, SwitchingUsersKeepsEachUsersUnsavedWords) {
  // It starts the engine on its own folders, which the engine keeps for the life of its process.
  JX_RUN_IN_A_NEW_PROCESS();
  EXPECT_EQ(InStartedEngine([] {
              const auto pys = Pys({u"ze", u"wei"});
              const auto word = Word(u"泽维");
              if (!py_checkVersion()) return 3;
              py_learn_word_delay_prepare(word.data(), pys.data());
              if (!py_learn_word_delay_submit()) return 2;
              bool exists = false;
              py_switch_current_user(5);
              if (py_get_current_user() != 5) return 7;
              if (!py_checkVersion()) return 4;
              if (!py_is_usr_word(u"泽维", pys.data(), &exists) || exists) return 5;
              py_switch_current_user(0);
              if (!py_checkVersion()) return 6;
              return py_is_usr_word(u"泽维", pys.data(), &exists) && exists ? 0 : 1;
            }),
            0);
}

TEST(StartupOrderTest, ConvertingBeforeTheStartGivesNothing) {
  EXPECT_EQ(jxtest::RunInChild([] { return Convert(u"nihao").empty() ? 0 : 1; }), 0);
}

TEST(StartupOrderTest, SavingBeforeTheStartDoesNothing) {
  EXPECT_EQ(jxtest::RunInChild([] {
              py_save_usr_dict();
              return g_bInitSuccess ? 1 : 0;
            }),
            0);
}

}  // namespace

}  // namespace py_start_test
