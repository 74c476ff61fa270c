#include "base/t_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <span>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/t_fileBuffer.h"
#include "base/t_fileText.h"
#include "base/t_iniParser.h"
#include "testsupport/jx_test_support.h"

namespace t_file_test {
namespace {

using Bytes = std::vector<unsigned char>;

using jxtest::U16;
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
const unsigned char* U8(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = jxtest::MakeTempDir("file"); }
  t_path P(const std::string& rel) const { return t_path(U16(dir_ + "/" + rel).c_str()); }
  std::string S(const std::string& rel) const { return dir_ + "/" + rel; }
  // The paths in "Backup" of what was set aside from the side name of `name`.
  std::vector<std::string> SetAsideAs(const std::string& name) const {
    std::vector<std::string> aside;
    if (DIR* d = opendir(S("Backup").c_str())) {
      while (const dirent* e = readdir(d))
        if (std::string(e->d_name).starts_with(name + "_")) aside.push_back(S("Backup/") + e->d_name);
      closedir(d);
    }
    return aside;
  }

  std::string dir_;
  t_error err_;
};

TEST_F(FileTest, OpensOnlyKnownModesAndExistingFilesForReading) {
  t_file file;
  EXPECT_FALSE(file.Open(err_, P("x"), static_cast<t_file::t_mode>(5)));
  EXPECT_FALSE(file.Open(err_, P("missing"), t_file::e_modeRead));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Open(err_, P("new"), t_file::e_modeWrite));
  EXPECT_EQ(std::u16string(file.GetFilename()), U16(S("new")));
  unsigned int put = 0;
  EXPECT_TRUE(file.Write(err_, U8("abc"), 3, &put));
  EXPECT_EQ(put, 3u);
  EXPECT_EQ(file.GetFileSize(), 3u);
  file.Close();
  EXPECT_EQ(ReadFile(S("new")), "abc");

  ASSERT_TRUE(file.Open(err_, P("new"), t_file::e_modeAppend));
  EXPECT_TRUE(file.Write(err_, U8("d"), 1, nullptr));
  file.Close();
  EXPECT_EQ(ReadFile(S("new")), "abcd");
}

TEST_F(FileTest, ReaderTransfersExactLengthsWithinTheFile) {
  WriteFile(S("six"), "abcdef");
  t_fileRead reader;
  ASSERT_TRUE(reader.Open(err_, P("six")));
  EXPECT_EQ(reader.GetSize(), 6u);
  unsigned char buf[8] = {};
  EXPECT_TRUE(reader.Read(err_, buf, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "abcd");
  EXPECT_EQ(reader.GetRemain(), 2u);
  EXPECT_FALSE(reader.Read(err_, buf, 4));  // only 2 remain

  EXPECT_TRUE(reader.Seek(err_, 6));
  EXPECT_TRUE(reader.Eof());
  EXPECT_TRUE(reader.Read(err_, buf, 0));  // nothing asked, nothing missing
  EXPECT_FALSE(reader.Seek(err_, 7));
  EXPECT_TRUE(reader.Eof());

  EXPECT_TRUE(reader.Seek(err_, 1));
  unsigned short word = 0;
  EXPECT_TRUE(reader.ReadWord(err_, word));
  EXPECT_EQ(word, 0x6362);  // "bc", little-endian
}

TEST_F(FileTest, WriterFailsShortWritesAndSpeaksLittleEndian) {
  t_fileWrite writer;
  ASSERT_TRUE(writer.Open(err_, P("w"), t_file::e_modeWrite));
  EXPECT_TRUE(writer.WriteDword(err_, 258));
  EXPECT_TRUE(writer.WriteString(err_, u"ab"));
  writer.Close();
  EXPECT_EQ(ReadFile(S("w")), std::string("\x02\x01\x00\x00\x04\x00\x61\x00\x62\x00", 10));

  // A stream opened for reading only takes no bytes.
  ASSERT_TRUE(writer.Open(err_, P("w"), t_file::e_modeRead));
  EXPECT_FALSE(writer.Write(err_, U8("x"), 1));
}

TEST_F(FileTest, BufferedReaderServesTheWholeFile) {
  WriteFile(S("empty"), "");
  t_fileBufRead empty;
  ASSERT_TRUE(empty.Open(err_, P("empty")));
  EXPECT_EQ(empty.GetFileSize(), 0u);
  EXPECT_TRUE(empty.Eof());
  unsigned char byte = 0;
  EXPECT_FALSE(empty.Read(err_, &byte, 1));

  WriteFile(S("data"), "hello");
  t_fileBufRead reader;
  ASSERT_TRUE(reader.Open(err_, P("data")));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetBuffer()), reader.GetFileSize()), "hello");
  unsigned char buf[8] = {};
  EXPECT_TRUE(reader.Read(err_, buf, 3));
  EXPECT_FALSE(reader.Read(err_, buf, 3));  // crosses the end: nothing moves
  EXPECT_EQ(reader.GetRemain(), 2u);
  EXPECT_TRUE(reader.Seek(err_, 5));
  EXPECT_FALSE(reader.Seek(err_, 6));
  EXPECT_FALSE(reader.Open(err_, P("missing")));
}

TEST_F(FileTest, BufferedWriterReadsBackSeeksAndStopsAtItsLimit) {
  t_fileBufWrite writer;
  EXPECT_TRUE(writer.WriteDword(err_, 0x11223344));
  EXPECT_TRUE(writer.WriteWord(err_, 0x5566));
  EXPECT_EQ(writer.GetCurrentSize(), 6u);
  EXPECT_TRUE(writer.Seek(err_, 6));
  EXPECT_FALSE(writer.Seek(err_, 7));
  ASSERT_TRUE(writer.Seek(err_, 0));
  unsigned int dword = 0;
  EXPECT_TRUE(writer.ReadDword(err_, dword));
  EXPECT_EQ(dword, 0x11223344u);
  EXPECT_EQ(writer.GetRemain(), 2u);
  EXPECT_FALSE(writer.ReadDword(err_, dword));
  // Overwriting inside the data keeps its length.
  ASSERT_TRUE(writer.Seek(err_, 0));
  EXPECT_TRUE(writer.WriteByte(err_, 0xAA));
  EXPECT_EQ(writer.GetRemain(), 5u);

  // 64 MiB is the most a buffer holds; the write past it fails and the
  // earlier data stays.
  Bytes big(t_fileBufWrite::kCapacityLimit, 0);
  t_fileBufWrite large;
  ASSERT_TRUE(large.Write(err_, big.data(), 0x4000000 - 1));
  EXPECT_TRUE(large.WriteByte(err_, 7));
  EXPECT_FALSE(large.WriteByte(err_, 8));
  EXPECT_EQ(large.GetCurrentSize(), 0x4000000u);
  ASSERT_TRUE(large.Seek(err_, 0x4000000 - 1));
  unsigned char last = 0;
  EXPECT_TRUE(large.ReadByte(err_, last));
  EXPECT_EQ(last, 7);
}

TEST_F(FileTest, BufferedWriterReplacesTheTargetThroughASideFile) {
  WriteFile(S("target"), "old contents");
  t_fileBufWrite writer;
  ASSERT_TRUE(writer.Write(err_, U8("new"), 3));
  ASSERT_TRUE(writer.Close(err_, P("target")));
  EXPECT_EQ(ReadFile(S("target")), "new");
  EXPECT_FALSE(Exists(S("target.zvbak")));
}

TEST_F(FileTest, FailedCloseKeepsTheDataForAnotherTry) {
  t_fileBufWrite writer;
  ASSERT_TRUE(writer.Write(err_, U8("payload"), 7));
  EXPECT_FALSE(writer.Close(err_, P("no/such/folder/f")));
  ASSERT_TRUE(writer.Close(err_, P("f")));
  EXPECT_EQ(ReadFile(S("f")), "payload");
}

TEST_F(FileTest, SideFileThatCannotBeWrittenIsRemovedAndTargetKept) {
  WriteFile(S("target"), "old");
  // In a child: every write past the first four bytes fails (file size
  // limit), as on a full disk.
  const std::string dir = dir_;
  const int code = jxtest::RunInChild([&dir] {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit { 4, 4 };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    t_error err;
    t_fileBufWrite writer;
    if (!writer.Write(err, U8("new and longer"), 14)) return 2;
    return writer.Close(err, t_path(U16(dir + "/target").c_str())) ? 3 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(S("target")), "old");
  EXPECT_FALSE(Exists(S("target.zvbak")));
}

// Whatever stands under the side name was not made by the write: it is
// moved as it is into "Backup" (a link itself, never its target; a file
// with its bytes, whoever owns it and whatever its mode, root's writes
// included), and the write lands in the target, a regular file.
TEST_F(FileTest, WhatStandsUnderTheSideNameNeverStopsOrRedirectsTheWrite) {
  enum Kind { link, folder, fifo, file };
  const std::string outside = S("outside");
  const struct {
    const char* what;
    int (*make)(const std::string& side, const std::string& outside);
    Kind setAside;
    const char* bytes;  // of a file set aside
  } cases[] = {
      {"a link to another file of the user's",
       [](const std::string& side, const std::string& out) { return symlink(out.c_str(), side.c_str()); }, link, ""},
      {"a link to a full device",
       [](const std::string& side, const std::string&) { return symlink("/dev/full", side.c_str()); }, link, ""},
      {"a dangling link",
       [](const std::string& side, const std::string& out) { return symlink((out + ".none").c_str(), side.c_str()); },
       link, ""},
      {"a folder holding a file",
       [](const std::string& side, const std::string&) {
         if (mkdir(side.c_str(), 0700) != 0) return -1;
         WriteFile(side + "/inside", "inside");
         return 0;
       },
       folder, ""},
      {"a FIFO", [](const std::string& side, const std::string&) { return mkfifo(side.c_str(), 0600); }, fifo, ""},
      {"a hard link to another file of the user's",
       [](const std::string& side, const std::string& out) { return ::link(out.c_str(), side.c_str()); }, file, "mine"},
      {"a side copy an earlier write left",
       [](const std::string& side, const std::string&) {
         WriteFile(side, "stale");
         return 0;
       },
       file, "stale"},
      {"a file nobody may write",
       [](const std::string& side, const std::string&) {
         WriteFile(side, "stale");
         return chmod(side.c_str(), 0);
       },
       file, "stale"},
      {"another user's read-only file (as root)",
       [](const std::string& side, const std::string&) {
         WriteFile(side, "theirs");
         if (::geteuid() != 0) return chmod(side.c_str(), 0400);
         return chown(side.c_str(), 65534, 65534) == 0 ? chmod(side.c_str(), 0400) : -1;
       },
       file, "theirs"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "t" + std::to_string(n++);
    WriteFile(S(name), "old");
    WriteFile(outside, "mine");
    ASSERT_EQ(c.make(S(name + ".zvbak"), outside), 0);
    const unsigned char bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(t_fileWrite::WriteReplacing(err_, P(name), {std::span<const unsigned char>(bytes)}));
    struct stat st {};
    ASSERT_EQ(lstat(S(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(S(name)), "new");
    EXPECT_FALSE(Exists(S(name + ".zvbak")));
    EXPECT_EQ(ReadFile(outside), "mine");
    EXPECT_FALSE(Exists(outside + ".none"));
    const std::vector<std::string> aside = SetAsideAs(name);
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_EQ(lstat(aside[0].c_str(), &st), 0);
    const int found = S_ISLNK(st.st_mode)    ? link
                      : S_ISDIR(st.st_mode)  ? folder
                      : S_ISFIFO(st.st_mode) ? fifo
                      : S_ISREG(st.st_mode)  ? file
                                             : -1;
    EXPECT_EQ(found, c.setAside);
    if (found == folder) {
      EXPECT_EQ(ReadFile(aside[0] + "/inside"), "inside");
    }
    if (found == file) {
      // Read as it lies, whatever its mode: only its bytes matter here.
      ASSERT_EQ(chmod(aside[0].c_str(), 0600), 0);
      EXPECT_EQ(ReadFile(aside[0]), c.bytes);
    }
  }
}

// When what stands under the side name cannot be moved aside ("Backup" is
// a file), nothing is written: the write fails, and what stood there and
// the target keep their bytes, however often the write is tried. A side
// file the write made itself and could not move over the target (a
// folder) is removed, and nothing else is.
TEST_F(FileTest, AWriteMovesNothingItCannotKeepAndRemovesOnlyWhatItMade) {
  const unsigned char bytes[] = {'n', 'e', 'w'};
  WriteFile(S("kept"), "old");
  WriteFile(S("kept.zvbak"), "words");
  WriteFile(S("Backup"), "not a folder");
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_FALSE(t_fileWrite::WriteReplacing(err_, P("kept"), {std::span<const unsigned char>(bytes)}));
  }
  EXPECT_EQ(ReadFile(S("kept")), "old");
  EXPECT_EQ(ReadFile(S("kept.zvbak")), "words");
  EXPECT_EQ(ReadFile(S("Backup")), "not a folder");
  ASSERT_EQ(unlink(S("Backup").c_str()), 0);

  ASSERT_EQ(mkdir(S("folder").c_str(), 0700), 0);
  WriteFile(S("folder/inside"), "inside");
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_FALSE(t_fileWrite::WriteReplacing(err_, P("folder"), {std::span<const unsigned char>(bytes)}));
    EXPECT_FALSE(Exists(S("folder.zvbak")));
  }
  EXPECT_EQ(ReadFile(S("folder/inside")), "inside");
  EXPECT_TRUE(SetAsideAs("folder").empty());
}

TEST_F(FileTest, BackupWriterGoesThroughItsOwnSideName) {
  WriteFile(S("acc.dat"), "old");
  t_fileBakWrite writer;
  ASSERT_TRUE(writer.Write(err_, U8("accounts"), 8));
  ASSERT_TRUE(writer.Close(err_, P("acc.dat")));
  EXPECT_EQ(ReadFile(S("acc.dat")), "accounts");
  EXPECT_FALSE(Exists(S("acc.dat.wtm")));
  EXPECT_FALSE(Exists(S("acc.dat.wtm.zvbak")));
  EXPECT_EQ(std::u16string(t_fileBakWrite::c_szTempFileSuffix), u".wtm");

  t_fileBakWrite failing;
  ASSERT_TRUE(failing.Write(err_, U8("x"), 1));
  EXPECT_FALSE(failing.Close(err_, P("missing/acc.dat")));
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(FileTest, FilesTheWritersMakeAreTheUsersAlone) {
  struct Umask {
    mode_t saved = umask(022);
    ~Umask() { umask(saved); }
  } mask;
  struct Case {
    const char* name;
    bool existing;  // a file open to others is there before
    bool (*write)(t_error&, const t_path&);
  };
  const Case cases[] = {
      {"t_file creates", false,
       [](t_error& err, const t_path& path) {
         t_file file;
         return file.Open(err, path, t_file::e_modeWrite);
       }},
      {"t_file appends", true,
       [](t_error& err, const t_path& path) {
         t_file file;
         return file.Open(err, path, t_file::e_modeAppend);
       }},
      {"side-file writer replaces", true,
       [](t_error& err, const t_path& path) {
         t_fileBufWrite writer;
         return writer.Write(err, U8("x"), 1) && writer.Close(err, path);
       }},
      {"side-file writer creates", false,
       [](t_error& err, const t_path& path) {
         t_fileBufWrite writer;
         return writer.Write(err, U8("x"), 1) && writer.Close(err, path);
       }},
      {"backup writer replaces", true,
       [](t_error& err, const t_path& path) {
         t_fileBakWrite writer;
         return writer.Write(err, U8("x"), 1) && writer.Close(err, path);
       }},
      {"atomic write", false,
       [](t_error& err, const t_path& path) {
         const unsigned char bytes[] = {'x'};
         return t_fileWrite::WriteReplacing(err, path, {std::span<const unsigned char>(bytes)});
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "f" + std::to_string(n++);
    if (c.existing) {
      WriteFile(S(name), "old");
      ASSERT_EQ(chmod(S(name).c_str(), 0644), 0);
    }
    ASSERT_TRUE(c.write(err_, P(name)));
    EXPECT_EQ(ModeOf(S(name)), 0600u);
  }
}

// Sets or clears the immutable flag; false where the file system or the
// process's rights do not allow it.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

TEST_F(FileTest, BackupWriterWhoseFinalMoveFailsKeepsTheDataAndTheTarget) {
  // A folder stands where the file goes, holding a file nobody can remove.
  ASSERT_EQ(mkdir(S("acc.dat").c_str(), 0700), 0);
  WriteFile(S("acc.dat/pinned"), "pinned");
  WriteFile(S("acc.dat/other"), "other");
  if (!SetImmutable(S("acc.dat/pinned"), true)) GTEST_SKIP() << "the immutable flag cannot be set here";
  struct Unpin {
    std::string path;
    ~Unpin() { SetImmutable(path, false); }
  } unpin{S("acc.dat/pinned")};

  t_fileBakWrite writer;
  ASSERT_TRUE(writer.Write(err_, U8("accounts"), 8));
  EXPECT_FALSE(writer.Close(err_, P("acc.dat")));
  EXPECT_EQ(ReadFile(S("acc.dat.wtm")), "accounts");
  EXPECT_EQ(ReadFile(S("acc.dat/pinned")), "pinned");
  EXPECT_EQ(ReadFile(S("acc.dat/other")), "other");
}

// A FIFO, socket or device where the engine expects one of its files is
// refused by every reader and writer at once, as an unreadable file is:
// nothing waits for a writer or reader on the other side, and nothing
// reads a device's endless bytes.
TEST_F(FileTest, EveryReaderAndWriterRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(S("fifo").c_str(), 0600), 0);
  for (const std::string& path : {S("fifo"), std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    // In a child, so that an open that blocks fails the case instead of
    // holding the test program.
    const int code = jxtest::RunInChild([&path] {
      ::alarm(60);
      const t_path p(U16(path).c_str());
      t_error err;
      int failed = 0;
      t_fileRead read;
      failed |= read.Open(err, p) ? 1 : 0;
      t_fileBufRead whole;
      failed |= whole.Open(err, p) ? 2 : 0;
      t_fileTextRead text;
      failed |= text.Open(err, p, nullptr, ZV_CP_UTF8) ? 4 : 0;
      t_fileBufferRead checked;
      failed |= checked.Open(err, p, nullptr, t_fileBufferRead::e_wholeFile) ? 8 : 0;
      t_iniParser ini;
      failed |= ini.Parse(err, p, ZV_CP_GBK) ? 16 : 0;
      t_txtAsUnicode lines;
      failed |= lines.open(p.sz()) ? 32 : 0;
      if (path != "/dev/zero") {
        t_fileWrite write;
        failed |= write.Open(err, p, t_file::e_modeWrite) ? 64 : 0;
      }
      return failed;
    });
    EXPECT_EQ(code, 0);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(S("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

}  // namespace t_file_test
