// The settings entrance over a real settings image and env.ini in a private
// user root. Each case runs in child processes, since the settings set, the
// user manager and the shared image are process-wide.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/ZVRegularFile.h"
#include "base/ZVos.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "facade/n_convertorSupport.h"
#include "facade/n_settingsReload.h"
#include "facade/py_api.h"
#include "facade/t_Hybrid.h"
#include "facade/t_engineLock.h"
#include "testsupport/jx_test_support.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"
#include "users/t_runtime.h"

namespace {

using jxtest::U16;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// env.ini is UTF-16LE: the line as it is stored there.
std::string Utf16Bytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (::access(path.c_str(), F_OK) == 0) return true;
    ::usleep(5000);
  }
  return false;
}

// Opens of env.ini, and opens of any file made while the engine lock was
// held, seen through the file reader's hook.
std::atomic<int> g_envOpens{0};
std::atomic<int> g_opensUnderLock{0};

void CountOpen(const std::string& path) {
  if (path.size() >= 8 && path.compare(path.size() - 8, 8, "/env.ini") == 0) ++g_envOpens;
  if (t_engineLock::HeldHere()) ++g_opensUnderLock;
}

// Writes env.ini as plain text (read with the GBK code page).
void WriteEnvIni(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sys = jxtest::MakeTempDir("sys");
    m_root = jxtest::MakeTempDir("root") + "/";
    m_run = jxtest::MakeTempDir("run");
  }

  // What py_init starts apart from the dictionaries.
  bool StartSettings() {
    // Named shared blocks of one test stay apart from those of the others.
    ::setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
    t_error err;
    const std::u16string sys = U16(m_sys);
    const std::u16string root = U16(m_root);
    return GetRuntime()->Init(err) && t_memSharable_t<t_lockerMemSharable>::Init(err) && t_versionReg::Create(err) &&
           UserManagerSingleton()->Init(err, sys.c_str(), root.c_str()) &&
           n_convertor::InitVersionUsrManager(err, root.c_str()) && GetEnv(err, g_env, 0);
  }

  std::string EnvIni() const { return ReadText(m_root + "env.ini"); }

  std::string m_sys;
  std::string m_root;
  std::string m_run;
};

TEST_F(SettingsTest, AnnouncedSetterReachesAProcessStartedBefore) {
  const std::string ready = m_root + "reader.ready";
  const std::string written = m_root + "writer.done";
  const int reader = jxtest::SpawnChild([&] {
    if (!StartSettings() || g_env.GetValueInt(INT_PageSize) != 5) return 2;
    std::ofstream(ready).put('1');
    if (!WaitForFile(written)) return 3;
    // What every conversion does first.
    t_error err;
    if (!UserEnvSingleton()->MergeGet(err, 0, g_env, true)) return 4;
    return g_env.GetValueInt(INT_PageSize) == 9 ? 0 : 1;
  });
  ASSERT_TRUE(WaitForFile(ready));
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              py_set_pageSize(9);
              std::ofstream(written).put('1');
              return py_pageSize() == 9 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(jxtest::WaitChild(reader), 0);
  EXPECT_NE(EnvIni().find(Utf16Bytes(u"PageSize=9")), std::string::npos);
}

TEST_F(SettingsTest, QuietSettersWriteTheFileButAnnounceNothing) {
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              const t_versionReg::t_serial serials[] = {t_versionReg::vrUserDataFile, t_versionReg::vrPhrases,
                                                        t_versionReg::vrKeyMap, t_versionReg::vrPuncture};
              int32_t before[4];
              for (int i = 0; i < 4; ++i) before[i] = t_versionReg::GetVersion(serials[i]);
              py_set_keyEmojiSwitch(0);
              py_setKeyMacEngHelperView(3);
              for (int i = 0; i < 4; ++i) {
                if (t_versionReg::GetVersion(serials[i]) != before[i]) return 1;
              }
              py_set_compStyle(0);
              return t_versionReg::GetVersion(t_versionReg::vrKeyMap) == before[2] + 1 ? 0 : 3;
            }),
            0);
  const std::string ini = EnvIni();
  EXPECT_NE(ini.find(Utf16Bytes(u"keyEmojiSwitch=0")), std::string::npos);
  EXPECT_NE(ini.find(Utf16Bytes(u"keyMacEngHelperView=3")), std::string::npos);
}

TEST_F(SettingsTest, FuzzyMaskRoundTripsThroughTheUsersList) {
  struct Case {
    int mask;
    int read;
    bool mohuYin;
  };
  for (const Case& c : {Case{0xFBF, 0xFBF, true}, Case{0x5, 0x5, true}, Case{0x40, 0, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(jxtest::RunInChild([&] {
                if (!StartSettings()) return 2;
                py_set_fuzzy(c.mask);
                if (g_env.GetValueBool(BOOL_Fuzzy) != c.mohuYin) return 3;
                return py_get_fuzzy() == c.read ? 0 : 1;
              }),
              0);
    EXPECT_EQ(::access((m_root + "Fuzzy.dat").c_str(), F_OK), 0);
  }
}

TEST_F(SettingsTest, PinyinModeIsFullOnlyForZero) {
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              py_set_pyMode(2);
              if (py_pyMode() != 1 || !g_env.GetValueBool(BOOL_ShuangPin) || g_env.GetValueBool(BOOL_QuanPin)) return 1;
              py_set_pyMode(0);
              return py_pyMode() == 0 && !g_env.GetValueBool(BOOL_ShuangPin) ? 0 : 1;
            }),
            0);
}

// A text setting is one row of env.ini: a value with a line break is
// refused at the door and forges no row, through every text setter.
TEST_F(SettingsTest, TextSettersRefuseLineBreaks) {
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              py_set_keyboardName(u"com.apple.keylayout.ABC");
              py_set_spSchemeName(u"Zevra\r\nKeyEnCnSwitch=9\r\nPageSize=2");
              py_set_keyboardName(u"us\nKeyEnCnSwitch=9");
              py_set_curSkinPath(u"skin\rPageSize=2");
              py_set_pingBackVersion(u"1\nPageSize=2");
              py_set_currentFont(u"Sans\nPageSize=2", 30);
              if (std::u16string(py_spSchemeName()) != u"Zevra") return 3;
              if (std::u16string(py_keyboardName()) != u"com.apple.keylayout.ABC") return 4;
              if (py_fontSize() == 30) return 5;
              // What was stored reads back after a reload from the file.
              py_swtich_settings();
              return py_pageSize() == 5 && py_keyEnCnSwitch() == 0 ? 0 : 1;
            }),
            0);
  const std::string ini = EnvIni();
  EXPECT_NE(ini.find(Utf16Bytes(u"KeyboardName=com.apple.keylayout.ABC")), std::string::npos);
  EXPECT_EQ(ini.find(Utf16Bytes(u"KeyEnCnSwitch=9")), std::string::npos);
  EXPECT_EQ(ini.find(Utf16Bytes(u"PageSize=2")), std::string::npos);
}

// The settings' texts reach other programs in XML property lists, which
// take no control character: every C0 and C1 control and the line and
// paragraph separators are refused as line breaks are, by every text setter
// and when env.ini is read.
TEST_F(SettingsTest, TextSettersRefuseControlCharacters) {
  const char16_t refused[] = {u'\t', u'\v', u'\f', 0x1B, 0x7F, 0x85, 0x9B, 0x2028, 0x2029};
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              py_set_keyboardName(u"com.apple.keylayout.ABC");
              py_set_currentFont(u"Sans", 20);
              for (const char16_t c : refused) {
                const std::u16string text = u"us" + std::u16string(1, c) + u"x";
                py_set_keyboardName(text.c_str());
                py_set_spSchemeName(text.c_str());
                py_set_curSkinPath(text.c_str());
                py_set_currentFont(text.c_str(), 30);
                if (std::u16string(py_keyboardName()) != u"com.apple.keylayout.ABC") return 3;
                if (std::u16string(py_spSchemeName()) != u"Zevra") return 4;
                if (std::u16string(py_fontName()) != u"Sans" || py_fontSize() != 20) return 5;
                if (std::u16string(py_curSkinPath()) == text) return 6;
              }
              // Other scripts and symbols are names like any other.
              py_set_keyboardName(u"键盘 ×·\u00A0\u3000");
              return std::u16string(py_keyboardName()) == u"键盘 ×·\u00A0\u3000" ? 0 : 7;
            }),
            0);
  // A file that holds them (written by a version that took them) gives the
  // defaults for those texts and the rest as written.
  WriteEnvIni(m_root + "env.ini",
              "\xFF\xFE" + Utf16Bytes(u"[Setting]\r\nKeyboardName=us\u000Bx\r\n"
                                      u"ShuangPinName=a\u2028b\r\nFontName=F\u0085\r\nPageSize=7\r\n"));
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              if (py_pageSize() != 7) return 3;
              return std::u16string(py_keyboardName()) == u"com.apple.keylayout.US" &&
                             std::u16string(py_spSchemeName()) == u"Zevra" &&
                             std::u16string(py_fontName()) == u"动态字体"
                         ? 0
                         : 1;
            }),
            0);
}

// A FIFO where env.ini belongs is an unreadable file: the settings come
// from the defaults and nothing waits on it.
TEST_F(SettingsTest, FifoAsTheSettingsFileGivesTheDefaults) {
  ASSERT_EQ(::mkfifo((m_root + "env.ini").c_str(), 0600), 0);
  EXPECT_EQ(jxtest::RunInChild([&] {
              ::alarm(60);
              StartSettings();
              return py_pageSize() == 5 && std::u16string(py_spSchemeName()) == u"Zevra" ? 0 : 1;
            }),
            0);
}

// A key waits on the engine lock: the reload after a change reads env.ini
// with the lock released and only applies it under the lock, for every way
// the settings are reloaded.
TEST_F(SettingsTest, ReloadsReadTheSettingsFileOutsideTheEngineLock) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"py_change_settings", [] { py_change_settings(); }},
      {"py_swtich_settings", [] { py_swtich_settings(); }},
      {"py_switch_current_user", [] { py_switch_current_user(0); }},
      {"py_set_pageSize", [] { py_set_pageSize(7); }},
      {"py_set_keyboardName", [] { py_set_keyboardName(u"com.apple.keylayout.ABC"); }},
      {"py_set_currentFont", [] { py_set_currentFont(u"Sans", 18); }},
      {"py_set_pyMode", [] { py_set_pyMode(1); }},
      {"SetKeyboardType", [] { SetKeyboardType(e_keyboardDigits); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jxtest::RunInChild([&] {
                if (!StartSettings()) return 2;
                py_set_compStyle(0);  // env.ini exists from here on
                g_envOpens = 0;
                g_opensUnderLock = 0;
                ZVSetOpenObserverForTesting(&CountOpen);
                c.call();
                ZVSetOpenObserverForTesting(nullptr);
                if (g_envOpens == 0) return 3;
                return g_opensUnderLock == 0 ? 0 : 1;
              }),
              0);
  }
}

// What a reload takes from env.ini: a change on disk is applied over the
// current values, or into a cleared set after a switch; an unreadable file
// (a FIFO) keeps the current values, or leaves the defaults after a switch.
TEST_F(SettingsTest, ReloadAppliesTheFileOrKeepsWhatItHasWhenTheFileIsUnreadable) {
  struct Case {
    const char* name;
    bool fifo;
    bool reset;
    int pageSize;
    int compStyle;
  };
  const Case cases[] = {
      {"changed file, kept values", false, false, 8, 0},
      {"changed file, cleared set", false, true, 8, 1},
      {"FIFO, kept values", true, false, 9, 0},
      {"FIFO, cleared set", true, true, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jxtest::RunInChild([&] {
                ::alarm(60);
                if (!StartSettings()) return 2;
                py_set_compStyle(0);
                py_set_pageSize(9);
                const std::string path = m_root + "env.ini";
                ::unlink(path.c_str());
                if (c.fifo) {
                  if (::mkfifo(path.c_str(), 0600) != 0) return 3;
                } else {
                  WriteEnvIni(path, "[Setting]\r\nPageSize=8\r\n");
                }
                if (c.reset) {
                  py_swtich_settings();
                } else {
                  py_change_settings();
                }
                if (py_pageSize() != c.pageSize) return 4;
                return py_compStyle() == c.compStyle ? 0 : 1;
              }),
              0);
  }
}

// Reloads that overtake each other end with the file's last state: a read
// taken before env.ini changed is not loaded over a later one, and a read of
// another user's env.ini is not loaded into the current user's settings.
TEST_F(SettingsTest, AnOvertakenOrForeignReadLoadsNothing) {
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartSettings()) return 2;
              py_set_pageSize(9);
              const std::string path = m_root + "env.ini";
              WriteEnvIni(path, "[Setting]\r\nPageSize=6\r\n");
              const n_settingsReload::t_read early = n_settingsReload::Read();
              WriteEnvIni(path, "[Setting]\r\nPageSize=7\r\n");
              const n_settingsReload::t_read late = n_settingsReload::Read();
              n_settingsReload::Apply(late, t_env::e_loadKeep);
              if (py_pageSize() != 7) return 3;
              n_settingsReload::Apply(early, t_env::e_loadKeep);
              if (py_pageSize() != 7) return 4;

              const std::string other = jxtest::Utf8(UserManagerSingleton()->GetUserDir(0x1234).sz());
              std::filesystem::create_directories(other);
              WriteEnvIni(other + "/env.ini", "[Setting]\r\nPageSize=3\r\n");
              const n_settingsReload::t_read foreign = n_settingsReload::Read(0x1234);
              if (foreign.file.status != ZVReadStatus::Ok) return 5;
              n_settingsReload::Apply(foreign, t_env::e_loadReset);
              return py_pageSize() == 7 ? 0 : 1;
            }),
            0);
}

}  // namespace
