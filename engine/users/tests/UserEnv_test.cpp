#include "users/UserEnv.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ZVCrossProcessDir.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "testsupport/jx_test_support.h"
#include "users/UserManager.h"
#include "users/envKeys.h"

namespace {

namespace fs = std::filesystem;

// One byte through a pipe: the two processes of a test take turns.
struct t_turn {
  int fds[2] = {-1, -1};
  t_turn() { EXPECT_EQ(::pipe(fds), 0); }
  ~t_turn() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void Give() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  bool Take() {
    char c = 0;
    return ::read(fds[0], &c, 1) == 1;
  }
};

class UserEnvTest : public testing::Test {
 protected:
  void SetUp() override {
    t_error err;
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
    ASSERT_TRUE(UserManagerSingleton()->Init(err, nullptr, nullptr));
    ASSERT_TRUE(UserEnvSingleton()->Init(err));
    m_envIni = jxtest::Utf8(t_env::GetEnvFileName(0).sz());
    std::error_code ec;
    if (fs::exists(m_envIni, ec)) m_savedEnvIni = ReadAll(m_envIni);
  }

  // The settings of uid 0 go back to what the test found: its env.ini and
  // the shared image read from it, so no value one test sets reaches the
  // next.
  void TearDown() override {
    std::error_code ec;
    fs::remove(m_envIni, ec);
    t_error err;
    t_env found;
    if (m_savedEnvIni) {
      WriteAll(m_envIni, *m_savedEnvIni);
      found.LoadFromFile(err, t_env::GetEnvFileName(0), t_env::e_loadReset);
    }
    EXPECT_TRUE(GetUserEnv()->CopyFrom(err, 0, found, false));
  }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The settings road of the facade: set, save env.ini, reload, merge.
  static bool SetThroughRoad(t_env& store, const t_envEntry<int>* entry, int v) {
    t_error err;
    store.SetValueInt(entry, v);
    const t_path path = t_env::GetEnvFileName(0);
    if (!UserEnv::SaveEnvFile(err, store, path)) return false;
    store.LoadFromFile(err, path, t_env::e_loadKeep);
    return GetUserEnv()->MergeFrom(err, 0, store, true);
  }
  static bool SetThroughRoad(t_env& store, const t_envEntry<bool>* entry, bool v) {
    t_error err;
    store.SetValueBool(entry, v);
    const t_path path = t_env::GetEnvFileName(0);
    if (!UserEnv::SaveEnvFile(err, store, path)) return false;
    store.LoadFromFile(err, path, t_env::e_loadKeep);
    return GetUserEnv()->MergeFrom(err, 0, store, true);
  }

  std::string m_envIni;
  std::optional<std::string> m_savedEnvIni;
};

TEST_F(UserEnvTest, ContainersPerUser) {
  t_error err;
  UserEnv* env = GetUserEnv();
  EXPECT_EQ(env->GetContainer(err, 0), env->GetContainer(err, 0));
  EXPECT_NE(env->GetContainer(err, 0), env->GetContainer(err, 5));
  EXPECT_TRUE(env->Init(err));
}

TEST_F(UserEnvTest, MissingEnvIniGivesDefaults) {
  t_error err;
  t_env store;
  store.SetValueInt(INT_PageSize, 9);
  ASSERT_TRUE(GetUserEnv()->GetEnv(err, store, 0));
  EXPECT_EQ(store.GetValueInt(INT_PageSize), 5);
  EXPECT_EQ(std::u16string(store.GetValueStr(STR_ENV_VERSION)), u"");
  EXPECT_FALSE(store.IsTouched());
}

TEST_F(UserEnvTest, MergeGetPassesChangesAndBumpsTheBlockOnce) {
  t_error err;
  t_env store;
  ASSERT_TRUE(GetEnv(err, store, 0));
  const int32_t level = store.GetVer();
  ASSERT_TRUE(GetEnv(err, store, 0));
  EXPECT_EQ(store.GetVer(), level);

  store.SetValueInt(INT_PageSize, 8);
  ASSERT_TRUE(GetEnv(err, store, 0));
  EXPECT_EQ(store.GetVer(), level + 1);
  EXPECT_FALSE(store.IsTouched());

  // Through a by-name setter the value is merged but the block keeps its word.
  store.SetValueInt(u"PageSize", 6);
  store.SetVer(0);
  ASSERT_TRUE(GetEnv(err, store, 0));
  EXPECT_EQ(store.GetVer(), level + 1);
  t_env other;
  ASSERT_TRUE(GetUserEnv()->GetEnv(err, other, 0));
  EXPECT_EQ(other.GetValueInt(INT_PageSize), 6);
}

TEST_F(UserEnvTest, SecondProcessSeesTheChangeAtItsNextMerge) {
  t_error err;
  t_env store;
  ASSERT_TRUE(GetEnv(err, store, 0));
  t_turn toChild, toParent;
  const int pid = jxtest::SpawnChild([&] {
    t_error childErr;
    t_env mine;
    const bool level = GetEnv(childErr, mine, 0) && mine.GetValueInt(INT_PageSize) != 7;
    toParent.Give();
    if (!level) return 1;
    if (!toChild.Take()) return 2;
    if (!GetEnv(childErr, mine, 0)) return 3;
    return mine.GetValueInt(INT_PageSize) == 7 ? 0 : 4;
  });
  ASSERT_TRUE(toParent.Take());
  const int32_t keyMap = t_versionReg::GetVersion(t_versionReg::vrKeyMap);
  ASSERT_TRUE(SetThroughRoad(store, INT_PageSize, 7));
  EXPECT_EQ(t_versionReg::GetVersion(t_versionReg::vrKeyMap), keyMap);
  ASSERT_TRUE(SetThroughRoad(store, BOOL_QuanPin, false));
  EXPECT_EQ(t_versionReg::GetVersion(t_versionReg::vrKeyMap), keyMap + 1);
  toChild.Give();
  EXPECT_EQ(jxtest::WaitChild(pid), 0);
}

TEST_F(UserEnvTest, LevelStoreDoesNotWaitForTheSharedMemoryLock) {
  t_error err;
  t_env store;
  ASSERT_TRUE(GetEnv(err, store, 0));
  t_turn toChild, toParent;
  const int holder = jxtest::SpawnChild([&] {
    t_error childErr;
    t_lockerMemSharable lock;
    if (!lock.Lock(childErr)) return 1;
    toParent.Give();
    return toChild.Take() ? 0 : 2;
  });
  ASSERT_TRUE(toParent.Take());
  // Checked in a child so that a wait shows as a time-out, not a hang.
  const int merger = jxtest::SpawnChild([&] {
    t_error childErr;
    return GetEnv(childErr, store, 0) ? 0 : 1;
  });
  const std::optional<int> merged = jxtest::WaitChildWithin(merger, std::chrono::seconds(5));
  toChild.Give();
  EXPECT_EQ(jxtest::WaitChild(holder), 0);
  ASSERT_TRUE(merged.has_value()) << "the level store waited for the lock";
  EXPECT_EQ(*merged, 0);
}

TEST_F(UserEnvTest, KilledSaveNeverLeavesAnUnreadableEnvIni) {
  t_env big;
  for (int i = 0; i < 400; ++i) {
    const std::u16string name = u"Key" + jxtest::U16(std::to_string(i));
    t_heap heap(0x1000);
    t_envItem item;
    ASSERT_TRUE(item.Create(heap, {0, name.c_str()}, std::u16string(64, u'v').c_str(), nullptr, nullptr));
    big.AddItem({0, name.c_str()}, item);
  }
  const t_path path = t_env::GetEnvFileName(0);
  t_error err;
  ASSERT_TRUE(UserEnv::SaveEnvFile(err, big, path));
  for (int round = 0; round < 20; ++round) {
    const int pid = jxtest::SpawnChild([&] {
      for (;;) {
        t_error childErr;
        UserEnv::SaveEnvFile(childErr, big, path);
      }
      return 0;
    });
    ::usleep(static_cast<useconds_t>(2000 + 1500 * round));
    jxtest::KillChild(pid);
    t_env back;
    ASSERT_TRUE(back.LoadFromFile(err, path, t_env::e_loadReset)) << "round " << round;
    EXPECT_GE(back.GetItems()->m_map.size(), 400u);
  }
}

// ---- settings blocks left in the cross-process folder ----------------------

// The files of uid 0's settings block, one per version.
std::vector<std::string> SettingsBlockFiles() {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(ZVCrossProcessDir::Path().c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name).starts_with("zvime_env_fm0.v")) out.emplace_back(e->d_name);
    ::closedir(d);
  }
  return out;
}

// An engine process that reads the settings of a user without env.ini.
bool OpenSettings(t_env& store) {
  t_error err;
  return t_memSharable_t<t_lockerMemSharable>::Init(err) && t_versionReg::Create(err) &&
         UserManagerSingleton()->Init(err, nullptr, nullptr) && UserEnvSingleton()->Init(err) && GetEnv(err, store, 0);
}

// What an engine start does there: it reads the settings and merges one,
// which grows the block of the empty image.
bool StartSettings() {
  t_error err;
  t_env store;
  if (!OpenSettings(store)) return false;
  store.SetValueInt(INT_PageSize, 7);
  return GetUserEnv()->MergeFrom(err, 0, store, true) && GetEnv(err, store, 0) && store.GetValueInt(INT_PageSize) == 7;
}

bool StartInChild() {
  return jxtest::RunInChild([] { return StartSettings() ? 0 : 1; }) == 0;
}

// These count the blocks that engine processes leave in the cross-process
// folder: the test process itself must map none, so they run in a new
// process when other tests ran before them.

// Each start moves the block to newer versions; the superseded ones go.
TEST(UserEnvBlocks, FiveStartsLeaveOneBlock) {
  // It counts the blocks in the cross-process folder: this process must map none.
  JX_RUN_IN_A_NEW_PROCESS();
  for (int start = 0; start < 5; ++start) {
    ASSERT_TRUE(StartInChild()) << "start " << start;
    EXPECT_EQ(SettingsBlockFiles().size(), 1u) << "after start " << start;
  }
  const std::vector<std::string> left = SettingsBlockFiles();
  ASSERT_EQ(left.size(), 1u);
  // Every start grew the block: five starts went through six versions.
  EXPECT_TRUE(left[0].starts_with("zvime_env_fm0.v6.")) << left[0];
}

TEST(UserEnvBlocks, ABlockMappedByALiveProcessStays) {
  // It counts the blocks in the cross-process folder: this process must map none.
  JX_RUN_IN_A_NEW_PROCESS();
  t_turn toHolder, toParent;
  const int holder = jxtest::SpawnChild([&] {
    t_env store;
    const bool opened = OpenSettings(store);
    toParent.Give();
    // It ends without releasing anything, as a killed process does.
    return opened && toHolder.Take() ? 0 : 1;
  });
  ASSERT_TRUE(toParent.Take());
  const std::vector<std::string> held = SettingsBlockFiles();
  ASSERT_EQ(held.size(), 1u);

  // Two starts supersede the holder's block twice.
  ASSERT_TRUE(StartInChild());
  ASSERT_TRUE(StartInChild());
  const std::vector<std::string> during = SettingsBlockFiles();
  EXPECT_EQ(during.size(), 2u);
  EXPECT_NE(std::find(during.begin(), during.end(), held[0]), during.end());

  toHolder.Give();
  EXPECT_EQ(jxtest::WaitChild(holder), 0);
  // Nobody maps it now: the next start removes it.
  ASSERT_TRUE(StartInChild());
  const std::vector<std::string> after = SettingsBlockFiles();
  EXPECT_EQ(after.size(), 1u);
  EXPECT_EQ(std::find(after.begin(), after.end(), held[0]), after.end());
}

}  // namespace
