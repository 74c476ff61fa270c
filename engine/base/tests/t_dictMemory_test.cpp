/*
 * Tests memory images built from data files. t_renewableMemory builds an image through a renewer
 * that reads a user file, records a version in t_versionReg, and rebuilds when another process
 * announces a newer version or grows the block. It can also share one block between processes.
 * Child processes started with jxtest helpers play that other process, and MemoryLockIsFree probes
 * from a child whether the global memory lock is held. Further tests cover read-only data through
 * t_renewerStaticMemAdp, the named dictionary mutex, t_filemapAsync images built by a subclass,
 * and t_attacher.
 */
#include "base/t_dictMemory.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ZVCrossProcessDir.h"
#include "base/t_attacher.h"
#include "base/t_dictProcMutex.h"
#include "base/t_filemapAsync.h"
#include "base/t_renewableMemory.h"
#include "base/t_renewerLoadAdp.h"
#include "base/t_renewerStaticMemAdp.h"
#include "base/t_userHooks.h"
#include "testsupport/jx_test_support.h"

namespace t_dictMemory_test {
namespace {

namespace fs = std::filesystem;
using t_memLock = t_lockerMemSharable;

// All tests share this one version slot, so each test reads the counter fresh rather than assuming
// a value.
constexpr auto kSerial = t_versionReg::vrFixFirst;
// Stands for no id; BaseAndBlockNames shows that it leaves the base name without a suffix.
constexpr unsigned int kNoId = 0xFFFFFFFFu;

// Expects XDG_DATA_HOME to be set; FileRenewer finds the files written here by their bare names.
std::string UserFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput/"; }

void WriteUserFile(const std::string& name, const std::string& bytes) {
  fs::create_directories(UserFolder());
  std::ofstream(UserFolder() + name, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using jxtest::Utf8;

// Runs body in a child and reports whether it exited with 0 within the time;
// a child still waiting (on a lock held here) is killed.
bool ChildSucceedsWithin(const std::function<int()>& body, int seconds = 10) {
  return jxtest::WaitChildWithin(jxtest::SpawnChild(body), std::chrono::seconds(seconds)) == 0;
}

// Another process may take the global shared-memory lock right now.
bool MemoryLockIsFree() {
  // The child takes the lock. If this process holds it, the child blocks until it is killed after
  // 10 seconds, and the result is false.
  return ChildSucceedsWithin([] {
    t_error err;
    t_memLock lock;
    return lock.Lock(err) ? 0 : 1;
  });
}

class DictMemory : public testing::Test {
 protected:
  void SetUp() override {
    t_error err;
    // Every test locks shared memory and reads versions, so both the lock and the registry are set
    // up before any block is built.
    ASSERT_TRUE(t_memSharable_t<t_memLock>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
  }
  // Removes the empty-folder hook that AFailedBuildLeavesNoImageAndIsRetried installs, even when
  // that test stops early.
  void TearDown() override { t_userHooks::SetUserFolderHook(nullptr); }
};

// A user data file read whole; a missing file is the empty image, a file
// that starts with "BAD" does not load.
class FileRenewer : public t_renewerLoadAdp {
 public:
  explicit FileRenewer(const char16_t* file) : t_renewerLoadAdp(file, false), m_mutex(file) {}
  using t_renewerLoadAdp::Load;

  // Counts each call and runs onLoad before reading, so a test can probe the lock during a load.
  // One extra byte is allocated so that an empty file still asks for a nonzero block; the buffer
  // is not freed here.
  bool Load(t_error&, const t_path& path, unsigned char*& data, unsigned long& size) override {
    ++loads;
    if (onLoad) onLoad();
    const std::string bytes = ReadFile(Utf8(path.sz()));
    if (bytes.rfind("BAD", 0) == 0) return false;
    size = bytes.size();
    data = static_cast<unsigned char*>(std::malloc(bytes.size() + 1));
    std::memcpy(data, bytes.data(), bytes.size());
    return true;
  }
  bool IsFull(const unsigned char*, unsigned long) override { return full; }
  // Keeps the old bytes at the front and zeros the new tail; the tail length is unsigned, so
  // newSize must not be below oldSize.
  bool ReLayoutMem(t_error&, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                   unsigned long newSize) override {
    if (failRelayout) return false;
    std::memcpy(newImage, oldImage, oldSize);
    std::memset(newImage + oldSize, 0, newSize - oldSize);
    return true;
  }
  t_mutex* GetProcMutex() override { return m_mutex.GetProcMutex(); }

  int loads = 0;
  bool full = false;
  bool failRelayout = false;
  std::function<void()> onLoad;

 private:
  t_dictProcMutex m_mutex;
};

// The image as text, under the memory lock.
std::string Image(t_renewableMemory& mem, unsigned long minSize = 0) {
  t_error err;
  t_memLock lock;
  unsigned char* image = nullptr;
  // Returns "<fail>" when the lock or the image cannot be had, and a nonzero minSize asks for an
  // image at least that big. Only GetSize bytes are returned, not the zero guard after them.
  if (!lock.Lock(err) || !mem.GetBasePtr(err, lock, image, minSize)) return "<fail>";
  return std::string(reinterpret_cast<char*>(image), size_t(mem.GetSize()));
}

// Overwrites the start of this process's image without touching the file, so a later read shows
// whether the image was kept or rebuilt.
void Poke(t_renewableMemory& mem, const std::string& text) {
  t_error err;
  t_memLock lock;
  unsigned char* image = nullptr;
  ASSERT_TRUE(lock.Lock(err) && mem.GetBasePtr(err, lock, image, 0));
  std::memcpy(image, text.data(), text.size());
}

TEST_F(DictMemory, FirstAccessBuildsTheImageFromTheFile) {
  std::string content(1000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = char('a' + i % 26);
  WriteUserFile("words.dat", content);
  FileRenewer renewer(u"words.dat");
  // The file is read without the memory lock: another process can take it.
  bool lockFreeDuringLoad = false;
  // Runs in the middle of Load, where the probe starts a child that tries the lock.
  renewer.onLoad = [&] { lockFreeDuringLoad = MemoryLockIsFree(); };
  t_renewableMemory mem(&renewer, u"dm_words", kSerial, kNoId);
  // Building waits for the first access.
  EXPECT_FALSE(mem.IsValid());

  EXPECT_EQ(Image(mem), content);
  EXPECT_TRUE(lockFreeDuringLoad);
  t_error err;
  t_memLock lock;
  ASSERT_TRUE(lock.Lock(err));
  EXPECT_EQ(mem.GetSize(), 1000);
  // The test expects 64 zero bytes after the 1000 image bytes.
  const unsigned char* guard = mem.GetCurrentBasePtr(lock) + 1000;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(guard), 64), std::string(64, '\0'));
  EXPECT_FALSE(mem.IsOutOfRange(lock));
  const int32_t counter = t_versionReg::GetVersion(kSerial);
  EXPECT_EQ(mem.GetVer(lock), counter + 1);
  EXPECT_TRUE(mem.IsVersionUpToDate());
  lock.Unlock();

  EXPECT_EQ(Image(mem), content);
  EXPECT_EQ(renewer.loads, 1);  // up to date: no second read
}

TEST_F(DictMemory, GrowingKeepsTheImageThisProcessMadeRoomFor) {
  const struct {
    size_t fileSize;
    unsigned long minSize;
    bool full;
    int grownSize;
  } cases[] = {
      {1000, 2500, false, 3000},  // 2,000, then 3,000
      {1000, 0, true, 2000},      // the loader asks for room
      {1000, 1000, false, 1000},  // big enough already
      {0, 100, false, 100},       // an empty image grows to the minimum
      {0, 0, true, 64},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minSize);
    // One file per case, grow0.dat to grow4.dat, so no case meets the block or file of an earlier
    // one.
    const std::u16string file = u"grow" + std::u16string(1, char16_t(u'0' + n++)) + u".dat";
    WriteUserFile(Utf8(file.c_str()), std::string(c.fileSize, 'f'));
    FileRenewer renewer(file.c_str());
    t_renewableMemory mem(&renewer, file.c_str(), kSerial, kNoId);
    ASSERT_EQ(Image(mem).size(), c.fileSize);
    // An empty image has no room for the marker.
    if (c.fileSize > 0) Poke(mem, "unsaved");
    const int32_t before = t_versionReg::GetVersion(kSerial);

    renewer.full = c.full;
    const std::string grown = Image(mem, c.minSize);
    // Cleared so that later accesses do not ask for room again.
    renewer.full = false;
    ASSERT_EQ(int(grown.size()), c.grownSize);
    if (c.fileSize > 0) {
      EXPECT_EQ(grown.substr(0, 7), "unsaved");
    }
    const bool grew = size_t(c.grownSize) != c.fileSize;
    // Growth bumps the version once; the third case, already 1000 bytes, bumps nothing.
    EXPECT_EQ(t_versionReg::GetVersion(kSerial), before + (grew ? 1 : 0));
    EXPECT_TRUE(mem.IsVersionUpToDate());
    t_error err;
    t_memLock lock;
    ASSERT_TRUE(lock.Lock(err));
    EXPECT_FALSE(mem.IsOutOfRange(lock));
    lock.Unlock();
    // The next access uses the grown image as it is.
    EXPECT_EQ(Image(mem), grown);
    EXPECT_EQ(renewer.loads, 1);
  }
}

// A child rewrites the file and announces a new version. The next access here reloads, which
// replaces the poked text with the file's and makes the second load.
TEST_F(DictMemory, AChangeAnnouncedByAnotherProcessIsRebuiltFromTheFile) {
  WriteUserFile("shared.dat", "version one");
  FileRenewer renewer(u"shared.dat");
  t_renewableMemory mem(&renewer, u"dm_shared", kSerial, kNoId);
  ASSERT_EQ(Image(mem), "version one");
  Poke(mem, "VERSION");  // held only in this process's image

  ASSERT_EQ(jxtest::RunInChild([] {
              WriteUserFile("shared.dat", "version two!");
              t_versionReg::Notify(kSerial);
              return 0;
            }),
            0);
  EXPECT_EQ(Image(mem), "version two!");
  EXPECT_EQ(renewer.loads, 2);
}

// A child grows the block of the same name to at least 100 bytes. This process then drops its own
// image, poke included, and reloads from the file.
TEST_F(DictMemory, GrowthInAnotherProcessMakesThisOneRebuild) {
  WriteUserFile("grown.dat", "from the file");
  FileRenewer renewer(u"grown.dat");
  t_renewableMemory mem(&renewer, u"dm_grown", kSerial, kNoId);
  ASSERT_EQ(Image(mem), "from the file");
  Poke(mem, "FROM");

  ASSERT_EQ(jxtest::RunInChild([] {
              FileRenewer other(u"grown.dat");
              t_renewableMemory theirs(&other, u"dm_grown", kSerial, kNoId);
              return Image(theirs, 100).size() >= 100 ? 0 : 1;  // 13 bytes grow to 104
            }),
            0);
  EXPECT_EQ(Image(mem), "from the file");
  EXPECT_EQ(renewer.loads, 2);
}

TEST_F(DictMemory, EachProcessKeepsItsOwnImageOfOneVersion) {
  WriteUserFile("own.dat", "same file");
  FileRenewer renewer(u"own.dat");
  t_renewableMemory mem(&renewer, u"dm_own", kSerial, kNoId);
  ASSERT_EQ(Image(mem), "same file");
  // Another process builds the block of the same name and version and
  // scribbles on its image; this process's image is untouched.
  ASSERT_EQ(jxtest::RunInChild([] {
              FileRenewer other(u"own.dat");
              t_renewableMemory theirs(&other, u"dm_own", kSerial, kNoId);
              if (Image(theirs) != "same file") return 1;
              Poke(theirs, "XXXXXXXXX");
              return Image(theirs) == "XXXXXXXXX" ? 0 : 2;
            }),
            0);
  EXPECT_EQ(Image(mem), "same file");
  // The child's build leaves this image current, so there is no reload.
  EXPECT_EQ(renewer.loads, 1);
}

TEST_F(DictMemory, ASharedImageIsAdoptedNotRebuiltByASecondProcess) {
  WriteUserFile("state.dat", "file state");
  // A version of this run's own: a shared block outlives the processes that
  // map it, so one of the current version, which an earlier run here left
  // with its "live" state, would be adopted as it stands.
  t_versionReg::Notify(kSerial);
  FileRenewer renewer(u"state.dat");
  t_renewableMemory mem(&renewer, u"dm_state", kSerial, kNoId, t_blockMode::shared);
  ASSERT_EQ(Image(mem), "file state");
  // "live" overwrites the first four bytes of "file state", so the adopted image reads "live
  // state".
  Poke(mem, "live");
  EXPECT_EQ(jxtest::RunInChild([] {
              FileRenewer other(u"state.dat");
              t_renewableMemory theirs(&other, u"dm_state", kSerial, kNoId, t_blockMode::shared);
              return Image(theirs) == "live state" ? 0 : 1;
            }),
            0);
  EXPECT_EQ(Image(mem), "live state");
}

// The block files of the cross-process folder whose names start with prefix.
std::vector<std::string> BlockFiles(const std::string& prefix) {
  // Lists the entries of ZVCrossProcessDir::Path() by name prefix; a folder that cannot be opened
  // gives an empty list.
  std::vector<std::string> out;
  if (DIR* d = ::opendir(ZVCrossProcessDir::Path().c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name).starts_with(prefix)) out.emplace_back(e->d_name);
    ::closedir(d);
  }
  return out;
}

TEST_F(DictMemory, ASupersededSharedBlockGoesWithTheLastProcessThatMapsIt) {
  WriteUserFile("versions.dat", "file state");
  FileRenewer renewer(u"versions.dat");
  t_renewableMemory mem(&renewer, u"dm_versions", kSerial, kNoId, t_blockMode::shared);
  ASSERT_EQ(Image(mem), "file state");
  // One block file, for the version this process built.
  const std::vector<std::string> mine = BlockFiles("dm_versions.v");
  ASSERT_EQ(mine.size(), 1u);
  // Another process grows the image into a newer version and leaves: the
  // version this process still maps stays.
  ASSERT_EQ(jxtest::RunInChild([] {
              FileRenewer other(u"versions.dat");
              t_renewableMemory theirs(&other, u"dm_versions", kSerial, kNoId, t_blockMode::shared);
              return Image(theirs, 100).size() >= 100 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(BlockFiles("dm_versions.v").size(), 2u);
  // This process is the last to leave it.
  mem.Destory();
  // After Destory only the child's newer version keeps a file, with a name different from the one
  // this process built.
  const std::vector<std::string> left = BlockFiles("dm_versions.v");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], mine[0]);
}

TEST_F(DictMemory, AFailedBuildLeavesNoImageAndIsRetried) {
  WriteUserFile("later.dat", "data");
  FileRenewer renewer(u"later.dat");
  t_renewableMemory mem(&renewer, u"dm_later", kSerial, kNoId);
  // With no user folder the build fails before any Load call, so loads stays 0 and the image stays
  // invalid.
  t_userHooks::SetUserFolderHook([] { return std::u16string(); });  // no folder for the user
  EXPECT_EQ(Image(mem), "<fail>");
  EXPECT_FALSE(mem.IsValid());
  EXPECT_EQ(renewer.loads, 0);
  t_userHooks::SetUserFolderHook(nullptr);
  // With the hook cleared, the same object builds normally on the next access.
  EXPECT_EQ(Image(mem), "data");

  // With no renewer there is nothing to build from, so both access and CheckVersion fail.
  t_renewableMemory orphan(nullptr, u"dm_orphan", kSerial, kNoId);
  EXPECT_EQ(Image(orphan), "<fail>");
  t_error err;
  EXPECT_FALSE(orphan.CheckVersion(err, false));
}

TEST_F(DictMemory, ADamagedFileIsMovedAsideAndTheImageStartsEmpty) {
  WriteUserFile("damaged.dat", "BAD bytes");
  FileRenewer renewer(u"damaged.dat");
  t_renewableMemory mem(&renewer, u"dm_damaged", kSerial, kNoId);
  // "BAD" makes the first Load fail and the file is moved into Backup. A second Load of the now
  // missing file gives the empty image, hence two loads.
  EXPECT_EQ(Image(mem), "");
  EXPECT_TRUE(mem.IsValid());
  EXPECT_EQ(renewer.loads, 2);
  EXPECT_FALSE(fs::exists(UserFolder() + "damaged.dat"));
  int backups = 0;
  for (const auto& entry : fs::directory_iterator(UserFolder() + "Backup")) {
    EXPECT_EQ(ReadFile(entry.path().string()), "BAD bytes");
    ++backups;
  }
  EXPECT_EQ(backups, 1);
  // The copy set aside goes with the test: a run after it counts its own.
  fs::remove_all(UserFolder() + "Backup");
}

TEST_F(DictMemory, AFailedGrowthKeepsTheOldImage) {
  WriteUserFile("tight.dat", "0123456789");
  FileRenewer renewer(u"tight.dat");
  t_renewableMemory mem(&renewer, u"dm_tight", kSerial, kNoId);
  ASSERT_EQ(Image(mem), "0123456789");
  renewer.failRelayout = true;
  // ReLayoutMem refuses, so the access asking for 50 bytes fails, while the 10-byte image and its
  // size stay.
  EXPECT_EQ(Image(mem, 50), "<fail>");
  t_error err;
  t_memLock lock;
  ASSERT_TRUE(lock.Lock(err));
  ASSERT_NE(mem.GetCurrentBasePtr(lock), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mem.GetCurrentBasePtr(lock)), 10), "0123456789");
  EXPECT_EQ(mem.GetSize(), 10);
}

TEST_F(DictMemory, BaseAndBlockNames) {
  const struct {
    const char16_t* name;
    unsigned int id;
    const char16_t* base;
  } cases[] = {
      {nullptr, 5, u"???"}, {u"fixFirst", 26, u"fixFirst1a"}, {u"fixFirst", kNoId, u"fixFirst"}, {u"env", 0, u"env0"}};
  for (const auto& c : cases) {
    t_renewableMemory mem(nullptr, c.name, kSerial, c.id);
    EXPECT_EQ(std::u16string(mem.GetBaseName()), c.base);
  }
  char16_t name[t_renewableMemory::c_nameUnits];
  t_renewableMemory::CreateMemoryName(name, t_renewableMemory::c_nameUnits, u"dm_words", 7);
  // The block name starts with the given name, ".v" and the version, 7 here.
  EXPECT_EQ(Utf8(name).rfind("dm_words.v7.filemap.zevraime_", 0), 0u) << Utf8(name);
}

// Read-only data with an optional copy in the user's folder.
class StaticRenewer : public t_renewerStaticMemAdp {
 public:
  StaticRenewer(const char16_t* file, bool preferAccountCopy) : t_renewerStaticMemAdp(file, preferAccountCopy) {}
  using t_renewerStaticMemAdp::Load;
  // Reports the file's size without handing over data; empty or "BAD" content counts as a failed
  // load.
  bool Load(t_error&, const t_path& path, unsigned char*&, unsigned long& size) override {
    const std::string bytes = ReadFile(Utf8(path.sz()));
    size = bytes.size();
    return !bytes.empty() && bytes.rfind("BAD", 0) != 0;
  }
  t_mutex* GetProcMutex() override { return nullptr; }
};

TEST_F(DictMemory, StaticDataPrefersAWorkingUserCopy) {
  const std::string system = Utf8(ZVGetSystemDictPath()) + "/";
  t_error err;
  StaticRenewer systemOnly(u"table.bin", false);
  WriteUserFile("table.bin", "user copy");
  // Without a preference for the user's copy, the system path is chosen even though a user copy
  // exists.
  ASSERT_TRUE(systemOnly.PrepareLoadPath(err));
  EXPECT_EQ(Utf8(systemOnly.GetLoadPath().sz()), system + "table.bin");
  EXPECT_FALSE(systemOnly.IsLoadedFromAccount());

  StaticRenewer preferUser(u"table.bin", true);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ASSERT_TRUE(preferUser.PrepareLoadPath(err));
  EXPECT_TRUE(preferUser.IsLoadedFromAccount());
  EXPECT_EQ(Utf8(preferUser.GetLoadPath().sz()), UserFolder() + "table.bin");
  EXPECT_TRUE(preferUser.Load(err, data, size));
  // "user copy" is 9 bytes.
  EXPECT_EQ(size, 9u);

  // A user copy that fails is deleted; the next attempt uses the system copy.
  WriteUserFile("table.bin", "BAD copy");
  ASSERT_TRUE(preferUser.PrepareLoadPath(err));
  EXPECT_FALSE(preferUser.Load(err, data, size));
  EXPECT_FALSE(fs::exists(UserFolder() + "table.bin"));
  ASSERT_TRUE(preferUser.PrepareLoadPath(err));
  EXPECT_FALSE(preferUser.IsLoadedFromAccount());
  EXPECT_EQ(Utf8(preferUser.GetLoadPath().sz()), system + "table.bin");

  // Read-only data reports not full here and refuses to grow.
  EXPECT_FALSE(preferUser.IsFull(nullptr, 0));
  unsigned char grown[4];
  EXPECT_FALSE(preferUser.ReLayoutMem(err, grown, 0, grown, 4));
}

TEST_F(DictMemory, DictionaryMutexIsNamedAfterTheDictionaryAndOpenedOnFirstUse) {
  t_dictProcMutex mutex(u"dm_lock");
  EXPECT_EQ(std::u16string(mutex.GetMutexName()), u"dm_lock.mutex.zevraime");
  t_mutex* m = mutex.GetProcMutex();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsValid());
  // A second call returns the same mutex object instead of opening another.
  EXPECT_EQ(mutex.GetProcMutex(), m);
  t_error err;
  t_mutex::t_locker held;
  // The child opens its own t_dictProcMutex of the same name and, with one second allowed, is
  // still waiting when killed, so the name reaches the same mutex across processes.
  ASSERT_TRUE(held.Lock(err, *m));
  // Another process waits for it while it is held here.
  EXPECT_FALSE(ChildSucceedsWithin(
      [] {
        t_dictProcMutex theirs(u"dm_lock");
        t_error e;
        t_mutex::t_locker l;
        return l.Lock(e, *theirs.GetProcMutex()) ? 0 : 1;
      },
      1));
}

// An image built by its subclass: the text it is given, or no buffer at
// all, or a failure.
class TextFilemap : public t_filemapAsync {
 public:
  explicit TextFilemap(const char16_t* name) : t_filemapAsync(name, kSerial) {}
  // Counts every call. fail returns false before any buffer, noBuffer succeeds without one, and
  // otherwise a buffer of the text's size is filled; a null AllocateBuffer result fails the load.
  bool CBAsyncLoad(t_error& err) override {
    ++loads;
    if (checkLockFree) lockFreeDuringLoad = MemoryLockIsFree();
    if (fail) return false;
    if (noBuffer) return true;
    unsigned char* buffer = AllocateBuffer(err, int(text.size()));
    if (buffer == nullptr) return false;
    std::memcpy(buffer, text.data(), text.size());
    return true;
  }
  std::string Current() const {
    const unsigned char* p = GetBasePtr(t_memLock());
    return p ? std::string(reinterpret_cast<const char*>(p), GetSize()) : "<none>";
  }

  std::string text = "first image";
  bool fail = false, noBuffer = false, checkLockFree = false, lockFreeDuringLoad = false;
  int loads = 0;
};

TEST_F(DictMemory, AsyncImageNameIsCapitalisedLowerCase) {
  const struct {
    const char16_t* given;
    const char16_t* kept;
  } names[] = {{u"mem_user_dict", u"Mem_user_dict"}, {u"ABC", u"Abc"}, {u"1Abc", u"1abc"}, {u"", u""}};
  // Only the first character is raised and the rest lowered: "ABC" gives "Abc", a leading digit
  // stays as it is, and an empty name stays empty.
  for (const auto& n : names) EXPECT_EQ(std::u16string(TextFilemap(n.given).GetName()), n.kept);
}

TEST_F(DictMemory, AsyncImageIsBuiltByItsSubclassAndKeptWhenALoadGivesNothing) {
  t_error err;
  t_memLock lock;
  TextFilemap map(u"dm_text");
  ASSERT_TRUE(map.Create(err, lock));
  EXPECT_EQ(map.Current(), "<none>");
  // Create alone builds no image.
  EXPECT_EQ(map.AllocateBuffer(err, 10), nullptr);  // only during a load

  map.checkLockFree = true;
  ASSERT_TRUE(map.CheckVersion(err, false));
  // The load ran while another process could take the memory lock.
  EXPECT_TRUE(map.lockFreeDuringLoad);
  map.checkLockFree = false;
  EXPECT_EQ(map.Current(), "first image");
  ASSERT_TRUE(lock.Lock(err));
  EXPECT_TRUE(map.IsInited(lock));
  lock.Unlock();

  // A load that fails, or succeeds without a buffer, keeps the image; the
  // failed one is tried again at the next check.
  map.text = "ignored";
  map.fail = true;
  t_versionReg::Notify(kSerial);
  EXPECT_FALSE(map.CheckVersion(err, false));
  EXPECT_FALSE(map.CheckVersion(err, false));
  // One load from the first check plus one for each failed check gives 1 + 2 = 3.
  EXPECT_EQ(map.loads, 3);
  map.fail = false;
  map.noBuffer = true;
  EXPECT_TRUE(map.CheckVersion(err, false));
  EXPECT_EQ(map.Current(), "first image");
  EXPECT_TRUE(map.CheckVersion(err, false));
  // The noBuffer check made the fourth load; the check after it finds the image current and does
  // not load.
  EXPECT_EQ(map.loads, 4);  // up to date now

  // A change announced by another process rebuilds the image.
  map.noBuffer = false;
  map.text = "second image";
  // The child exits with 0 only if its Notify returns more than zero.
  ASSERT_EQ(jxtest::RunInChild([] { return t_versionReg::Notify(kSerial) > 0 ? 0 : 1; }), 0);
  EXPECT_TRUE(map.CheckVersion(err, false));
  EXPECT_EQ(map.Current(), "second image");
  EXPECT_EQ(map.loads, 5);
}

TEST_F(DictMemory, AttacherFindsNoBlockToAttachTo) {
  t_attacher view(t_versionReg::vrKeyMap, u"dm_keymap");
  t_error err;
  // No block exists for this slot and name, so the view has no base and a size of 0.
  EXPECT_FALSE(view.CheckVersion(err, false));
  t_memLock lock;
  ASSERT_TRUE(lock.Lock(err));
  EXPECT_EQ(view.GetBasePtr(lock), nullptr);
  EXPECT_EQ(view.GetSize(), 0u);
}

}  // namespace

}  // namespace t_dictMemory_test
