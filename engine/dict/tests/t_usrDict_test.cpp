/*
 * Exercises the user dictionary facade over real files in the user folder. Each test starts from a
 * cleared folder and a dictionary for the application name gedit that has already been created and
 * version-checked. Words go in through Add and come back through WordExists, GetWord and
 * GetWordNum. Saving happens at CheckVersion once enough changes are pending, and a reload is
 * forced by notifying the version registry. Checks that need a fresh process, or that bring up the
 * user settings singletons, run in a child whose nonzero return code names the step that failed.
 */
#include "dict/t_usrDict.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_kernelResult.h"
#include "t_usrDictTestFile.h"
#include "testsupport/jx_test_support.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace t_usrDict_test {
namespace {

namespace fs = std::filesystem;
using namespace usrdicttest;

// The dictionary files, the Backup folder and the usrapp folder are all looked for under this
// path.
std::string UserFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput/"; }

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_error err;
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
    // Clearing the folder before Create means each test starts with no dictionary files left by an
    // earlier test.
    fs::remove_all(UserFolder());
    m_dict = std::make_unique<t_usrDict>(u"gedit");
    t_lockerMemSharable lock;
    ASSERT_TRUE(m_dict->Create(err, lock));
    ASSERT_TRUE(m_dict->CheckVersion(err, false));
    ASSERT_TRUE(m_dict->IsValid());
  }

  std::unique_ptr<t_usrDict> m_dict;
};

// The minor block area holds about 500 new words; learning goes on past
// that because a full area is saved into the file and started afresh.
TEST_F(FacadeTest, SixHundredNewWordsAllStayLearned) {
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  // Each word is one distinct character from U+4E00 onward under its own one-syllable pinyin id i,
  // so all 600 are separate entries and GetWordNum must report 600.
  for (int16_t i = 0; i < 600; ++i) {
    const char16_t word[] = {static_cast<char16_t>(0x4E00 + i), 0};
    ASSERT_TRUE(m_dict->Add(err, lock, Pys({i}).data(), word, 0)) << i;
  }
  for (int16_t i = 0; i < 600; ++i) {
    const char16_t word[] = {static_cast<char16_t>(0x4E00 + i), 0};
    bool exists = false;
    int32_t id = 0;
    // Add takes the word as zero-terminated text, while WordExists takes it as a length-prefixed
    // lstring, which is why Word(...) wraps it here.
    m_dict->WordExists(lock, Pys({i}).data(), Word(word).data(), exists, id);
    ASSERT_TRUE(exists) << i;
  }
  int32_t count = 0;
  ASSERT_TRUE(m_dict->GetWordNum(err, lock, count));
  EXPECT_EQ(count, 600);
}

// Unsaved changes are bounded: the check after the change that passes the
// limit saves the dictionaries holding them.
TEST_F(FacadeTest, ChangesPastTheLimitAreSavedAtTheNextCheck) {
  const std::string mainFile = UserFolder() + "ruzu_usr_v1.bin";
  const t_bytes pys = Pys({200, 100});
  t_error err;
  auto learn = [&](size_t times) {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err));
    for (size_t i = 0; i < times; ++i) ASSERT_TRUE(m_dict->Add(err, lock, pys.data(), u"你好", 0));
  };
  // Exactly c_maxUnsaved changes is at the limit, not past it, so this check must not write the
  // main file; the single extra change below passes the limit.
  learn(t_usrDictEntity::c_maxUnsaved);
  ASSERT_TRUE(m_dict->CheckVersion(err, false));
  EXPECT_FALSE(fs::exists(mainFile));
  learn(1);
  ASSERT_TRUE(m_dict->CheckVersion(err, false));
  ASSERT_TRUE(fs::exists(mainFile));
  {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err));
    EXPECT_FALSE(m_dict->GetMainEntity().IsDirty(lock));
  }
  bool perApplication = false;
  // The loop keeps only the result for the last entry listed, so the expectation holds when that
  // entry in usrapp is a regular file.
  for (const auto& entry : fs::directory_iterator(UserFolder() + "usrapp")) perApplication = entry.is_regular_file();
  EXPECT_TRUE(perApplication);
  // What was saved is what another process loads.
  EXPECT_EQ(jxtest::RunInChild([] {
              t_usrDict other(u"gedit");
              t_error e;
              t_lockerMemSharable lock;
              if (!other.Create(e, lock) || !other.CheckVersion(e, false) || !lock.Lock(e)) return 1;
              return other.GetSumFreq(lock) == t_usrDictEntity::c_maxUnsaved + 1 ? 0 : 2;
            }),
            0);
}

TEST_F(FacadeTest, GetWordAddsThePerApplicationFrequency) {
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  const t_bytes pys = Pys({200, 100});
  ASSERT_TRUE(m_dict->Add(err, lock, pys.data(), u"你好", 0));
  // This word is added through the main entity alone, so only the main dictionary counts it, while
  // 你好 is counted in both dictionaries.
  ASSERT_TRUE(m_dict->GetMainEntity().Add(err, lock, pys.data(), u"拟好", 0));  // main only
  m_dict->InitFreqer(lock, 0);  // weight 0: frequencies are the stored counts
  bool longer = false;
  const int32_t pos = m_dict->MatchPrefix(lock, pys.data(), longer);
  int32_t ids[64];
  uint16_t flags[64];
  int32_t freqs[64];
  ASSERT_EQ(m_dict->GetWord(lock, t_usrFreqer(), pos, ids, flags, freqs, 64), 2);
  EXPECT_EQ(freqs[0], 2);  // 1 in the main and 1 in the per-application dictionary
  EXPECT_EQ(freqs[1], 1);

  // Deleting a word that only the main dictionary holds still succeeds.
  EXPECT_TRUE(m_dict->Delete(lock, pys.data(), Word(u"拟好").data()));
  // The first delete already removed the word, so a second delete finds nothing and fails.
  EXPECT_FALSE(m_dict->Delete(lock, pys.data(), Word(u"拟好").data()));
}

TEST_F(FacadeTest, BadMainFileIsHandledOnce) {
  WriteRaw(UserFolder() + "ruzu_usr_v1.bin", "not a dictionary at all, not at all");
  // The notification makes the next CheckVersion reload the file that was just overwritten.
  t_versionReg::Notify(t_versionReg::vrUserDict);
  t_error err;
  ASSERT_TRUE(m_dict->CheckVersion(err, false));
  EXPECT_EQ(m_dict->GetMainEntity().GetLoadResult() & 2u, 2u);
  EXPECT_FALSE(m_dict->GetMainEntity().FoundBadDataFile());
  EXPECT_TRUE(fs::exists(UserFolder() + "Backup"));
  // A second check, after the bad file has been dealt with, must still succeed.
  EXPECT_TRUE(m_dict->CheckVersion(err, false));
}

// With the settings image up, a bad main file is counted once in the user's
// settings, and its bit survives the per-application load that follows.
TEST_F(FacadeTest, BadMainFileShowsInTheResultBitsAndCountsOneRepair) {
  // The child's return codes tell apart setup failure (10, 11), a failed reload (1), a missing
  // result bit (2), a wrong repair count (3), and a repeated count on the second check (4).
  EXPECT_EQ(jxtest::RunInChild([] {
              t_error err;
              const std::u16string root = U16(UserFolder());
              if (!UserManagerSingleton()->Init(err, nullptr, root.c_str()) || !UserEnvSingleton()->Init(err))
                return 10;
              auto repairs = [] {
                t_error e;
                t_env env;
                return GetUserEnv()->GetEnv(e, env, 0) ? env.GetValueInt(INT_CountUsrDictRepair) : -1;
              };
              t_usrDict dict(u"gedit");
              t_lockerMemSharable lock;
              if (!dict.Create(err, lock) || !dict.CheckVersion(err, false)) return 11;
              // The count is taken after a good load, so only the bad file written below can raise
              // it.
              const int before = repairs();
              WriteRaw(UserFolder() + "ruzu_usr_v1.bin", std::string("\x01\x02\x03\x04", 4) + std::string(60, 'x'));
              // Prepare runs before the reload so that the result bits read afterwards belong to
              // that reload.
              t_kernelResult::GetInstance()->Prepare();
              t_versionReg::Notify(t_versionReg::vrUserDict);
              if (!dict.CheckVersion(err, false)) return 1;
              if ((t_kernelResult::GetInstance()->GetResult() & 2) == 0) return 2;
              if (repairs() != before + 1) return 3;
              // Checking again must not count the same bad file a second time.
              if (!dict.CheckVersion(err, false) || repairs() != before + 1) return 4;
              return 0;
            }),
            0);
}

}  // namespace

}  // namespace t_usrDict_test
