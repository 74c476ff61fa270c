#include "dict/t_usrDictEntity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "base/t_fileBuffer.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "dict/t_addressDictEntity.h"
#include "dict/t_kernelResult.h"
#include "t_usrDictTestFile.h"
#include "testsupport/jx_engineFiles.h"
#include "testsupport/jx_test_support.h"

namespace t_usrDictEntity_test {
namespace {

namespace fs = std::filesystem;
using namespace usrdicttest;

constexpr const char16_t* kBlock = u"/tmp/com.zevra.inputmethod.jx/mem_user_dict";
const t_bytes kNiHao = Pys({200, 100});
const t_bytes kWo = Pys({300});

std::string UserFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput/"; }
std::string DataFile() { return UserFolder() + "ruzu_usr_v1.bin"; }

class EntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_error err;
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
  }

  // A main entity as the facade makes it, created and loaded.
  static std::unique_ptr<t_usrDictEntity> Open() {
    auto e = std::make_unique<t_usrDictEntity>(kBlock, nullptr, t_versionReg::vrUserDict);
    t_error err;
    t_lockerMemSharable lock;
    if (!e->Create(err, lock)) return nullptr;
    e->CheckVersion(err, false);
    return e;
  }

  static bool Learn(t_usrDictEntity& e, const t_bytes& pys, const char16_t* word, uint16_t flags = 0) {
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && e.Add(err, lock, pys.data(), word, flags);
  }

  // Three rounds of what a session does to each entity: a reload check, a
  // word learned where the entity is usable, a save, and the version moved
  // on as another process's save would.
  static void LearnAndSaveThrice(std::initializer_list<t_usrDictEntity*> entities) {
    t_error err;
    for (int round = 0; round < 3; ++round) {
      for (t_usrDictEntity* e : entities) {
        e->CheckVersion(err, false);
        if (e->IsValid()) Learn(*e, kWo, u"我");
        e->Save(err);
      }
      t_versionReg::Notify(t_versionReg::vrUserDict);
    }
  }

  // The live words of a pinyin, minor area first.
  static std::vector<std::u16string> Words(t_usrDictEntity& e, const t_bytes& pys) {
    t_error err;
    t_lockerMemSharable lock;
    std::vector<std::u16string> out;
    if (!lock.Lock(err)) return out;
    bool longer = false;
    const int32_t pos = e.MatchPrefix(lock, pys.data(), longer);
    if (pos < 0) return out;
    int32_t ids[64];
    uint16_t flags[64];
    int32_t freqs[64];
    const int n = e.GetWord(lock, t_usrFreqer(), pos, ids, flags, freqs, 64);
    for (int i = 0; i < n; ++i) {
      const unsigned char* w = e.GetWordLstr(lock, ids[i]);
      out.emplace_back(reinterpret_cast<const char16_t*>(w + 2), n_lstring::GetTcharLen(w));
    }
    return out;
  }

  static bool Has(t_usrDictEntity& e, const t_bytes& pys, const std::u16string& word) {
    for (const std::u16string& w : Words(e, pys))
      if (w == word) return true;
    return false;
  }

  static bool Dirty(t_usrDictEntity& e) {
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && e.IsDirty(lock);
  }

  static size_t BackupCount() {
    const fs::path dir = UserFolder() + "Backup";
    if (!fs::exists(dir)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
};

// The reports the recovery listener is given while one is alive.
class Told {
 public:
  Told() {
    Reports().clear();
    t_usrDictEntity::SetRecoveryListener([](const char16_t* report) {
      std::lock_guard<std::mutex> hold(Lock());
      Reports().emplace_back(report);
    });
  }
  Told(const Told&) = delete;
  Told& operator=(const Told&) = delete;
  ~Told() { t_usrDictEntity::SetRecoveryListener(nullptr); }
  std::vector<std::string> Get() const {
    std::lock_guard<std::mutex> hold(Lock());
    std::vector<std::string> out;
    for (const std::u16string& r : Reports()) out.push_back(jxtest::Utf8(r));
    return out;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::u16string>& Reports() {
    static std::vector<std::u16string> reports;
    return reports;
  }
};

// The kind of what stands at path ('-' none, 'f' file, 'd' folder, 'l' link, 'p' FIFO).
char KindAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return '-';
  return S_ISREG(st.st_mode)    ? 'f'
         : S_ISDIR(st.st_mode)  ? 'd'
         : S_ISLNK(st.st_mode)  ? 'l'
         : S_ISFIFO(st.st_mode) ? 'p'
                                : '?';
}

TEST_F(EntityTest, FirstStartLoadsEmptyAndWritesNothing) {
  t_kernelResult::GetInstance()->Prepare();
  auto e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetLoadResult(), 5u);
  EXPECT_EQ(t_kernelResult::GetInstance()->GetResult(), 5);
  EXPECT_EQ(e->GetSize(), 201816u);
  t_error err;
  EXPECT_TRUE(e->Save(err));
  EXPECT_FALSE(fs::exists(DataFile()));
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  EXPECT_EQ(e->GetAvgFreq(lock), 1);
  EXPECT_EQ(e->GetMaxFreq(lock), 17);
}

TEST_F(EntityTest, LearnedWordIsSavedAndSeenByAnotherProcess) {
  auto e = Open();
  ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
  EXPECT_EQ(Words(*e, kNiHao), std::vector<std::u16string>{u"你好"});
  t_error err;
  ASSERT_TRUE(e->Save(err));
  EXPECT_FALSE(Dirty(*e));
  // A checked V1 file.
  t_fileBufferRead verified;
  ASSERT_TRUE(verified.Open(err, t_path(U16(DataFile()).c_str()), nullptr, t_fileBufferRead::e_verifyBlock));
  unsigned int magic = 0;
  ASSERT_TRUE(verified.ReadDword(err, magic));
  EXPECT_EQ(magic, n_usrDict::c_magicV1);

  t_versionReg::Notify(t_versionReg::vrUserDict);
  EXPECT_EQ(jxtest::RunInChild([] {
              auto other = Open();
              return other != nullptr && Has(*other, kNiHao, u"你好") ? 0 : 1;
            }),
            0);

  // Delete, save, reload: gone, here and there.
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  EXPECT_TRUE(e->Delete(lock, kNiHao.data(), Word(u"你好").data()));
  lock.Unlock();
  ASSERT_TRUE(e->Save(err));
  t_versionReg::Notify(t_versionReg::vrUserDict);
  ASSERT_TRUE(e->CheckVersion(err, false));
  EXPECT_TRUE(Words(*e, kNiHao).empty());
  EXPECT_EQ(jxtest::RunInChild([] {
              auto other = Open();
              return other != nullptr && Words(*other, kNiHao).empty() ? 0 : 1;
            }),
            0);
}

// Another process's save must not wipe what this one learned and has not
// saved yet: the reload carries it over, and this process's save keeps both.
TEST_F(EntityTest, ReloadKeepsUnsavedWords) {
  auto e = Open();
  ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
  ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
  ASSERT_EQ(jxtest::RunInChild([] {
              auto other = Open();
              t_error err;
              if (other == nullptr || !Learn(*other, kWo, u"我") || !other->Save(err)) return 1;
              t_versionReg::Notify(t_versionReg::vrUserDict);
              return 0;
            }),
            0);
  t_error err;
  ASSERT_TRUE(e->CheckVersion(err, false));
  EXPECT_TRUE(Has(*e, kNiHao, u"你好"));
  EXPECT_TRUE(Has(*e, kWo, u"我"));
  EXPECT_TRUE(Dirty(*e));
  ASSERT_TRUE(e->Save(err));
  t_versionReg::Notify(t_versionReg::vrUserDict);
  EXPECT_EQ(jxtest::RunInChild([] {
              auto other = Open();
              return other != nullptr && Has(*other, kNiHao, u"你好") && Has(*other, kWo, u"我") ? 0 : 1;
            }),
            0);
  // Both uses of 你好 survived the reload.
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  EXPECT_EQ(e->FreqSum(lock), 3u);
}

TEST_F(EntityTest, InvalidFilesAreMovedAsideAndNeverOverread) {
  const std::string good = Content({{kNiHao, u"你好", 3, 0, 5}, {kWo, u"我", 2, 0, 6}});
  std::string flipped = good;
  flipped[48 + 4 + 2 + 4] = '\x7f';  // first word length: odd
  const std::string cases[] = {
      std::string("\x01\x02\x03\x04", 4) + good.substr(4),  // bad magic
      good.substr(0, good.size() - 5),                      // truncated
      flipped,
  };
  size_t moved = 0;
  for (const std::string& bytes : cases) {
    WriteRaw(DataFile(), bytes);
    t_kernelResult::GetInstance()->Prepare();
    auto e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetLoadResult() & 2u, 2u);
    EXPECT_EQ(t_kernelResult::GetInstance()->GetResult() & 2, 2);
    EXPECT_TRUE(e->FoundBadDataFile());
    EXPECT_FALSE(fs::exists(DataFile()));
    EXPECT_EQ(BackupCount(), ++moved);
    EXPECT_TRUE(Dirty(*e));
    EXPECT_TRUE(e->IsValid());
  }
}

TEST_F(EntityTest, UnreadableFileStaysAndLoadIsRetried) {
  fs::create_directories(DataFile());  // exists, cannot be read as a file
  auto e = std::make_unique<t_usrDictEntity>(kBlock, nullptr, t_versionReg::vrUserDict);
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(e->Create(err, lock));
  EXPECT_FALSE(e->CheckVersion(err, false));
  EXPECT_FALSE(e->IsValid());
  EXPECT_TRUE(fs::exists(DataFile()));
  EXPECT_EQ(BackupCount(), 0u);
  fs::remove(DataFile());
  ASSERT_TRUE(WriteChecked(DataFile(), Content({{kWo, u"我"}})));
  EXPECT_TRUE(e->CheckVersion(err, false));
  EXPECT_TRUE(Has(*e, kWo, u"我"));
}

TEST_F(EntityTest, ImporterModeReadsAndWritesTheImportersFile) {
  const std::string dir = jxtest::MakeTempDir("import");
  const std::string target = dir + "/target.bin";
  ASSERT_TRUE(WriteChecked(target, Content({{kWo, u"我"}})));
  const std::u16string wide = U16(target);
  std::copy(wide.begin(), wide.end(), g_szUsrDictPathFromJX);
  g_szUsrDictPathFromJX[wide.size()] = 0;
  g_bJXPath = true;
  auto e = Open();
  const char16_t* name = nullptr;
  t_error err;
  ASSERT_TRUE(e->GetCurrentFileName(err, name, false));
  EXPECT_EQ(std::u16string(name), wide);
  t_addressDictEntity address(u"/tmp/com.zevra.inputmethod.jx/mem_address_dict", nullptr);
  ASSERT_TRUE(address.GetCurrentFileName(err, name, true));
  EXPECT_EQ(std::u16string(name), U16(UserFolder()) + u"ruzu_address.bin");
  EXPECT_TRUE(Has(*e, kWo, u"我"));
  ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
  const bool saved = e->Save(err);
  g_bJXPath = false;
  ASSERT_TRUE(saved);
  EXPECT_FALSE(fs::exists(DataFile()));
  // Out of importer mode the entity names the user's own file again.
  ASSERT_TRUE(e->GetCurrentFileName(err, name, false));
  EXPECT_EQ(std::u16string(name), U16(DataFile()));
  auto reread = std::make_unique<t_usrDictEntity>(u"/tmp/com.zevra.inputmethod.jx/mem_user_dict.check", nullptr,
                                                  t_versionReg::vrUserDict);
  t_lockerMemSharable lock;
  ASSERT_TRUE(reread->Create(err, lock));
  g_bJXPath = true;
  reread->CheckVersion(err, true);
  g_bJXPath = false;
  EXPECT_TRUE(Has(*reread, kNiHao, u"你好"));
  EXPECT_TRUE(Has(*reread, kWo, u"我"));
}

TEST_F(EntityTest, CombineReportsAMergeWhoseResultCannotBeMoved) {
  auto e = Open();
  ASSERT_TRUE(Learn(*e, kWo, u"我"));
  t_error err;
  ASSERT_TRUE(e->Save(err));
  const std::string before = ReadRaw(DataFile());
  const std::string other = jxtest::MakeTempDir("other") + "/other.bin";
  ASSERT_TRUE(WriteChecked(other, Content({{kNiHao, u"你好"}})));
  // A merge that claims success but leaves nothing to move into place.
  const t_usrDictEntity::t_mergeCallback hollow = [](t_error&, const t_path&, const t_path&, const t_path&) {
    return true;
  };
  EXPECT_FALSE(e->CombineUDF(err, t_path(U16(DataFile()).c_str()), t_path(U16(other).c_str()), hollow));
  EXPECT_EQ(ReadRaw(DataFile()), before);
  int32_t count = 0;
  EXPECT_FALSE(e->Import(err, t_path(U16(other).c_str()), hollow, count));
  EXPECT_TRUE(Has(*e, kWo, u"我"));
}

// Makes every save fail: a folder under the side name that cannot be moved
// aside, since a file stands where the "Backup" folder would be made.
void BlockSaves() {
  fs::create_directories(DataFile() + ".zvbak/blocker");
  WriteRaw(UserFolder() + "Backup", "not a folder");
}

void UnblockSaves() {
  fs::remove_all(DataFile() + ".zvbak");
  fs::remove(UserFolder() + "Backup");
}

// A save that cannot be made fails and keeps the image dirty; the user is
// told once, with the path that stands in the way and what to do, however
// many saves fail for the same cause, and again once the cause changes
// after a save landed.
TEST_F(EntityTest, FailedSaveReportsAndStaysDirty) {
  const struct {
    const char* what;
    void (*block)();
    void (*unblock)();
    std::string told;
  } cases[] = {
      {"a side name that cannot be cleared", BlockSaves, UnblockSaves,
       "保存用户词库时无法移开" + DataFile() + ".zvbak，学到的词无法保存；请移走或改名它"},
      {"a folder in place of the data file",
       [] {
         fs::remove(DataFile());
         fs::create_directories(DataFile() + "/inside");
       },
       [] { fs::remove_all(DataFile()); },
       "用户词库文件" + DataFile() + "的位置上是一个文件夹，无法打开，学到的词无法保存；请移走或改名这个文件夹"},
  };
  Told told;
  auto e = Open();
  size_t expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Learn(*e, kWo, u"我"));
    c.block();
    t_error err;
    EXPECT_FALSE(e->Save(err));
    EXPECT_TRUE(Dirty(*e));
    EXPECT_FALSE(e->Save(err));
    ++expected;
    ASSERT_EQ(told.Get().size(), expected);
    EXPECT_EQ(told.Get().back(), c.told);
    c.unblock();
    EXPECT_TRUE(e->Save(err));
    EXPECT_FALSE(Dirty(*e));
    EXPECT_EQ(told.Get().size(), expected);
    t_versionReg::Notify(t_versionReg::vrUserDict);
    ASSERT_TRUE(e->CheckVersion(err, false));
    EXPECT_TRUE(Has(*e, kWo, u"我"));
  }
}

// What stands under the side name when a save starts (a folder, a link, a
// FIFO, a file put there during the session: another user's read-only
// file, the user's own) was not made by the save: it is moved into Backup
// as it is, never followed nor removed, and the same save lands in the
// data file, a regular file; nothing is reported.
TEST_F(EntityTest, WhatStandsUnderTheSideNameIsSetAsideAndTheSaveLands) {
  const std::string side = DataFile() + ".zvbak";
  const std::string mine = jxtest::MakeTempDir("mine") + "/notes.txt";
  const struct {
    const char* what;
    char kind;
    uid_t owner;  // of a file; another user's only where the test runs as root
    mode_t mode;
  } cases[] = {{"a folder holding a file", 'd', 0, 0},
               {"a link to a file of the user's", 'l', 0, 0},
               {"a FIFO", 'p', 0, 0},
               {"another user's read-only file", 'f', 65534, 0400},
               {"the user's own read-only file", 'f', ::geteuid(), 0400},
               {"the user's own writable file", 'f', ::geteuid(), 0600}};
  Told told;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
    WriteRaw(mine, "my notes");
    auto e = Open();
    ASSERT_TRUE(Learn(*e, kWo, u"我"));
    if (c.kind == 'd') {
      fs::create_directories(side);
      WriteRaw(side + "/inside", "inside");
    } else if (c.kind == 'l') {
      fs::create_symlink(mine, side);
    } else if (c.kind == 'p') {
      ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0);
    } else {
      WriteRaw(side, "their words");
      if (c.owner != ::geteuid() && ::geteuid() == 0) {
        ASSERT_EQ(::chown(side.c_str(), c.owner, c.owner), 0);
      }
      ASSERT_EQ(::chmod(side.c_str(), c.mode), 0);
    }
    t_error err;
    ASSERT_TRUE(e->Save(err));
    EXPECT_FALSE(Dirty(*e));
    EXPECT_EQ(KindAt(DataFile()), 'f');
    EXPECT_EQ(KindAt(side), '-');
    EXPECT_EQ(ReadRaw(mine), "my notes");
    ASSERT_EQ(BackupCount(), 1u);
    const fs::path aside = fs::directory_iterator(UserFolder() + "Backup")->path();
    EXPECT_EQ(KindAt(aside.string()), c.kind);
    if (c.kind == 'd') {
      EXPECT_EQ(ReadRaw(aside.string() + "/inside"), "inside");
    }
    if (c.kind == 'f') {
      struct stat st {};
      ASSERT_EQ(::lstat(aside.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
      if (::geteuid() == 0) {
        EXPECT_EQ(st.st_uid, c.owner);
      }
      EXPECT_EQ(ReadRaw(aside.string()), "their words");
    }
    e.reset();
    auto again = Open();
    EXPECT_TRUE(Has(*again, kWo, u"我"));
  }
  EXPECT_TRUE(told.Get().empty());
  fs::remove_all(UserFolder());
}

// A complete side copy newer than the data file that loads (an interrupted
// save) is moved into Backup at the load, and the user is told so, naming
// Backup. When Backup cannot take it (a file of that name stands there),
// it stays where it is, byte for byte, over every save: no save is made,
// and the user is told once what to move; once the way is clear, the copy
// goes into Backup as it is and the save lands.
TEST_F(EntityTest, ANewerSideCopyIsKeptWhetherOrNotBackupCanTakeIt) {
  const std::string side = DataFile() + ".zvbak";
  const std::string wo = jxtest::CheckedEngineFile(Content({{kWo, u"我", 2}}));
  const std::string qi = jxtest::CheckedEngineFile(Content({{Pys({7}), u"七", 4}}));
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "Backup is a file" : "Backup can take it");
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
    WriteRaw(DataFile(), wo);
    fs::last_write_time(DataFile(), fs::file_time_type::clock::now() - std::chrono::hours(2));
    WriteRaw(side, qi);
    if (blocked) WriteRaw(UserFolder() + "Backup", "not a folder");
    Told told;
    auto e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Has(*e, kWo, u"我"));
    EXPECT_FALSE(e->FoundBadDataFile());
    if (!blocked) {
      ASSERT_EQ(told.Get().size(), 1u);
      EXPECT_EQ(told.Get()[0], "用户词库文件" + DataFile() + "旁有一次未完成的保存留下的副本，已原样移入" +
                                   UserFolder() + "Backup目录；其中的词没有载入，需要时可以从那里恢复");
      ASSERT_EQ(BackupCount(), 1u);
      EXPECT_EQ(ReadRaw(fs::directory_iterator(UserFolder() + "Backup")->path().string()), qi);
      EXPECT_FALSE(fs::exists(side));
      continue;
    }
    EXPECT_TRUE(told.Get().empty());
    t_error err;
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
      EXPECT_FALSE(e->Save(err));
      EXPECT_TRUE(Dirty(*e));
    }
    ASSERT_EQ(told.Get().size(), 1u);
    EXPECT_EQ(told.Get()[0], "保存用户词库时无法移开" + side + "，学到的词无法保存；请移走或改名它");
    EXPECT_EQ(ReadRaw(side), qi);
    EXPECT_EQ(ReadRaw(DataFile()), wo);
    fs::remove(UserFolder() + "Backup");
    ASSERT_TRUE(e->Save(err));
    EXPECT_FALSE(fs::exists(side));
    ASSERT_EQ(BackupCount(), 1u);
    EXPECT_EQ(ReadRaw(fs::directory_iterator(UserFolder() + "Backup")->path().string()), qi);
    e.reset();
    auto again = Open();
    EXPECT_TRUE(Has(*again, kWo, u"我"));
    EXPECT_TRUE(Has(*again, kNiHao, u"你好"));
  }
  fs::remove_all(UserFolder());
}

// A data file that cannot be opened, and a data folder that leaves no room
// for the data file's name in the engine's 260-unit paths: the user is told
// once which file or folder it is and that what is learned cannot be kept;
// what stands there is left as it was, and no other folder is written.
TEST_F(EntityTest, ADictionaryThatCannotBeKeptIsToldOnce) {
  // The long folders are nested from a short base (the runtime folder is
  // kept short whatever TMPDIR is), so that each row is the length it
  // names at any TMPDIR.
  const std::string base = jxtest::MakeRuntimeDir("long");
  const auto folderOf = [&base](size_t units) {
    std::string folder = base;
    while (folder.size() + 1 < units)
      folder += "/" + std::string(std::clamp<size_t>(units - folder.size() - 2, 1, 40), 'd');
    return folder + "/";
  };
  static std::u16string hooked;
  struct Unhook {
    ~Unhook() { t_userHooks::SetUserFolderHook(nullptr); }
  } unhook;
  const struct {
    const char* what;
    std::string folder;  // the user folder; empty: the usual one
    std::string told;
  } cases[] = {
      {"a folder in place of the data file", "",
       "用户词库文件" + DataFile() + "的位置上是一个文件夹，无法打开，学到的词无法保存；请移走或改名这个文件夹"},
      {"a folder without room for the file's name", folderOf(250), "路径过长，放不下用户词库文件ruzu_usr_v1.bin"},
      {"a folder past the bound", folderOf(300), "路径过长，放不下用户词库文件ruzu_usr_v1.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
    if (c.folder.empty()) {
      fs::create_directories(DataFile());
      WriteRaw(DataFile() + "/inside", "inside");
    } else {
      ASSERT_LT(base.size() + 2, 250u) << "the temporary folder leaves no room for the case";
      hooked = U16(c.folder);
      t_userHooks::SetUserFolderHook([] { return hooked; });
    }
    Told told;
    auto e = std::make_unique<t_usrDictEntity>(kBlock, nullptr, t_versionReg::vrUserDict);
    t_error err;
    t_lockerMemSharable lock;
    ASSERT_TRUE(e->Create(err, lock));
    LearnAndSaveThrice({e.get()});
    const std::vector<std::string> reports = told.Get();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(c.told), std::string::npos) << reports[0];
    if (c.folder.empty()) {
      EXPECT_EQ(ReadRaw(DataFile() + "/inside"), "inside");
      EXPECT_EQ(BackupCount(), 0u);
    } else {
      EXPECT_EQ(reports[0].find("用户目录" + c.folder), 0u) << reports[0];
      EXPECT_FALSE(fs::exists(c.folder + "ruzu_usr_v1.bin"));
      EXPECT_FALSE(fs::exists(DataFile()));
      t_userHooks::SetUserFolderHook(nullptr);
    }
  }
  fs::remove_all(UserFolder());
}

// A user folder with room for the main data file's name but not for a
// per-application one's: the main dictionary is saved, the per-application
// one writes nothing, and the user is told once, however many applications
// and saves there are.
TEST_F(EntityTest, APerApplicationNameThatDoesNotFitIsToldOnceAndTheMainIsSaved) {
  // At 235 units only the per-application names do not fit: they are told
  // once and the main dictionary is saved. At 250 the main name does not fit
  // either: its report alone is given, once.
  const struct {
    size_t length;
    const char* report;
    bool mainSaved;
  } rows[] = {{235, "路径过长，放不下分应用的用户词库文件", true},
              {250, "路径过长，放不下用户词库文件ruzu_usr_v1.bin", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    const std::string base = jxtest::MakeRuntimeDir("app");
    std::string folder = base;
    while (folder.size() + 1 < row.length)
      folder += "/" + std::string(std::clamp<size_t>(row.length - folder.size() - 2, 1, 40), 'd');
    folder += "/";
    ASSERT_EQ(folder.size(), row.length) << "the temporary folder leaves no room for the case";
    static std::u16string hooked;
    hooked = U16(folder);
    t_userHooks::SetUserFolderHook([] { return hooked; });
    struct Unhook {
      ~Unhook() { t_userHooks::SetUserFolderHook(nullptr); }
    } unhook;
    Told told;
    auto main = std::make_unique<t_usrDictEntity>(kBlock, nullptr, t_versionReg::vrUserDict);
    std::vector<std::unique_ptr<t_usrDictEntity>> apps;
    for (const char16_t* app : {u"gedit", u"kate"})
      apps.push_back(std::make_unique<t_usrDictEntity>((std::u16string(kBlock) + u"." + app).c_str(), app,
                                                       t_versionReg::vrUserDict));
    t_error err;
    t_lockerMemSharable lock;
    ASSERT_TRUE(main->Create(err, lock));
    for (auto& app : apps) ASSERT_TRUE(app->Create(err, lock));
    LearnAndSaveThrice({main.get(), apps[0].get(), apps[1].get()});
    const std::vector<std::string> reports = told.Get();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].find("用户目录" + folder + row.report), 0u) << reports[0];
    EXPECT_EQ(fs::is_regular_file(folder + "ruzu_usr_v1.bin"), row.mainSaved);
    EXPECT_TRUE(!fs::exists(folder + "usrapp") || fs::is_empty(folder + "usrapp"));
    main.reset();
    apps.clear();
    t_userHooks::SetUserFolderHook(nullptr);
    fs::remove_all(base);
  }
}

TEST_F(EntityTest, OldFormatAloneIsConverted) {
  ASSERT_TRUE(WriteChecked(UserFolder() + "ruzu_usr.bin",
                           Content({{kNiHao, u"你好", 2}, {kWo, u"我", 0}}, {n_usrDict::c_magicV0})));
  auto e = Open();
  EXPECT_TRUE(Has(*e, kNiHao, u"你好"));
  EXPECT_TRUE(Words(*e, kWo).empty());
  EXPECT_TRUE(fs::exists(DataFile()));
  EXPECT_TRUE(fs::exists(UserFolder() + "ruzu_usr.bin"));
}

TEST_F(EntityTest, AddRefusesWhatTheFileCannotHold) {
  auto e = Open();
  const std::u16string longWord(65, u'字');
  const t_bytes longPys = Pys({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                               23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
                               45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65});
  struct {
    t_bytes pys;
    std::u16string word;
    bool ok;
  } cases[] = {
      {kWo, std::u16string(64, u'字'), true},
      {kWo, longWord, false},
      {longPys, u"字", false},
      {Pys({-1}), u"字", false},
      {kWo, u"我1", false},
      {kWo, u"我 ", false},
      {kWo, u"", false},
      {kWo, u"ab\x3007", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Learn(*e, c.pys, c.word.c_str()), c.ok) << c.word.size();
}

TEST_F(EntityTest, DeleteRemovesTheWordFromBothHalves) {
  ASSERT_TRUE(WriteChecked(DataFile(), Content({{kWo, u"我", 2}})));
  auto e = Open();
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  ASSERT_TRUE(e->AddFromiCloud(err, lock, kWo.data(), u"我"));  // a second copy in the minor area
  EXPECT_TRUE(e->Delete(lock, kWo.data(), Word(u"我").data()));
  bool exists = true;
  int32_t id = 0;
  e->WordExists(lock, kWo.data(), Word(u"我").data(), exists, id);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(e->Delete(lock, kWo.data(), Word(u"我").data()));
}

TEST_F(EntityTest, ApplicationNamesMapToDistinctFiles) {
  const std::u16string names[] = {u"gedit", std::u16string(65, u'a'), std::u16string(66, u'a'), u""};
  std::vector<std::u16string> files;
  for (const std::u16string& name : names) {
    t_usrDictEntity e(kBlock, name.c_str(), t_versionReg::vrUserDict);
    t_error err;
    const char16_t* file = nullptr;
    ASSERT_TRUE(e.GetCurrentFileName(err, file, true));
    const std::u16string path(file);
    EXPECT_NE(path.find(u"/usrapp/ruzu_usr_v1."), std::u16string::npos);
    EXPECT_EQ(path.find(u"ruzu_usr_v1..bin"), std::u16string::npos);
    for (const std::u16string& other : files) EXPECT_NE(other, path);
    files.push_back(path);
  }
  t_addressDictEntity address(u"/tmp/com.zevra.inputmethod.jx/mem_address_dict", nullptr);
  t_error err;
  const char16_t* file = nullptr;
  ASSERT_TRUE(address.GetCurrentFileName(err, file, true));
  EXPECT_EQ(std::u16string(file), U16(UserFolder()) + u"ruzu_address.bin");
}

}  // namespace

namespace {

TEST_F(EntityTest, BackupRestoreAndListings) {
  auto e = Open();
  t_error err;
  const std::string dir = jxtest::MakeTempDir("bak");
  const t_path backup(U16(dir + "/copy.bin").c_str());
  t_usrDictEntity::e_backupResult result = t_usrDictEntity::e_backedUp;
  ASSERT_TRUE(e->Bakup(err, backup, result));
  EXPECT_EQ(result, t_usrDictEntity::e_noDataFile);
  EXPECT_FALSE(fs::exists(dir + "/copy.bin"));

  ASSERT_TRUE(Learn(*e, kWo, u"我"));
  WriteRaw(dir + "/copy.bin", "old");
  ASSERT_TRUE(e->Bakup(err, backup, result));
  EXPECT_EQ(result, t_usrDictEntity::e_backedUp);
  EXPECT_EQ(ReadRaw(dir + "/copy.bin"), ReadRaw(DataFile()));

  // Listing words still in the minor area: the save and reload bring them in.
  ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
  t_heap heap(0x1FFF8);
  t_usrEntry* entries = nullptr;
  int32_t count = 0;
  ASSERT_TRUE(e->GetNUsrWords(err, heap, entries, count));
  EXPECT_EQ(count, 2);

  // Restore replaces everything, unsaved words included.
  ASSERT_TRUE(Learn(*e, Pys({7}), u"七"));
  ASSERT_TRUE(e->Restore(err, backup));
  EXPECT_TRUE(Has(*e, kWo, u"我"));
  EXPECT_TRUE(Words(*e, kNiHao).empty());
  EXPECT_TRUE(Words(*e, Pys({7})).empty());
  EXPECT_FALSE(e->Restore(err, t_path()));

  // Import into a missing data file copies the converted file into place.
  fs::remove(DataFile());
  t_versionReg::Notify(t_versionReg::vrUserDict);
  ASSERT_TRUE(e->CheckVersion(err, false));
  ASSERT_TRUE(WriteChecked(dir + "/in.bin", Content({{kNiHao, u"你好"}, {kNiHao, u"拟好"}})));
  int32_t imported = 0;
  ASSERT_TRUE(e->Import(err, t_path(U16(dir + "/in.bin").c_str()), nullptr, imported));
  EXPECT_EQ(imported, 2);
  EXPECT_EQ(Words(*e, kNiHao).size(), 2u);
  EXPECT_FALSE(fs::exists(dir + "/in.bin.tempImport"));
  // A file that cannot be converted leaves the data file alone.
  WriteRaw(dir + "/bad.bin", "junkjunkjunk");
  const std::string before = ReadRaw(DataFile());
  EXPECT_FALSE(e->Import(err, t_path(U16(dir + "/bad.bin").c_str()), nullptr, imported));
  EXPECT_EQ(ReadRaw(DataFile()), before);
  EXPECT_FALSE(fs::exists(dir + "/bad.bin.tempImport"));
}

}  // namespace

namespace {

// A data file with one flipped byte: in the header's magic, or in the
// length of its first word (the header is then valid and the body is not).
std::string Damaged(bool inHeader) {
  std::string bytes = Content({{kNiHao, u"你好", 3, 0, 5}});
  if (inHeader) {
    bytes[0] = static_cast<char>(bytes[0] ^ 0x01);
  } else {
    bytes[48 + 4 + 2 + 4] = '\x7f';
  }
  return bytes;
}

void WriteAged(const std::string& path, const std::string& bytes, int hoursOld) {
  fs::create_directories(fs::path(path).parent_path());
  if (bytes.rfind(std::string(reinterpret_cast<const char*>(&n_usrDict::c_magicV1), 4), 0) == 0) {
    ASSERT_TRUE(WriteChecked(path, bytes));
  } else {
    WriteRaw(path, bytes);
  }
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursOld));
}

// Loads a damaged data file with the logged lines captured.
std::unique_ptr<t_usrDictEntity> OpenCapturing(std::string& log) {
  ::testing::internal::CaptureStderr();
  auto e = std::make_unique<t_usrDictEntity>(kBlock, nullptr, t_versionReg::vrUserDict);
  t_error err;
  t_lockerMemSharable lock;
  const bool created = e->Create(err, lock);
  if (created) e->CheckVersion(err, false);
  log = ::testing::internal::GetCapturedStderr();
  return created ? std::move(e) : nullptr;
}

// Before the engine starts empty on a damaged data file, it loads the best
// readable copy it keeps of it: the newest copy of the whole file, else the
// newest per-application dictionary; it logs which, or that none was found.
TEST_F(EntityTest, DamagedFileIsReplacedByTheBestReadableCopy) {
  const std::string bak = DataFile() + ".bak";
  const std::string side = DataFile() + ".zvbak";
  const std::string aside = UserFolder() + "Backup/ruzu_usr_v1_20250101_101010.bin";
  const std::string app = UserFolder() + "usrapp/ruzu_usr_v1.abcd.bin";
  const std::string wo = Content({{kWo, u"我", 2}});
  const std::string qi = Content({{Pys({7}), u"七", 4}});
  const std::string junk = "not a dictionary, not at all";
  struct t_file {
    std::string path;
    std::string bytes;
    int hoursOld;
  };
  struct {
    const char* what;
    std::vector<t_file> files;
    std::string loaded;  // empty: nothing could be
    const char16_t* word;
  } cases[] = {
      {"the newest copy of the whole file", {{bak, wo, 3}, {aside, qi, 2}}, aside, u"七"},
      {"an unreadable newest copy is passed over", {{bak, wo, 3}, {aside, junk, 1}}, bak, u"我"},
      {"the side copy of an interrupted save", {{side, qi, 1}, {bak, wo, 2}}, side, u"七"},
      {"a whole copy before a newer per-application one", {{bak, wo, 9}, {app, qi, 1}}, bak, u"我"},
      {"a per-application copy when there is no other", {{app, qi, 1}}, app, u"七"},
      {"nothing readable", {{bak, junk, 1}, {app, junk, 1}}, "", nullptr},
  };
  for (bool inHeader : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inHeader ? ", damaged header" : ", damaged body"));
      fs::remove_all(UserFolder());
      // The data file first: writing a checked file passes through its side copy.
      WriteAged(DataFile(), Damaged(inHeader), 0);
      for (const t_file& f : c.files) WriteAged(f.path, f.bytes, f.hoursOld);
      std::string log;
      auto e = OpenCapturing(log);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->FoundBadDataFile());
      EXPECT_EQ(e->GetLoadResult() & 2u, 2u);
      EXPECT_TRUE(Words(*e, kNiHao).empty());
      // The damaged file is kept aside as it was.
      bool kept = false;
      for (const auto& entry : fs::directory_iterator(UserFolder() + "Backup"))
        kept = kept || ReadRaw(entry.path().string()).starts_with(Damaged(inHeader));
      EXPECT_TRUE(kept);
      EXPECT_NE(log.find(DataFile()), std::string::npos) << log;
      if (c.loaded.empty()) {
        EXPECT_NE(log.find("没有可读的备份"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(DataFile()));
        continue;
      }
      EXPECT_NE(log.find("已载入备份" + c.loaded), std::string::npos) << log;
      EXPECT_TRUE(Has(*e, c.word == std::u16string(u"我") ? kWo : Pys({7}), c.word));
      // The copy is in place as a checked data file; it is not dirty, and
      // a copy other than the side copy stays where it was.
      t_fileBufferRead verified;
      t_error err;
      EXPECT_TRUE(verified.Open(err, t_path(U16(DataFile()).c_str()), nullptr, t_fileBufferRead::e_verifyBlock));
      EXPECT_FALSE(Dirty(*e));
      if (c.loaded != side) {
        EXPECT_TRUE(fs::exists(c.loaded));
      }
    }
  }
}

// What the Backup folder holds, sorted: each file named by the name of the
// known content it holds, else by its size.
using t_known = std::vector<std::pair<std::string, std::string>>;

// The name of known bytes, or their size.
std::string Label(const t_known& known, const std::string& bytes) {
  const auto match = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.second == bytes; });
  return match != known.end() ? match->first : std::to_string(bytes.size()) + " other bytes";
}

std::vector<std::string> SetAside(const t_known& known) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(UserFolder() + "Backup", ec), end; !ec && it != end; it.increment(ec))
    out.push_back(Label(known, ReadRaw(it->path().string())));
  std::sort(out.begin(), out.end());
  return out;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// With no data file, the side copy an interrupted save left is read in its
// place, judged as the data file is: a good one loads with its words, one
// that proves bad is set aside into Backup with the report and the copies
// are tried. With both files bad, each is set aside, the copies are tried
// once and one report names the data file. A side copy is never lost: one
// not loaded is moved into Backup before another copy is put in place, and
// one read in place of the data file goes there as it is at the save.
TEST_F(EntityTest, TheSideCopyIsJudgedAsTheDataFileIs) {
  const std::string side = DataFile() + ".zvbak";
  const std::string bak = DataFile() + ".bak";
  const std::string app = UserFolder() + "usrapp/ruzu_usr_v1.abcd.bin";
  const std::string qi = jxtest::CheckedEngineFile(Content({{Pys({7}), u"七", 4}}));
  const std::string wo = jxtest::CheckedEngineFile(Content({{kWo, u"我", 2}}));
  const std::string tail = qi + std::string(12, '\x5a');
  std::vector<t_fileWord> many;
  for (int16_t i = 0; i < 40; ++i) many.push_back({Pys({static_cast<int16_t>(1000 + i)}), u"字字"});
  const std::string full = jxtest::CheckedEngineFile(Content(many));
  const std::string half = full.substr(0, full.size() / 2);
  const std::string cut = full.substr(0, full.size() * 3 / 4);
  const std::string badHeader = Damaged(true);
  const std::string badBody = jxtest::CheckedEngineFile(Damaged(false));
  const std::vector<std::pair<std::string, std::string>> known = {
      {"qi", qi}, {"half", half}, {"cut", cut}, {"bad header", badHeader}, {"bad body", badBody}};
  struct t_file {
    std::string path;
    std::string bytes;  // as they lie on disk
    int hoursOld;
  };
  struct {
    const char* what;
    std::vector<t_file> files;
    std::vector<std::string> setAside;  // what Backup holds after the load (known)
    std::string named;                  // the file the report names; empty: no report
    std::string loaded;                 // the copy loaded; empty: none
    t_bytes pys;                        // a word the dictionary holds after the load
    const char16_t* word;
  } cases[] = {
      {"a good side copy", {{side, qi, 1}}, {}, "", "", Pys({7}), u"七"},
      {"a side copy with a small tail", {{side, tail, 1}}, {}, "", "", Pys({7}), u"七"},
      {"a data file with a small tail", {{DataFile(), tail, 1}}, {}, "", "", Pys({7}), u"七"},
      {"a side copy cut in half", {{side, half, 1}}, {"half"}, side, "", {}, nullptr},
      // Cut after the header's least content: the words read before the
      // cut stay and are saved.
      {"a side copy cut at three quarters", {{side, cut, 1}}, {"cut"}, side, "", Pys({1000}), u"字字"},
      {"a data file cut at three quarters", {{DataFile(), cut, 1}}, {"cut"}, DataFile(), "", Pys({1000}), u"字字"},
      // The data file is loaded; the side copy is kept in Backup before a
      // save writes through its name.
      {"a data file and a newer complete side copy", {{DataFile(), wo, 2}, {side, qi, 1}}, {"qi"}, "", "", kWo, u"我"},
      {"a side copy with a bad header, a per-application copy",
       {{side, badHeader, 1}, {app, wo, 2}},
       {"bad header"},
       side,
       app,
       kWo,
       u"我"},
      {"a side copy cut in half, a per-application copy",
       {{side, half, 1}, {app, wo, 2}},
       {"half"},
       side,
       app,
       kWo,
       u"我"},
      {"both files bad",
       {{DataFile(), badHeader, 0}, {side, half, 1}},
       {"bad header", "half"},
       DataFile(),
       "",
       {},
       nullptr},
      {"both files bad, a per-application copy",
       {{DataFile(), badBody, 0}, {side, half, 1}, {app, wo, 2}},
       {"bad body", "half"},
       DataFile(),
       app,
       kWo,
       u"我"},
      {"a damaged data file and a newer side copy",
       {{DataFile(), badHeader, 2}, {bak, wo, 3}, {side, qi, 1}},
       {"bad header", "qi"},
       DataFile(),
       side,
       Pys({7}),
       u"七"},
      {"a damaged data file, an older side copy and a newer whole copy",
       {{DataFile(), badHeader, 0}, {bak, wo, 1}, {side, qi, 3}},
       {"bad header", "qi"},
       DataFile(),
       bak,
       kWo,
       u"我"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder() + "usrapp");
    for (const t_file& f : c.files) {
      WriteRaw(f.path, f.bytes);
      fs::last_write_time(f.path, fs::file_time_type::clock::now() - std::chrono::hours(f.hoursOld));
    }
    std::string log;
    auto e = OpenCapturing(log);
    ASSERT_NE(e, nullptr);
    const bool reported = !c.named.empty();
    EXPECT_EQ(e->FoundBadDataFile(), reported);
    EXPECT_EQ((e->GetLoadResult() & 2u) != 0, reported);
    EXPECT_EQ(Occurrences(log, "无效，已移入Backup目录"), reported ? 1u : 0u) << log;
    if (reported) {
      // Nothing loaded: the report says what was kept of the file read.
      int kept = 0;
      for (int16_t i = 0; i < 40; ++i) kept += Has(*e, Pys({static_cast<int16_t>(1000 + i)}), u"字字") ? 1 : 0;
      const std::string outcome = !c.loaded.empty() ? "已载入备份" + c.loaded
                                  : kept > 0
                                      ? "没有可读的备份，已保留该文件损坏处之前读出的" + std::to_string(kept) + "个词"
                                      : "没有可读的备份，词库从空开始";
      EXPECT_NE(log.find("用户词库文件" + c.named + "无效，已移入Backup目录；" + outcome), std::string::npos) << log;
    }
    std::vector<std::string> setAside = c.setAside;
    std::sort(setAside.begin(), setAside.end());
    EXPECT_EQ(SetAside(known), setAside);
    if (c.word != nullptr) {
      EXPECT_TRUE(Has(*e, c.pys, c.word));
    }
    // What is learned now is saved with what was loaded; what was set
    // aside stays in Backup, and a side copy read in place of the data file
    // joins it as it is: a save removes nothing it did not make.
    ASSERT_TRUE(Learn(*e, kNiHao, u"你好"));
    if (fs::exists(side)) {
      setAside.push_back(Label(known, ReadRaw(side)));
      std::sort(setAside.begin(), setAside.end());
    }
    t_error err;
    ASSERT_TRUE(e->Save(err));
    EXPECT_FALSE(fs::exists(side));
    e.reset();
    auto again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->FoundBadDataFile());
    EXPECT_TRUE(Has(*again, kNiHao, u"你好"));
    if (c.word != nullptr) {
      EXPECT_TRUE(Has(*again, c.pys, c.word));
    }
    EXPECT_EQ(SetAside(known), setAside);
  }
  fs::remove_all(UserFolder());
}

// What stands where the data file or the old-format file belongs, or as the
// side copy read when there is no data file, and can never be read (a FIFO,
// a damaged old-format file, a file too large for the reader or for any
// image, a bad header, more bytes than the header's counts can describe) is
// set aside as a damaged data file is, with the same report, and judged
// without reading it whole; the engine starts empty and keeps what it
// learns from then on.
// The peak of the process's resident memory in KiB (VmHWM), or -1.
long PeakMemoryKiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Starts the peak over from the resident memory now; false when the system
// does not allow it.
bool ResetPeakMemory() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return out.good() && PeakMemoryKiB() >= 0;
}

TEST_F(EntityTest, UnreadableDataAndOldFormatFilesAreSetAside) {
  const std::string old = UserFolder() + "ruzu_usr.bin";
  t_fileLayout v0;
  v0.magic = n_usrDict::c_magicV0;
  std::string damagedOld = Content({{kNiHao, u"你好", 3, 0, 5}}, v0);
  damagedOld[48 + 4 + 2 + 4] = '\x7f';  // first word length: odd
  enum Kind { fifo, damaged, grown, zeros };
  constexpr std::uintmax_t GiB = std::uintmax_t{1} << 30;
  const struct {
    const char* what;
    std::string path;
    Kind kind;
    std::uintmax_t size;  // sparse, for grown and zeros
  } cases[] = {
      {"a FIFO as the data file", DataFile(), fifo, 0},
      {"a FIFO as the old-format file", old, fifo, 0},
      {"a damaged old-format file", old, damaged, 0},
      // Larger than the file reader takes: once it was left in place,
      // nothing loaded and nothing learned was kept.
      {"a data file over the reader's size cap", DataFile(), grown, 10 * GiB},
      // Larger than any image but under the reader's cap: once read whole
      // (half a minute, gigabytes of memory) before the header was looked
      // at.
      {"a zero-filled data file over the image cap", DataFile(), zeros, 3 * GiB},
      {"a dictionary followed by zeros over the image cap", DataFile(), grown, 3 * GiB},
      {"a zero-filled old-format file over the image cap", old, zeros, 3 * GiB},
      // Under the image cap: the header says it is no dictionary, or that
      // its counts describe far fewer bytes.
      {"a zero-filled data file under the image cap", DataFile(), zeros, GiB},
      {"a dictionary with more bytes than its counts describe", DataFile(), grown, GiB},
      // With no data file, the side copy an interrupted save left is read in
      // its place: once read whole without a look at its header (a minute,
      // gigabytes of memory) and, when it proved bad, left in place without
      // a word.
      {"a zero-filled side copy over the image cap", DataFile() + ".zvbak", zeros, 3 * GiB},
      {"a FIFO as the side copy", DataFile() + ".zvbak", fifo, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
    if (c.kind == fifo) {
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
    } else if (c.kind == damaged) {
      ASSERT_TRUE(WriteChecked(c.path, damagedOld));
    } else {
      ASSERT_TRUE(WriteChecked(c.path, c.kind == grown ? Content({{kNiHao, u"你好", 3, 0, 5}}) : std::string()));
      fs::resize_file(c.path, c.size);
    }
    // In a child, so that a reader blocking on the FIFO fails the case
    // instead of holding the test program.
    const int code = jxtest::RunInChild([&c] {
      ::alarm(60);
      // The file and the copies tried are judged before anything reads
      // them whole: the peak of resident memory stays far below their size.
      const bool measured = ResetPeakMemory();
      const long before = PeakMemoryKiB();
      std::string log;
      auto e = OpenCapturing(log);
      if (e == nullptr) return 10;
      if (measured && PeakMemoryKiB() - before > 256 * 1024) return 16;
      if (!e->FoundBadDataFile() || (e->GetLoadResult() & 2u) == 0) return 11;
      if (log.find("用户词库文件" + c.path + "无效，已移入Backup目录；没有可读的备份") == std::string::npos) return 12;
      if (!e->IsValid() || !Learn(*e, kWo, u"我")) return 13;
      // What is learned now is saved and loads again.
      t_error err;
      if (!e->Save(err) || !fs::is_regular_file(DataFile())) return 14;
      e.reset();
      auto again = Open();
      return again != nullptr && Has(*again, kWo, u"我") ? 0 : 15;
    });
    EXPECT_EQ(code, 0);
    // Set aside: what is there now is the dictionary written since.
    const fs::file_status now = fs::symlink_status(c.path);
    EXPECT_TRUE(!fs::exists(now) || (fs::is_regular_file(now) && fs::file_size(c.path) < (1u << 20)));
    EXPECT_EQ(BackupCount(), 1u);
  }
  fs::remove_all(UserFolder());
}

// A valid dictionary grown large by learning passes the judgement before
// reading (its counts describe it exactly) and loads with its words; what
// is learned on top is saved and loads again.
TEST_F(EntityTest, ADictionaryGrownByLearningLoadsWithItsWords) {
  // 80,000 pinyin of four words each: a file of about 6.5 MB, above the
  // size from which the image is sized from the file.
  constexpr int pinyin = 80000;
  std::vector<t_fileWord> words;
  for (int i = 0; i < pinyin; ++i)
    for (char16_t k = 0; k < 4; ++k)
      words.push_back({Pys({static_cast<int16_t>(1000 + i / 64), static_cast<int16_t>(i % 64)}),
                       std::u16string(4, static_cast<char16_t>(0x4E00 + k))});
  ASSERT_TRUE(WriteChecked(DataFile(), Content(words)));
  ASSERT_GT(fs::file_size(DataFile()), std::uintmax_t{0x500000});
  const auto nth = [](int i) { return Pys({static_cast<int16_t>(1000 + i / 64), static_cast<int16_t>(i % 64)}); };
  auto e = Open();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->FoundBadDataFile());
  EXPECT_EQ(BackupCount(), 0u);
  EXPECT_TRUE(Has(*e, nth(0), u"一一一一"));
  EXPECT_TRUE(Has(*e, nth(pinyin - 1), u"七七七七"));
  ASSERT_TRUE(Learn(*e, kWo, u"我"));
  t_error err;
  ASSERT_TRUE(e->Save(err));
  e.reset();
  auto again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->FoundBadDataFile());
  EXPECT_TRUE(Has(*again, kWo, u"我"));
  EXPECT_TRUE(Has(*again, nth(pinyin / 2), u"丂丂丂丂"));
  EXPECT_TRUE(Has(*again, nth(pinyin - 1), u"七七七七"));
  EXPECT_EQ(BackupCount(), 0u);
  fs::remove_all(UserFolder());
}

// A copy too large for the image sized from the damaged file is put in
// place at once and loaded by the next check.
TEST_F(EntityTest, LargerCopyOfADamagedFileLoadsAtTheNextCheck) {
  std::vector<t_fileWord> many;
  for (int16_t i = 0; i < 2000; ++i) many.push_back({Pys({static_cast<int16_t>(1000 + i)}), u"字"});
  WriteAged(DataFile() + ".bak", Content(many), 1);
  WriteAged(DataFile(), Damaged(false), 0);
  std::string log;
  auto e = OpenCapturing(log);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(log.find("已载入备份" + DataFile() + ".bak"), std::string::npos) << log;
  EXPECT_FALSE(Dirty(*e));
  EXPECT_FALSE(Has(*e, Pys({1000}), u"字"));
  t_error err;
  ASSERT_TRUE(e->CheckVersion(err, false));
  EXPECT_TRUE(Has(*e, Pys({1000}), u"字"));
  EXPECT_TRUE(Has(*e, Pys({2999}), u"字"));
}

// The word and pinyin of number i in the replay tests: a pinyin of its own.
t_bytes NthPys(int i) { return Pys({static_cast<int16_t>(1000 + i)}); }
std::u16string NthWord(int i) { return std::u16string(1, static_cast<char16_t>(0x4E00 + i)); }

bool Learned(t_usrDictEntity& e, int i) {
  t_error err;
  t_lockerMemSharable lock;
  bool exists = false;
  int32_t id = 0;
  return lock.Lock(err) && e.WordExists(lock, NthPys(i).data(), Word(NthWord(i)).data(), exists, id) && exists;
}

int CountLearned(t_usrDictEntity& e, int first, int count) {
  int n = 0;
  for (int i = first; i < first + count; ++i) n += Learned(e, i) ? 1 : 0;
  return n;
}

class ReplayTest : public EntityTest {
 protected:
  static bool LearnNth(t_usrDictEntity& e, int first, int count) {
    for (int i = first; i < first + count; ++i)
      if (!Learn(e, NthPys(i), NthWord(i).c_str())) return false;
    return true;
  }

  // The other process: loads, deletes words 0 to count - 1, saves and
  // announces.
  static int OtherDeletesFirst(int count) {
    auto other = Open();
    if (other == nullptr) return 1;
    t_error err;
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return 2;
    for (int i = 0; i < count; ++i)
      if (!other->Delete(lock, NthPys(i).data(), Word(NthWord(i)).data())) return 3;
    lock.Unlock();
    if (!other->Save(err)) return 4;
    t_versionReg::Notify(t_versionReg::vrUserDict);
    return 0;
  }

  // This side: a file of 300 words, all raised here, and 400 new words
  // learned here (800 of the minor area's 1,024 blocks). The other side
  // then deletes the 300, so that the replay needs 1,400 blocks.
  void FillBeyondTheMinorArea(std::unique_ptr<t_usrDictEntity>& e) {
    std::vector<t_fileWord> file;
    for (int i = 0; i < 300; ++i) file.push_back({NthPys(i), NthWord(i), 3});
    ASSERT_TRUE(WriteChecked(DataFile(), Content(file)));
    e = Open();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(LearnNth(*e, 0, 700));
    ASSERT_EQ(jxtest::RunInChild([] { return OtherDeletesFirst(300); }), 0);
  }

  // Every word of this side is in the file, as the other process reads it.
  static int OtherSeesAll(int count) {
    auto other = Open();
    return other != nullptr && CountLearned(*other, 0, count) == count ? 0 : 1;
  }
};

// Another process's change to a word that this side changed too and has
// not saved: this side's change is played after the other's.
TEST_F(ReplayTest, ChangesOfTheSameWordOnBothSides) {
  using t_side = bool (*)(t_usrDictEntity&);
  const t_side raise = [](t_usrDictEntity& e) { return Learn(e, kNiHao, u"你好"); };
  const t_side remove = [](t_usrDictEntity& e) {
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && e.Delete(lock, kNiHao.data(), Word(u"你好").data());
  };
  struct {
    const char* what;
    t_side here;
    t_side there;
    bool kept;
    uint32_t freqSum;  // 我 counts 2
  } cases[] = {
      // The word is learned again: the use here is not lost.
      {"the other side deletes a word raised here", raise, remove, true, 3},
      {"a deletion here is carried over the reload", remove, raise, false, 2},
      {"both sides delete the word", remove, remove, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteChecked(DataFile(), Content({{kNiHao, u"你好", 3, 0, 5}, {kWo, u"我", 2, 0, 6}})));
    t_versionReg::Notify(t_versionReg::vrUserDict);
    auto e = Open();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(c.here(*e));
    const t_side there = c.there;
    ASSERT_EQ(jxtest::RunInChild([there] {
                auto other = Open();
                t_error err;
                if (other == nullptr || !there(*other) || !Learn(*other, Pys({7}), u"七") || !other->Save(err))
                  return 1;
                t_versionReg::Notify(t_versionReg::vrUserDict);
                return 0;
              }),
              0);
    t_error err;
    ASSERT_TRUE(e->CheckVersion(err, false));
    EXPECT_EQ(Has(*e, kNiHao, u"你好"), c.kept);
    EXPECT_TRUE(Has(*e, kWo, u"我"));
    EXPECT_TRUE(Has(*e, Pys({7}), u"七"));
    {
      t_lockerMemSharable lock;
      ASSERT_TRUE(lock.Lock(err));
      EXPECT_EQ(e->FreqSum(lock), c.freqSum + 1);  // and 七 once
    }
    ASSERT_TRUE(e->Save(err));
    t_versionReg::Notify(t_versionReg::vrUserDict);
    const bool kept = c.kept;
    EXPECT_EQ(jxtest::RunInChild([kept] {
                auto other = Open();
                return other != nullptr && Has(*other, kNiHao, u"你好") == kept && Has(*other, Pys({7}), u"七") ? 0 : 1;
              }),
              0);
  }
}

// A replay that fills the minor block area saves what it holds, loads the
// saved file and plays the rest, as learning does.
TEST_F(ReplayTest, ReplayPastAFullMinorAreaKeepsEveryWord) {
  std::unique_ptr<t_usrDictEntity> e;
  FillBeyondTheMinorArea(e);
  t_error err;
  ASSERT_TRUE(e->CheckVersion(err, false));
  EXPECT_EQ(CountLearned(*e, 0, 700), 700);
  // Those that did not fit in the first load were saved with it.
  EXPECT_GT(CountLearned(*Open(), 0, 700), 500);
  ASSERT_TRUE(e->Save(err));
  t_versionReg::Notify(t_versionReg::vrUserDict);
  EXPECT_EQ(jxtest::RunInChild([] { return OtherSeesAll(700); }), 0);
}

// When the full image cannot be saved, the changes that did not fit wait
// in the journal: a later save writes what the image holds and the reload
// it announces plays them.
TEST_F(ReplayTest, ReplayThatCannotSaveKeepsTheRestForTheNextLoad) {
  std::unique_ptr<t_usrDictEntity> e;
  FillBeyondTheMinorArea(e);
  BlockSaves();
  t_error err;
  ASSERT_TRUE(e->CheckVersion(err, false));
  const int first = CountLearned(*e, 0, 700);
  EXPECT_GT(first, 500);
  EXPECT_LT(first, 700);
  EXPECT_TRUE(Dirty(*e));
  UnblockSaves();
  ASSERT_TRUE(e->Save(err));
  ASSERT_TRUE(e->CheckVersion(err, false));
  EXPECT_EQ(CountLearned(*e, 0, 700), 700);
  ASSERT_TRUE(e->Save(err));
  t_versionReg::Notify(t_versionReg::vrUserDict);
  EXPECT_EQ(jxtest::RunInChild([] { return OtherSeesAll(700); }), 0);
}

}  // namespace

}  // namespace t_usrDictEntity_test
