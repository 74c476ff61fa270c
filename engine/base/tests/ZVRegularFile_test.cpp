/*
 * Tests a reader that accepts only regular files: ZVReadRegularFile returns a status with bytes
 * capped at a given maximum, ZVOpenRegularFile returns a descriptor or -1 and reports the status
 * through its out parameter, and ZVIsRegularFile answers yes or no. The cases cover a cap met
 * exactly and exceeded by one byte, files that report a size of zero, and fifos, folders, devices,
 * sockets and missing paths. They also check that a link to a file is followed and opens normally.
 */
#include "base/ZVRegularFile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "testsupport/jx_test_support.h"

namespace ZVRegularFile_test {
namespace {

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the returned path is used.
std::string Write(const std::string& dir, const char* name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(ZVRegularFileTest, ReadsARegularFileUpToTheCapAndRefusesOneByteMore) {
  const std::string dir = jxtest::MakeTempDir("regular");
  const std::string path = Write(dir, "ten", "0123456789");
  const ZVFileBytes whole = ZVReadRegularFile(path, 10);
  EXPECT_EQ(whole.status, ZVReadStatus::Ok);
  EXPECT_EQ(whole.bytes, "0123456789");
  // Ten bytes against a cap of 9 is refused whole: the status is TooLarge and no partial bytes
  // come back.
  const ZVFileBytes over = ZVReadRegularFile(path, 9);
  EXPECT_EQ(over.status, ZVReadStatus::TooLarge);
  EXPECT_TRUE(over.bytes.empty());
  // An empty file under a cap of 0 still reads Ok, so the cap is an inclusive maximum.
  const ZVFileBytes empty = ZVReadRegularFile(Write(dir, "empty", ""), 0);
  EXPECT_EQ(empty.status, ZVReadStatus::Ok);
  EXPECT_TRUE(empty.bytes.empty());
}

// A file whose reported size is 0 (as /dev/zero's and /proc's are) is still
// read only up to the cap.
TEST(ZVRegularFileTest, ASizeOfZeroDoesNotLiftTheCap) {
  // This file reports a size of 0 but holds far more than 16 bytes. TooLarge shows that reading
  // stops at the cap rather than trusting the reported size.
  const ZVFileBytes status = ZVReadRegularFile("/proc/self/status", 16);
  EXPECT_EQ(status.status, ZVReadStatus::TooLarge);
  const ZVFileBytes zero = ZVReadRegularFile("/dev/zero", 1 << 20);
  EXPECT_EQ(zero.status, ZVReadStatus::NotRegular);
}

TEST(ZVRegularFileTest, NonRegularFilesAreRefusedWithoutBlocking) {
  const std::string dir = jxtest::MakeTempDir("regular");
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A socket in the folder, bound through the folder's descriptor: a
  // socket address holds about 100 bytes, fewer than the folder's path may
  // take, and the short name reaches the same folder whatever its path.
  const std::string sock = dir + "/sock";
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Naming the socket through /proc/self/fd/<folder> keeps the address short. The assert below
  // requires the length to stay under sun_path's size, or the name would be cut off.
  const int length = std::snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/sock", folder);
  ASSERT_LT(std::size_t(length), sizeof addr.sun_path);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(folder);
  struct stat made {};
  ASSERT_EQ(::lstat(sock.c_str(), &made), 0);
  ASSERT_TRUE(S_ISSOCK(made.st_mode));

  struct Case {
    std::string path;
    ZVReadStatus status;
  };
  const Case cases[] = {
      {fifo, ZVReadStatus::NotRegular},
      {dir, ZVReadStatus::NotRegular},
      {"/dev/null", ZVReadStatus::NotRegular},
      {sock, ZVReadStatus::NotRegular},
      {dir + "/missing", ZVReadStatus::Missing},
      {dir + "/missing/x", ZVReadStatus::Missing},
      {"", ZVReadStatus::Missing},
  };
  // Every path goes through all three entry points, so the read and the open must report the same
  // status. Opening the fifo for reading with no writer would block if done plainly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ZVReadRegularFile(c.path, 1 << 20).status, c.status);
    ZVReadStatus st = ZVReadStatus::Ok;
    EXPECT_EQ(ZVOpenRegularFile(c.path, &st), -1);
    EXPECT_EQ(st, c.status);
    EXPECT_FALSE(ZVIsRegularFile(c.path));
  }
  ::close(s);
}

TEST(ZVRegularFileTest, AnOpenedFileReadsNormallyAndFollowsLinks) {
  const std::string dir = jxtest::MakeTempDir("regular");
  const std::string path = Write(dir, "f", "abc");
  const std::string link = dir + "/link";
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  // Starting from Unreadable proves that the call actually writes Ok.
  ZVReadStatus st = ZVReadStatus::Unreadable;
  const int fd = ZVOpenRegularFile(link, &st);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(st, ZVReadStatus::Ok);
  // The returned descriptor must be in blocking mode and close-on-exec, so callers can use
  // ordinary reads and it is not inherited across exec.
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  char buf[8];
  EXPECT_EQ(::read(fd, buf, sizeof buf), 3);
  ::close(fd);
  EXPECT_TRUE(ZVIsRegularFile(link));
  EXPECT_EQ(ZVReadStatusText(ZVReadStatus::NotRegular), "not a regular file");
}

}  // namespace
}  // namespace ZVRegularFile_test
