/*
 * Tests t_shareMem_t blocks used with the t_lockerMemSharable lock, file mappings through
 * t_fileMapping_t, and the global mutex set up by Init. A named block is a file in the
 * cross-process folder: an 8-byte header followed by the payload, created or joined by CreateMem.
 * BlockName records every leaf it hands out in g_named, and TearDown unlinks those files, because
 * they outlive the block objects. Tests that need a second process run a lambda through
 * jxtest::RunInChild and compare its return value, which encodes which check failed.
 */
#include "base/t_shareMem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "base/ZVCrossProcessDir.h"
#include "testsupport/jx_test_support.h"

namespace {

using t_block = t_shareMem_t<t_lockerMemSharable>;

using jxtest::U16;

// No separator is added here, so ZVCrossProcessDir::Path() is expected to end with one.
std::string BlockPath(const std::string& leaf) { return ZVCrossProcessDir::Path() + leaf; }

// The leaves the current test named: its blocks' files outlive the blocks,
// and a test run again in this process must find none of them.
std::set<std::string> g_named;

// The names given to CreateMem use a fixed folder prefix, which the tests expect to be the folder
// BlockPath reads. A name under any other folder is refused, as RefusedRequests shows.
std::u16string BlockName(const std::string& leaf) {
  g_named.insert(leaf);
  return u"/tmp/com.zevra.inputmethod.jx/" + U16(leaf);
}

// Returns -1 when stat fails, so the tests use a negative size as "file absent".
off_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class ShareMemTest : public testing::Test {
 protected:
  // The blocks are gone by now (each test's blocks are its locals): their
  // files go too.
  void TearDown() override {
    // Leaves that RemoveUnmappedVersions already deleted simply fail to unlink; the result is
    // ignored.
    for (const std::string& leaf : g_named) ::unlink(BlockPath(leaf).c_str());
    g_named.clear();
  }

  // GetBasePtr returns the start of the payload, which is 8 bytes past the start of the mapped
  // file.
  char* Payload(t_block& block) { return static_cast<char*>(block.GetBasePtr(m_lock)); }

  t_error m_err;
  t_lockerMemSharable m_lock;
};

TEST_F(ShareMemTest, NewBlockIsZeroApartFromItsSize) {
  t_block block;
  ASSERT_TRUE(block.CreateMem(m_err, m_lock, BlockName("layout").c_str(), 100, false));
  EXPECT_TRUE(block.IsValid());
  EXPECT_TRUE(block.IsCreatedByMe());
  EXPECT_EQ(block.GetSize(), 100u);
  EXPECT_FALSE(block.IsInited(m_lock));

  std::ifstream file(BlockPath("layout"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // 108 bytes is the 8-byte header plus the 100-byte payload. Only the first four header bytes are
  // nonzero.
  ASSERT_EQ(bytes.size(), 108u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x64\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4), std::string(104, '\0'));
  // The payload starts after the 8-byte header.
  EXPECT_EQ(std::memcmp(Payload(block) - 8, "\x64\0\0\0", 4), 0);
  struct stat st {};
  ASSERT_EQ(::stat(BlockPath("layout").c_str(), &st), 0);
  // The block file must be readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ShareMemTest, ASecondProcessUsesTheBlockWithoutZeroingIt) {
  t_block block;
  ASSERT_TRUE(block.CreateMem(m_err, m_lock, BlockName("shared").c_str(), 64, false));
  std::strcpy(Payload(block), "first");
  block.SetInited(m_lock, 5);
  EXPECT_EQ(jxtest::RunInChild([] {
              t_error err;
              t_lockerMemSharable lock;
              t_block mine;
              // The child joins the existing file at the same size, so it must not be the creator,
              // and it sees the init word and text the parent set. Its write then shows in the
              // parent, which proves both map the same pages.
              if (!mine.CreateMem(err, lock, BlockName("shared").c_str(), 64, false)) return 1;
              if (mine.IsCreatedByMe() || mine.GetInit(lock) != 5) return 2;
              char* payload = static_cast<char*>(mine.GetBasePtr(lock));
              if (std::strcmp(payload, "first") != 0) return 3;
              std::strcpy(payload, "second");
              return 0;
            }),
            0);
  EXPECT_STREQ(Payload(block), "second");
}

TEST_F(ShareMemTest, ANewSizeGetsANewFileAndOldMappingsStayIntact) {
  t_block small, large;
  ASSERT_TRUE(small.CreateMem(m_err, m_lock, BlockName("resized").c_str(), 4096, false));
  std::memset(Payload(small), 'a', 4096);
  // Asking for the same name at another size creates a fresh 16-byte block, 24 bytes on disk with
  // the header, and its payload starts zeroed.
  ASSERT_TRUE(large.CreateMem(m_err, m_lock, BlockName("resized").c_str(), 16, false));
  EXPECT_TRUE(large.IsCreatedByMe());
  EXPECT_EQ(Payload(large)[0], 0);
  EXPECT_EQ(FileSize(BlockPath("resized")), 24);
  // The old mapping still reads its whole length.
  EXPECT_EQ(Payload(small)[4095], 'a');
  EXPECT_EQ(small.GetSize(), 4096u);
}

TEST_F(ShareMemTest, OnlyUnmappedOlderVersionsAreRemoved) {
  const std::u16string prefix = BlockName("ver.v");
  const char16_t* suffix = u".end";
  // Only names made of the prefix, a run of digits and the suffix count as versions. Each name in
  // others differs in one of those parts, and all of them must survive.
  const char* const numbered[] = {"ver.v1.end", "ver.v2.end", "ver.v3.end", "ver.v10.end"};
  const char* const others[] = {"ver.vx.end", "ver.v1.other", "ver.v.end", "ver.v-1.end"};
  t_block blocks[4];
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(blocks[i].CreateMem(m_err, m_lock, BlockName(numbered[i]).c_str(), 16, false));
  for (const char* leaf : others) {
    t_block block;
    // These blocks are destroyed at the end of each iteration, but their files stay behind to be
    // tested.
    ASSERT_TRUE(block.CreateMem(m_err, m_lock, BlockName(leaf).c_str(), 16, false));
  }
  // Version 2 stays mapped here.
  blocks[0].Destroy();
  blocks[2].Destroy();
  blocks[3].Destroy();

  // Versions 1, 3 and 10 are unmapped, and 2 is still mapped in the parent. With a bound of 10,
  // the child removes 1 and 3 and returns 2. Version 2 survives because another process maps it,
  // and 10 survives because it is not below the bound.
  EXPECT_EQ(jxtest::RunInChild([&] { return t_block::RemoveUnmappedVersions(prefix.c_str(), suffix, 10); }), 2);
  struct Case {
    const char* leaf;
    bool kept;
  };
  const Case first[] = {{"ver.v1.end", false}, {"ver.v2.end", true},   {"ver.v3.end", false}, {"ver.v10.end", true},
                        {"ver.vx.end", true},  {"ver.v1.other", true}, {"ver.v.end", true},   {"ver.v-1.end", true}};
  for (const Case& c : first) EXPECT_EQ(FileSize(BlockPath(c.leaf)) >= 0, c.kept) << c.leaf;
  // A mapping of this process's keeps it from this process too.
  EXPECT_EQ(t_block::RemoveUnmappedVersions(prefix.c_str(), suffix, 10), 0);

  // Without a bound, everything below the newest version present goes.
  blocks[1].Destroy();
  // With a bound of 0, the newest version present, 10, is the limit. The now-unmapped version 2 is
  // the one file below it, so the count is 1.
  EXPECT_EQ(t_block::RemoveUnmappedVersions(prefix.c_str(), suffix, 0), 1);
  EXPECT_LT(FileSize(BlockPath("ver.v2.end")), 0);
  EXPECT_EQ(FileSize(BlockPath("ver.v10.end")), 24);
  // A block made again under a removed name is a fresh one.
  t_block again;
  ASSERT_TRUE(again.CreateMem(m_err, m_lock, BlockName("ver.v2.end").c_str(), 16, false));
  EXPECT_TRUE(again.IsCreatedByMe());
}

TEST_F(ShareMemTest, RefusedRequests) {
  t_block block;
  // On a block never created, every query returns its empty value, and SetVer and SetInited are
  // accepted without effect.
  EXPECT_FALSE(block.IsLocalNew(0));
  EXPECT_EQ(block.GetBasePtr(m_lock), nullptr);
  EXPECT_EQ(block.GetSize(), 0u);
  EXPECT_EQ(block.GetInit(m_lock), 0);
  EXPECT_EQ(block.AddVer(), 0);
  block.SetVer(3);
  block.SetInited(m_lock, 3);

  EXPECT_FALSE(block.CreateMem(m_err, m_lock, u"/home/elsewhere/block", 16, false));
  EXPECT_FALSE(block.CreateMem(m_err, m_lock, nullptr, 16, false));
  ASSERT_TRUE(block.CreateMem(m_err, m_lock, BlockName("refused").c_str(), 16, false));
  // CreateMem on a block that already holds a mapping fails, even for the same name and size.
  EXPECT_FALSE(block.CreateMem(m_err, m_lock, BlockName("refused").c_str(), 16, false));  // mapped already
  t_block other;
  // OpenMem fails for this name even though the file exists, and the block stays invalid.
  EXPECT_FALSE(other.OpenMem(m_err, m_lock, BlockName("refused").c_str(), false));
  EXPECT_FALSE(other.IsValid());
}

TEST_F(ShareMemTest, VersionWordAndSwap) {
  t_block a, b;
  ASSERT_TRUE(a.CreateMem(m_err, m_lock, BlockName("ver-a").c_str(), 8, false));
  // The version starts at 0 and is treated as 1 before the first increment, so AddVer returns 2,
  // then 3.
  EXPECT_EQ(a.AddVer(), 2);  // 0 counts as 1 first
  EXPECT_EQ(a.AddVer(), 3);
  a.SetVer(0);
  // After SetVer(0), GetInit reports 1, the same 0-to-1 rule AddVer shows.
  EXPECT_EQ(a.GetInit(m_lock), 1);
  a.SetVer(7);
  EXPECT_TRUE(a.IsLocalNew(7));

  void* before = a.GetBasePtr(m_lock);
  // Swapping a block with itself changes nothing. Swapping with an empty block moves both the
  // mapping and the local version across, leaving the first block invalid.
  a.Swap(m_lock, a);
  EXPECT_EQ(a.GetBasePtr(m_lock), before);
  a.Swap(m_lock, b);
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(b.GetBasePtr(m_lock), before);
  EXPECT_TRUE(b.IsLocalNew(7));
  b.Destroy();
  EXPECT_FALSE(b.IsValid());
}

TEST_F(ShareMemTest, PrivateBlocksBelongToOneProcess) {
  t_block block;
  // A processPrivate block writes no file to the folder. A child creating the same name gets its
  // own zeroed payload, not the parent's "parent" text.
  ASSERT_TRUE(block.CreateMem(m_err, m_lock, BlockName("private").c_str(), 32, false, t_blockMode::processPrivate));
  EXPECT_EQ(block.GetSize(), 32u);
  EXPECT_EQ(FileSize(BlockPath("private")), -1);  // nothing in the folder
  std::strcpy(Payload(block), "parent");
  EXPECT_EQ(jxtest::RunInChild([] {
              t_error err;
              t_lockerMemSharable lock;
              t_block mine;
              if (!mine.CreateMem(err, lock, BlockName("private").c_str(), 32, false, t_blockMode::processPrivate))
                return 1;
              return static_cast<char*>(mine.GetBasePtr(lock))[0] == 0 ? 0 : 2;
            }),
            0);
}

TEST_F(ShareMemTest, DataFilesAreMappedReadOnlyWithTheirSize) {
  const std::string dir = jxtest::MakeTempDir("mapping");
  std::ofstream(dir + "/data.bin", std::ios::binary) << "0123456789";
  std::ofstream(dir + "/empty.bin", std::ios::binary);
  const char16_t* unused = u"/tmp/com.zevra.inputmethod.jx/mem_py_list.filemap.zevraime";

  t_fileMapping_t<t_lockerMemSharable> missing, empty, data;
  // OpenFile refuses a missing file and an empty one, and a refused mapping stays invalid. A
  // second OpenFile on a mapping already open also fails.
  EXPECT_FALSE(missing.OpenFile(m_err, m_lock, U16(dir + "/none.bin").c_str(), unused));
  EXPECT_FALSE(empty.OpenFile(m_err, m_lock, U16(dir + "/empty.bin").c_str(), unused));
  EXPECT_FALSE(empty.IsValid());
  ASSERT_TRUE(data.OpenFile(m_err, m_lock, U16(dir + "/data.bin").c_str(), unused));
  EXPECT_EQ(data.GetLength(), 10u);
  EXPECT_EQ(std::memcmp(data.GetBasePtr(), "0123456789", 10), 0);
  EXPECT_FALSE(data.OpenFile(m_err, m_lock, U16(dir + "/data.bin").c_str(), unused));
}

// The resident kilobytes of the mapping that starts at address, from
// /proc/self/smaps; -1 when no mapping starts there.
long ResidentKb(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    // The header line of each mapping starts with a hex start address, followed by '-' before the
    // first space. The "Key: value" field lines after it never match that shape, so "inside" is
    // true only for the fields of the mapping starting at the given address.
    const size_t dash = line.find('-');
    if (dash != std::string::npos && line.find(' ') > dash && std::isxdigit(static_cast<unsigned char>(line[0]))) {
      inside = std::stoull(line.substr(0, dash), nullptr, 16) == reinterpret_cast<uintptr_t>(address);
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      // The Rss value after "Rss:" is in kilobytes; stol skips the leading blanks and stops at "
      // kB".
      return std::stol(line.substr(4));
    }
  }
  return -1;
}

// Pages given back after a whole-file check leave the process and are read
// from the file again, unchanged, when next used.
TEST_F(ShareMemTest, ReleasedPagesOfADataFileLeaveAndReadTheSameAgain) {
  const std::string dir = jxtest::MakeTempDir("mapping");
  std::string bytes(64 * 4096, '\0');
  // i * 7 + i / 4096 makes each page's bytes differ from its neighbours', so a page read back from
  // the wrong place would fail the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  std::ofstream(dir + "/table.bin", std::ios::binary) << bytes;
  const char16_t* unused = u"/tmp/com.zevra.inputmethod.jx/mem_py_list.filemap.zevraime";

  t_fileMapping_t<t_lockerMemSharable> map;
  ASSERT_TRUE(map.OpenFile(m_err, m_lock, U16(dir + "/table.bin").c_str(), unused));
  map.AdviseSparseUse();
  const auto* base = static_cast<const unsigned char*>(map.GetBasePtr());
  ASSERT_EQ(std::memcmp(base, bytes.data(), bytes.size()), 0);
  // With 4 KiB pages, reading all 64 pages makes at least 256 kB resident.
  EXPECT_GE(ResidentKb(base), 4 * 64);
  map.ReleaseResidentPages();
  // ReleaseResidentPages drops every page. Touching one byte brings pages back, but fewer than all
  // of them, and the data still compares equal.
  EXPECT_EQ(ResidentKb(base), 0);
  EXPECT_EQ(base[4096 * 10 + 3], static_cast<unsigned char>(bytes[4096 * 10 + 3]));
  EXPECT_LT(ResidentKb(base), 4 * 64);
  EXPECT_EQ(std::memcmp(base, bytes.data(), bytes.size()), 0);
}

TEST(t_lockerMemSharable, LocksTheGlobalMutexOnceInitialised) {
  EXPECT_EQ(jxtest::RunInChild([] {
              t_error err;
              t_lockerMemSharable early;
              // The mutex is not open before Init (unless an earlier test in
              // this process opened it).
              if (!t_memSharable_t<t_lockerMemSharable>::s_bInit && early.Lock(err)) return 1;
              if (!t_memSharable_t<t_lockerMemSharable>::Init(err)) return 2;
              // A second Init succeeds, so calling it again is allowed.
              if (!t_memSharable_t<t_lockerMemSharable>::Init(err)) return 3;
              t_lockerMemSharable lock;
              if (!lock.Lock(err) || !lock.IsValid()) return 4;
              // The mutex file carries the usual ending; find it by its start.
              const std::string name = "filemap_mutex.zevraime_";
              bool found = false;
              if (DIR* d = ::opendir(ZVCrossProcessDir::Path().c_str())) {
                while (dirent* e = ::readdir(d))
                  if (std::string(e->d_name).starts_with(name)) found = true;
                ::closedir(d);
              }
              return found ? 0 : 5;
            }),
            0);
}

}  // namespace
