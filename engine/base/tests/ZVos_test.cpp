/*
 * Tests the operating-system layer: local time and tick clocks, code-page conversion, interlocked
 * operations, file copy, move and delete, folder permissions, installation paths, recursive
 * critical sections and named mutexes shared between processes. Multi-process tests share memory
 * through an anonymous MAP_SHARED page that survives fork. They coordinate through pipes, start
 * children with the jxtest helpers and judge each child by its exit status. Mutex names may be
 * given either in the engine's /tmp spelling or as a short name, and both must reach the same file
 * in ZVCrossProcessDir::Path().
 */
#include "base/ZVos.h"

#include <dirent.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ZVCrossProcessDir.h"
#include "base/t_path.h"
#include "jx_build_config.h"
#include "testsupport/jx_test_support.h"

namespace ZVos_test {
namespace {

using jxtest::U16;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// lstat counts a link as present even when its target is gone, which the delete tests depend on.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The record keeps struct tm conventions, with years counted from 1900 and months from 0, rather
// than calendar numbers. Milliseconds are always 0.
TEST(ZVosTime, LocalTimeUsesYearsFrom1900AndMonthsFromZero) {
  ZVSYSTEMTIME record{};
  ZVGetLocalTime(&record);
  const time_t now = std::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  EXPECT_EQ(record.wYear, local.tm_year);
  EXPECT_EQ(record.wMonth, local.tm_mon);
  EXPECT_EQ(record.wDay, local.tm_mday);
  EXPECT_EQ(record.wDayOfWeek, local.tm_wday);
  EXPECT_EQ(record.wMilliseconds, 0);
  // A null record must be accepted without a crash.
  ZVGetLocalTime(nullptr);
}

TEST(ZVosTime, TickCountAndPerformanceCounterFollowTheClock) {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  // The expected tick is whole seconds minus this fixed offset, times 1000, plus the current
  // millisecond. Doing the arithmetic in uint32_t wraps the same way the tick count does.
  const uint32_t expected =
      (static_cast<uint32_t>(tv.tv_sec) - 1261440000u) * 1000u + static_cast<uint32_t>(tv.tv_usec / 1000);
  // Differences survive the 32-bit wrap, so compare as a wrapped difference.
  EXPECT_LT(static_cast<uint32_t>(ZVGetTickCount() - expected), 1000u);

  // After a 30 ms sleep, 29 allows for millisecond truncation at both reads. The 10 s upper bound
  // only catches a broken clock on a loaded machine.
  const ZVDWORD before = ZVGetTickCount();
  ZVSleep(30);
  const ZVDWORD elapsed = ZVGetTickCount() - before;
  EXPECT_GE(elapsed, 29u);
  EXPECT_LT(elapsed, 10000u);

  int64_t frequency = 0, counter = 0;
  EXPECT_TRUE(ZVQueryPerformanceFrequency(&frequency));
  // A frequency of 1,000,000 means the counter is in microseconds, so it is compared with
  // gettimeofday's seconds*1e6+usec within 10 s.
  EXPECT_EQ(frequency, 1000000);
  EXPECT_TRUE(ZVQueryPerformanceCounter(&counter));
  EXPECT_LT(std::llabs(counter - (static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec)), 10000000);
  // A null out pointer still reports success.
  EXPECT_TRUE(ZVQueryPerformanceCounter(nullptr));
}

TEST(ZVosCodePage, MultiByteToWide) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    int outUnits;
    int result;
    std::u16string text;
  };
  // Each case lists the code page, the input bytes, the output room in units, the expected return
  // value (-1 on refusal) and the expected text. Code page 1252 is refused with -1.
  const Case cases[] = {
      {1252, "abc", 8, -1, u""},
      {ZV_CP_UTF8, "abc", 0, 8, u""},  // size query: (3 + 1) * 2
      {ZV_CP_UTF8,
       "\xE4\xB8\xAD\xE6\x96\x87"
       "a",
       8, 3, u"中文a"},
      {ZV_CP_GBK, "\xD6\xD0\xCE\xC4", 8, 2, u"中文"},
      {ZV_CP_UTF8,
       "ab\xFF"
       "cd",
       8, 2, u"ab"},                            // stops at an invalid sequence
      {ZV_CP_UTF8, "ab\xE4\xB8", 8, 2, u"ab"},  // and at a cut one
      {ZV_CP_UTF8, "abcdef", 3, 2, u"ab"},      // the terminator fits in the output
      {ZV_CP_GBK, "", 4, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Nine units hold the largest outUnits of 8 plus one sentinel. Filling with '#' exposes any
    // unit written where it should not be.
    char16_t out[9];
    std::fill(std::begin(out), std::end(out), u'#');
    const int n =
        ZVMultiByteToWideChar(c.codePage, 0, c.bytes.c_str(), static_cast<int>(c.bytes.size()), out, c.outUnits);
    EXPECT_EQ(n, c.result);
    // A refusal or a size query must leave the buffer untouched.
    if (n < 0 || c.outUnits == 0) {
      EXPECT_EQ(out[0], u'#');
      continue;
    }
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.text);
    // The terminator sits right after the n converted units. With "abcdef" and 3 units, 2
    // characters plus the terminator fill all 3.
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(out[c.outUnits], u'#');  // nothing past the output
  }
}

TEST(ZVosCodePage, WideToGbk) {
  struct Case {
    std::u16string text;
    int outBytes;
    int result;
    std::string bytes;
  };
  // The text is passed with length -1, so conversion runs to the terminator. In "中文" with 4 bytes
  // of room, the first character takes 2 bytes plus the terminator. A second character would need
  // 5, so only 2 is returned.
  const Case cases[] = {
      {u"中", 8, 2, "\xD6\xD0"},
      {u"a中b", 8, 4,
       "a\xD6\xD0"
       "b"},
      {u"ab\U0001F600cd", 8, 2, "ab"},  // stops before a character GBK lacks
      {u"ab\xD800"
       u"cd",
       8, 2, "ab"},                 // and at an unpaired surrogate
      {u"中文", 4, 2, "\xD6\xD0"},  // only whole characters, terminator included
      {u"中文", 0, 4, ""},          // size query writes nothing
      {u"", 4, 0, ""},
  };
  for (const Case& c : cases) {
    char out[9];
    std::memset(out, '#', sizeof(out));
    // A size query passes no buffer at all, so nothing can be written.
    const int n = ZVWideCharToMultiByte(ZV_CP_GBK, 0, c.text.c_str(), -1, c.outBytes ? out : nullptr, c.outBytes,
                                        nullptr, nullptr);
    EXPECT_EQ(n, c.result);
    if (c.outBytes == 0) continue;
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.bytes);
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(out[c.outBytes], '#');
  }
  // An explicit unit count converts only those units.
  char out[8];
  // A count of 1 converts only the first unit, giving 2 bytes and no more.
  EXPECT_EQ(ZVWideCharToMultiByte(0, 0, u"中文", 1, out, 8, nullptr, nullptr), 2);
}

TEST(ZVosCodePage, Utf8RoundTrip) {
  struct Case {
    std::string utf8;
    std::u16string text;
  };
  const Case cases[] = {
      {"", u""},
      {"scd12.zcel", u"scd12.zcel"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"中文"},
      {"a\xF0\x9F\x98\x80z", u"a\U0001F600z"},  // a surrogate pair
  };
  // Every case must survive both directions unchanged, including the surrogate pair that becomes
  // one four-byte sequence.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ZVFromUtf8(c.utf8), c.text);
    EXPECT_EQ(ZVToUtf8(c.text.c_str()), c.utf8);
  }
  // Bytes that are not UTF-8 give no text at all, not a part of it.
  EXPECT_EQ(ZVFromUtf8("ab\xFF"
                       "cd"),
            u"");
  EXPECT_EQ(ZVFromUtf8("ab\xE4\xB8"), u"");
}

TEST(ZVosInterlocked, OperationsReturnTheirDocumentedValues) {
  // Increment and decrement return the new value. Exchange and compare-exchange return the old
  // one, whether or not the compare matched.
  volatile ZVLONG word = 5;
  EXPECT_EQ(ZVInterlockedIncrement(&word), 6);
  EXPECT_EQ(ZVInterlockedDecrement(&word), 5);
  EXPECT_EQ(ZVInterlockedExchange(&word, 9), 5);
  EXPECT_EQ(ZVInterlockedCompareExchange(&word, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(word, 9);
  EXPECT_EQ(ZVInterlockedCompareExchange(&word, 1, 9), 9);
  EXPECT_EQ(word, 1);
  int a = 0, b = 0;
  void* volatile slot = &a;
  EXPECT_EQ(ZVInterlockedCompareExchangePointer(&slot, &b, &a), &a);
  EXPECT_EQ(slot, &b);

  // A null target returns 0, or nullptr for the pointer form, instead of touching memory.
  EXPECT_EQ(ZVInterlockedIncrement(nullptr), 0);
  EXPECT_EQ(ZVInterlockedDecrement(nullptr), 0);
  EXPECT_EQ(ZVInterlockedExchange(nullptr, 3), 0);
  EXPECT_EQ(ZVInterlockedCompareExchange(nullptr, 3, 0), 0);
  EXPECT_EQ(ZVInterlockedCompareExchangePointer(nullptr, &a, nullptr), nullptr);
}

TEST(ZVosInterlocked, IncrementsFromManyProcessesAreNotLost) {
  // The shared anonymous page is the same memory in every forked child. Four children at 20000
  // each reach exactly 80000 only if no increment is lost.
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto* word = static_cast<volatile ZVLONG*>(page);
  std::vector<int> children;
  for (int i = 0; i < 4; ++i)
    children.push_back(jxtest::SpawnChild([word] {
      for (int k = 0; k < 20000; ++k) ZVInterlockedIncrement(word);
      return 0;
    }));
  for (int pid : children) EXPECT_EQ(jxtest::WaitChild(pid), 0);
  EXPECT_EQ(*word, 80000);
  ::munmap(page, 4096);
}

TEST(ZVosFiles, CopyMoveCreateAndDelete) {
  const std::string dir = jxtest::MakeTempDir("zvfiles");
  const std::string a = dir + "/a.txt", b = dir + "/b.txt", c = dir + "/c.txt";
  WriteText(a, "new");
  WriteText(b, "old");
  // An existing target is replaced even when asked to keep it.
  EXPECT_TRUE(ZVCopyFile(U16(a).c_str(), U16(b).c_str(), true));
  EXPECT_EQ(ReadText(b), "new");
  // A copy that fails leaves the target as it was.
  EXPECT_FALSE(ZVCopyFile(U16(dir + "/missing").c_str(), U16(b).c_str(), false));
  EXPECT_EQ(ReadText(b), "new");

  WriteText(c, "target");
  // Flags of 0 still replace an existing target: c.txt ends up holding the moved text.
  EXPECT_TRUE(ZVMoveFileEx(U16(a).c_str(), U16(c).c_str(), 0));
  EXPECT_EQ(ReadText(c), "new");
  EXPECT_FALSE(Exists(a));

  const std::string sub = dir + "/sub";
  EXPECT_TRUE(ZVCreateDirectory(U16(sub).c_str(), nullptr));
  // Creating a folder that already exists fails, as does creating one whose parent is missing.
  EXPECT_FALSE(ZVCreateDirectory(U16(sub).c_str(), nullptr));  // exists already
  EXPECT_FALSE(ZVCreateDirectory(U16(dir + "/no/parent").c_str(), nullptr));
  EXPECT_TRUE(ZVDeleteFile(U16(c).c_str()));
  // The second delete fails because the file is already gone.
  EXPECT_FALSE(ZVDeleteFile(U16(c).c_str()));
}

// What stands at a name and what each delete leaves of it: a file's delete
// removes a file or a link (never what the link names) and never a folder;
// the folder-tree delete removes a folder with what it holds, and a link
// inside it as a link.
TEST(ZVosFiles, DeletingAFileNeverRemovesAFolder) {
  enum class Item { folderWithContent, emptyFolder, file, linkToFolder, danglingLink, nothing };
  struct Case {
    const char* name;
    Item item;
    bool fileDeleted;  // by ZVDeleteFile
  };
  const Case cases[] = {
      {"a folder with files and a folder inside", Item::folderWithContent, false},
      {"an empty folder", Item::emptyFolder, false},
      {"a file", Item::file, true},
      {"a link to a folder", Item::linkToFolder, true},
      {"a dangling link", Item::danglingLink, true},
      {"nothing", Item::nothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = jxtest::MakeTempDir("zvdelete");
    // kept/words.bin stands outside the item and is the target of its links. It must survive every
    // delete in every case.
    const std::string name = dir + "/ruzu_eng.bin", kept = dir + "/kept";
    ASSERT_EQ(::mkdir(kept.c_str(), 0700), 0);
    WriteText(kept + "/words.bin", "words");
    switch (c.item) {
      case Item::folderWithContent:
        ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((name + "/Backup").c_str(), 0700), 0);
        WriteText(name + "/Backup/old.bin", "old");
        WriteText(name + "/Phrases.ini", "phrases");
        ASSERT_EQ(::symlink(kept.c_str(), (name + "/link").c_str()), 0);
        break;
      case Item::emptyFolder:
        ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
        break;
      case Item::file:
        WriteText(name, "file");
        break;
      case Item::linkToFolder:
        ASSERT_EQ(::symlink(kept.c_str(), name.c_str()), 0);
        break;
      case Item::danglingLink:
        ASSERT_EQ(::symlink((dir + "/gone").c_str(), name.c_str()), 0);
        break;
      case Item::nothing:
        break;
    }
    const bool isFolder = c.item == Item::folderWithContent || c.item == Item::emptyFolder;

    // ZVDeleteFile fails both on a folder and when nothing is there. t_path::DeleteFile with false
    // returns true for everything but a folder, including the empty case.
    EXPECT_EQ(ZVDeleteFile(U16(name).c_str()), c.fileDeleted);
    t_error err;
    EXPECT_EQ(t_path(U16(name).c_str()).DeleteFile(err, false), !isFolder);
    // After both file deletes, only a folder can still stand at the name.
    EXPECT_EQ(Exists(name), isFolder);
    if (c.item == Item::folderWithContent) {
      EXPECT_EQ(ReadText(name + "/Backup/old.bin"), "old");
      EXPECT_EQ(ReadText(name + "/Phrases.ini"), "phrases");
      EXPECT_TRUE(Exists(name + "/link"));
    }

    // The folder-tree delete reports true only for the two folder cases. For the others the name
    // is already gone and it returns false.
    EXPECT_EQ(ZVDeleteFolderTree(U16(name).c_str()), isFolder);
    EXPECT_FALSE(Exists(name));
    // What a link named, inside the folder or as the item, is never entered.
    EXPECT_EQ(ReadText(kept + "/words.bin"), "words");
  }
}

// The mask keeps setuid, setgid and sticky bits along with permissions. A missing path reads as 0,
// which no expected mode matches.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the process umask for the life of the object.
class ScopedUmask {
 public:
  // umask returns the previous mask, which the destructor restores. The mask is process-wide, so
  // it also applies to other threads while the object lives.
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

TEST(ZVosFiles, MoveAndCopyReplaceAFileButNeverAFolder) {
  enum class Target { folderWithContent, emptyFolder, file, nothing };
  struct Case {
    const char* name;
    bool move;
    Target target;
    bool result;
  };
  const Case cases[] = {
      {"move onto a folder with content", true, Target::folderWithContent, false},
      {"move onto an empty folder", true, Target::emptyFolder, false},
      {"move onto a file", true, Target::file, true},
      {"move onto nothing", true, Target::nothing, true},
      {"copy onto a folder with content", false, Target::folderWithContent, false},
      {"copy onto an empty folder", false, Target::emptyFolder, false},
      {"copy onto a file", false, Target::file, true},
      {"copy onto nothing", false, Target::nothing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = jxtest::MakeTempDir("zvtarget");
    const std::string from = dir + "/from.dat", to = dir + "/to.dat";
    WriteText(from, "source");
    if (c.target == Target::folderWithContent || c.target == Target::emptyFolder) {
      ASSERT_EQ(::mkdir(to.c_str(), 0700), 0);
    }
    if (c.target == Target::folderWithContent) WriteText(to + "/learned.bin", "words");
    if (c.target == Target::file) WriteText(to, "old");

    // The copy passes false for keeping the target. Success or failure must not depend on that
    // flag when the target is a file.
    const bool ok = c.move ? ZVMoveFileEx(U16(from).c_str(), U16(to).c_str(), 11)
                           : ZVCopyFile(U16(from).c_str(), U16(to).c_str(), false);
    EXPECT_EQ(ok, c.result);
    if (c.result) {
      EXPECT_EQ(ReadText(to), "source");
      EXPECT_EQ(Exists(from), !c.move);
      continue;
    }
    // The folder and all it holds stay; so does the source.
    struct stat st {};
    ASSERT_EQ(::lstat(to.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    if (c.target == Target::folderWithContent) {
      EXPECT_EQ(ReadText(to + "/learned.bin"), "words");
    }
    EXPECT_EQ(ReadText(from), "source");
    // A refused copy leaves no file with the .zvcopy suffix beside the target.
    EXPECT_FALSE(Exists(to + ".zvcopy"));
  }
}

TEST(ZVosFiles, FoldersAndCopiesAreTheUsersAlone) {
  // Under umask 022, plain creation would give 0755 and 0644. Getting 0700 and 0600 shows the
  // layer sets these modes itself.
  const ScopedUmask mask(022);
  const std::string dir = jxtest::MakeTempDir("zvmodes");
  const std::string sub = dir + "/sub";
  ASSERT_TRUE(ZVCreateDirectory(U16(sub).c_str(), nullptr));
  EXPECT_EQ(ModeOf(sub), 0700u);

  // A copy of a file open to everyone is still private.
  const std::string shared = dir + "/shared.txt";
  WriteText(shared, "x");
  ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
  ASSERT_TRUE(ZVCopyFile(U16(shared).c_str(), U16(sub + "/copy.txt").c_str(), false));
  EXPECT_EQ(ModeOf(sub + "/copy.txt"), 0600u);
}

TEST(ZVosFolders, TighteningClosesOurFoldersAndFollowsNoLink) {
  const std::string root = jxtest::MakeTempDir("zvroot");
  const std::string outside = jxtest::MakeTempDir("zvoutside");
  for (const std::string& folder : {root + "/users", root + "/users/00000001", root + "/Backup"})
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteText(root + "/env.ini", "x");
  ASSERT_EQ(::symlink(outside.c_str(), (root + "/link").c_str()), 0);
  // Everything is opened up first, including the outside folder that the link names, so tightening
  // has something to undo.
  for (const std::string& path : {root, root + "/users", root + "/users/00000001", root + "/Backup", outside})
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root + "/env.ini").c_str(), 0644), 0);

  // The root is given with a trailing slash, as callers pass user folders.
  ZVTightenUserFolder(U16(root + "/").c_str());
  for (const std::string& path : {root, root + "/users", root + "/users/00000001", root + "/Backup"}) {
    EXPECT_EQ(ModeOf(path), 0700u) << path;
  }
  EXPECT_EQ(ModeOf(outside), 0755u);            // reached only through a link
  EXPECT_EQ(ModeOf(root + "/env.ini"), 0644u);  // files are left as they are
  // A missing folder and a null path must both return quietly.
  ZVTightenUserFolder(U16(root + "/missing").c_str());
  ZVTightenUserFolder(nullptr);
}

TEST(ZVosFolders, VersionAndFoldersOfTheInstallation) {
  EXPECT_EQ(std::u16string(ZVGetFullVersion()), U16(JX_FULL_VERSION));
  EXPECT_EQ(ZVPathSeperatorCharacter(), u'/');
  EXPECT_EQ(std::u16string(ZVPathSeperatorString()), u"/");
  // The data root is XDG_DATA_HOME plus the fixed subfolder. The test environment must set that
  // variable.
  EXPECT_EQ(std::u16string(ZVGetAppDataPath()), U16(std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput"));
  // The test program sits in <build>/tests, beside <build>/share/jxinput.
  const char16_t* resources = ZVGetSystemDictPath();
  ASSERT_NE(resources, nullptr);
  EXPECT_TRUE(std::u16string(resources).ends_with(u"/share/jxinput"));
  const std::u16string platform = ZVGetPlatformVersion();
  EXPECT_TRUE(platform.ends_with(u")"));
  EXPECT_NE(platform.find(u'('), std::u16string::npos);
  // Without XDG_DATA_HOME the data root is below the home folder.
  EXPECT_EQ(jxtest::RunInChild([] {
              ::unsetenv("XDG_DATA_HOME");
              const std::u16string expected = U16(std::string(std::getenv("HOME")) + "/.local/share/JXInput");
              return ZVGetAppDataPath() == expected ? 0 : 1;
            }),
            0);
}

TEST(ZVosCriticalSection, IsRecursiveAndExcludesOtherThreads) {
  ZVCRITICAL_SECTION section{};
  // A spin count of 0 is accepted.
  ASSERT_TRUE(ZVInitializeCriticalSectionAndSpinCount(&section, 0));
  ZVEnterCriticalSection(&section);
  // Entering twice from one thread must not deadlock, because the section is recursive.
  ZVEnterCriticalSection(&section);
  std::atomic<bool> entered{false};
  std::thread other([&] {
    ZVEnterCriticalSection(&section);
    entered = true;
    ZVLeaveCriticalSection(&section);
  });
  // After one leave it is still held once, so the other thread stays blocked through the 50 ms
  // pause.
  ZVLeaveCriticalSection(&section);
  ZVSleep(50);
  EXPECT_FALSE(entered);  // still held once
  ZVLeaveCriticalSection(&section);
  other.join();
  EXPECT_TRUE(entered);
  ZVDeleteCriticalSection(&section);
  // Deleting a second time must be harmless.
  ZVDeleteCriticalSection(&section);
}

// ---- named mutex primitive -------------------------------------------------

// Children add to a shared counter with a read, a pause and a write under the
// mutex, so any lack of exclusion loses updates.
void GuardedAdds(const char16_t* name, volatile int* counter, int rounds) {
  // _exit ends a child that cannot make the mutex without running the forked copy's exit handlers.
  // Its exit status of 3 then fails the parent's WaitChild check.
  ZVHANDLE mutex = ZVCreateMutex(nullptr, false, name);
  if (mutex == nullptr) ::_exit(3);
  for (int i = 0; i < rounds; ++i) {
    ZVWaitForSingleObject(mutex, ZV_INFINITE);
    // Read, yield, then write widens the window between load and store. Without exclusion, two
    // holders would write the same value and the final count would fall short.
    const int v = *counter;
    ::sched_yield();
    *counter = v + 1;
    ZVReleaseMutex(mutex);
  }
}

TEST(ZVosNamedMutex, ProcessesCreatingOneNameAtOnceShareOneLock) {
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto* counter = static_cast<volatile int*>(page);
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const char16_t* name = u"/tmp/com.zevra.inputmethod.jx/race.mutex";
  std::vector<int> children;
  // Each child closes its copy of the write end and blocks on read. Once the parent closes its
  // ends too, every read gets end-of-file and all eight children race to create the mutex
  // together.
  for (int i = 0; i < 8; ++i)
    children.push_back(jxtest::SpawnChild([&] {
      ::close(gate[1]);
      char c;
      (void)::read(gate[0], &c, 1);  // all start when the gate closes
      GuardedAdds(name, counter, 500);
      return 0;
    }));
  ::close(gate[0]);
  ::close(gate[1]);
  for (int pid : children) EXPECT_EQ(jxtest::WaitChild(pid), 0);
  // 8 children at 500 rounds each must total exactly 4000.
  EXPECT_EQ(*counter, 8 * 500);
  // One file under the real name and no temporary left behind.
  EXPECT_TRUE(Exists(ZVCrossProcessDir::Path() + "race.mutex"));
  // Any entry starting with ".tmp-" left in the folder counts as a leftover. There must be none.
  int files = 0;
  const std::string listing = ZVCrossProcessDir::Path();
  if (DIR* d = ::opendir(listing.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strncmp(e->d_name, ".tmp-", 5) == 0) ++files;
    ::closedir(d);
  }
  EXPECT_EQ(files, 0);
  ::munmap(page, 4096);
}

TEST(ZVosNamedMutex, HolderKilledLeavesTheMutexToTheNextWaiter) {
  const char16_t* name = u"/tmp/com.zevra.inputmethod.jx/killed.mutex";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The holder takes the mutex twice, recursively, signals through the pipe, then pauses until it
  // is killed. It dies still owning the lock.
  const int holder = jxtest::SpawnChild([&] {
    ZVHANDLE mutex = ZVCreateMutex(nullptr, false, name);
    ZVWaitForSingleObject(mutex, ZV_INFINITE);
    ZVWaitForSingleObject(mutex, ZV_INFINITE);  // held twice
    (void)::write(ready[1], "x", 1);
    for (;;) ::pause();
    return 0;
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // KillChild reports death by signal as 128 plus the signal number.
  EXPECT_EQ(jxtest::KillChild(holder), 128 + SIGKILL);
  EXPECT_EQ(jxtest::RunInChild([&] {
              ::alarm(20);  // a waiter that hangs fails instead
              ZVHANDLE mutex = ZVOpenMutex(ZV_MUTEX_ALL_ACCESS, false, name);
              // The first wait after the owner died must report ZV_WAIT_ABANDONED and still grant
              // ownership. The release below then makes the mutex consistent.
              if (ZVWaitForSingleObject(mutex, ZV_INFINITE) != ZV_WAIT_ABANDONED) return 1;
              ZVReleaseMutex(mutex);
              // Made consistent again: the next wait is an ordinary one.
              if (ZVWaitForSingleObject(mutex, ZV_INFINITE) != ZV_WAIT_OBJECT_0) return 2;
              ZVReleaseMutex(mutex);
              return 0;
            }),
            0);
}

TEST(ZVosNamedMutex, NamesOutsideTheEngineFolderAreRefused) {
  // A name outside the folder, a name that climbs out with "..", and a null name are all refused
  // with nullptr.
  EXPECT_EQ(ZVCreateMutex(nullptr, false, u"/etc/elsewhere.mutex"), nullptr);
  EXPECT_EQ(ZVCreateMutex(nullptr, false, u"/tmp/com.zevra.inputmethod.jx/../escape"), nullptr);
  EXPECT_EQ(ZVCreateMutex(nullptr, false, nullptr), nullptr);
  // A null handle makes waiting succeed at once and release report true.
  EXPECT_EQ(ZVWaitForSingleObject(nullptr, 0), ZV_WAIT_OBJECT_0);
  EXPECT_TRUE(ZVReleaseMutex(nullptr));
  // The same name in one process maps the file once.
  ZVHANDLE first = ZVCreateMutex(nullptr, false, u"once.mutex");
  ASSERT_NE(first, nullptr);
  // The short name and the /tmp spelling of the same leaf resolve to one file. Opening it returns
  // the handle already held, not a second mapping.
  EXPECT_EQ(ZVOpenMutex(0, false, u"/tmp/com.zevra.inputmethod.jx/once.mutex"), first);
}

}  // namespace

}  // namespace ZVos_test
