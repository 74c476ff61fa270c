/*
 * Tests t_incLogger over UX_names and t_UXmemData_PackedSave. Events are appended as records into
 * a shared memory area, under the t_lockerMemSharable lock. SaveAndClear dumps the area into
 * userexC.log in the user folder, writing each record as one line enciphered by t_cryptText, and
 * then empties the area. A logger accepts Write and Printf only after Init has been given the lock
 * and a user id. ReadLog deciphers the file back into DumpRecord values so each test can compare
 * text, module and timestamp.
 */
#include "facade/t_incLogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/t_cryptText.h"
#include "base/t_userHooks.h"
#include "facade/UX_names.h"
#include "facade/t_UXmemData_PackedSave.h"
#include "facade/tests/facade_test_util.h"
#include "testsupport/jx_test_support.h"

namespace {

using t_uxLogger = t_incLogger<UX_names, t_UXmemData_PackedSave>;

// seconds is counted from 1000000000 seconds after the epoch, since the test compares it with
// time(nullptr) minus that amount. hundredths is below 100.
struct DumpRecord {
  int32_t seconds;
  int hundredths;
  std::string text;    // UTF-8
  std::string module;  // UTF-8
};

std::string GbkToUtf8(const std::string& gbk) {
  // The wide buffer is zero-initialised, so the converted text is terminated even when the
  // conversion writes nothing.
  char16_t wide[2048] = {};
  ZVMultiByteToWideChar(ZV_CP_GBK, 0, gbk.c_str(), -1, wide, 2048);
  return facadetest::Utf8(wide);
}

class UsageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_error err;
    // The shared memory must be initialised before any lock or logger is used; the ASSERT stops
    // the test if that fails.
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    const std::string folder = ZVToUtf8(t_userHooks::GetUserFolder().c_str());
    ::mkdir(folder.c_str(), 0700);
    m_logPath = folder + "userexC.log";
    std::remove(m_logPath.c_str());
  }

  bool InitLogger(t_uxLogger& logger) {
    // Init needs the lock already held, so it is taken here and released when lock goes out of
    // scope.
    t_lockerMemSharable lock;
    if (!lock.Lock(m_err)) return false;
    return logger.Init(m_err, lock, t_userHooks::GetCurrentUserId());
  }

  // Each line of the log, deciphered and split into its fields.
  std::vector<DumpRecord> ReadLog() const {
    std::vector<DumpRecord> records;
    std::ifstream in(m_logPath);
    const t_cryptText crypt(false);
    for (std::string line; std::getline(in, line);) {
      unsigned long length = 0;
      unsigned char* plain = crypt.DecodeBin(line.c_str(), length);
      EXPECT_NE(plain, nullptr) << line;
      if (plain == nullptr) continue;
      DumpRecord record{};
      std::memcpy(&record.seconds, plain, 4);
      record.hundredths = plain[4];
      const std::string text(reinterpret_cast<char*>(plain + 5));
      // The plain record is laid out as 4 bytes of seconds, 1 byte of hundredths, the GBK text
      // with its terminator, one more byte, then the GBK module with its terminator. That totals
      // text + module + 8 bytes, which the next line checks.
      const std::string module(reinterpret_cast<char*>(plain + 5 + text.size() + 2));
      EXPECT_EQ(length, text.size() + module.size() + 2 + 6);
      record.text = GbkToUtf8(text);
      record.module = GbkToUtf8(module);
      records.push_back(record);
      std::free(plain);
    }
    return records;
  }

  t_error m_err;
  std::string m_logPath;
};

// Before Init, Write and Printf refuse the event. Append on the data area still succeeds, yet
// SaveAndClear returns true and writes no line, so the appended record never reaches the log.
TEST_F(UsageLogTest, EventsBeforeInitAreDropped) {
  auto logger = std::make_unique<t_uxLogger>();
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(m_err));
  EXPECT_FALSE(logger->Write(m_err, lock, u"early"));
  EXPECT_TRUE(logger->GetData().Append(lock, u"early", u"unknown"));
  lock.Unlock();
  EXPECT_FALSE(logger->Printf(m_err, u"early %d", 1));
  EXPECT_TRUE(logger->SaveAndClear(m_err));
  EXPECT_TRUE(ReadLog().empty());
}

TEST_F(UsageLogTest, DumpedEventsDecipherToTheirRecords) {
  auto logger = std::make_unique<t_uxLogger>();
  ASSERT_TRUE(InitLogger(*logger));
  // The module name reads "unknown" until MakeModuleName sets it. Printf's %s takes a char16_t
  // string.
  EXPECT_EQ(facadetest::Utf8(logger->GetModuleName()), "unknown");
  logger->MakeModuleName(u"候选窗");
  const int32_t before = static_cast<int32_t>(std::time(nullptr)) - 1000000000;
  ASSERT_TRUE(logger->Printf(m_err, u"选词,%d,%s", 3, u"中国"));
  ASSERT_TRUE(logger->Printf(m_err, u"key=%d", 42));
  ASSERT_TRUE(logger->SaveAndClear(m_err));

  const std::vector<DumpRecord> records = ReadLog();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, "选词,3,中国");
  EXPECT_EQ(records[0].module, "候选窗");
  EXPECT_EQ(records[1].text, "key=42");
  for (const auto& r : records) {
    // A timestamp must fall within five seconds of the moment the test started, and the log file
    // is created with mode 0600.
    EXPECT_GE(r.seconds, before);
    EXPECT_LE(r.seconds, before + 5);
    EXPECT_LT(r.hundredths, 100);
  }
  struct stat st {};
  ASSERT_EQ(::stat(m_logPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The area is empty after a dump: a second dump appends nothing, a new
  // event is appended after the earlier lines.
  ASSERT_TRUE(logger->SaveAndClear(m_err));
  EXPECT_EQ(ReadLog().size(), 2u);
  ASSERT_TRUE(logger->Printf(m_err, u"third"));
  ASSERT_TRUE(logger->SaveAndClear(m_err));
  ASSERT_EQ(ReadLog().size(), 3u);
  EXPECT_EQ(ReadLog()[2].text, "third");
}

TEST_F(UsageLogTest, FullAreaIsDumpedBeforeTheNewEvent) {
  auto logger = std::make_unique<t_uxLogger>();
  ASSERT_TRUE(InitLogger(*logger));
  logger->MakeModuleName(u"m");
  // Room for two records of 16 + 2 * 5 + 2 * 1 bytes after the header.
  logger->GetData().Reset(40 + 2 * 28 + 1);
  ASSERT_TRUE(logger->Printf(m_err, u"one11"));
  ASSERT_TRUE(logger->Printf(m_err, u"two22"));
  EXPECT_TRUE(ReadLog().empty());
  ASSERT_TRUE(logger->Printf(m_err, u"thr33"));
  ASSERT_EQ(ReadLog().size(), 2u);
  ASSERT_TRUE(logger->SaveAndClear(m_err));
  const std::vector<DumpRecord> records = ReadLog();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].text, "thr33");
}

TEST_F(UsageLogTest, OverlongEventsAndDamagedAreasAreRefused) {
  auto logger = std::make_unique<t_uxLogger>();
  ASSERT_TRUE(InitLogger(*logger));
  // 1024 units is the longest text Printf accepts; 1025 is refused.
  const std::u16string longText(1025, u'a');
  EXPECT_FALSE(logger->Printf(m_err, u"%s", longText.c_str()));
  EXPECT_TRUE(logger->Printf(m_err, u"%s", longText.substr(0, 1024).c_str()));

  // An end offset past the capacity (another writer's damage) empties the
  // area instead of being followed.
  auto* header = static_cast<unsigned char*>(std::malloc(64));
  t_UXmemData_PackedSave area;
  ASSERT_TRUE(area.Mount(header, 64, 0));
  area.Reset(64);
  const int32_t badEnd = 4000;
  std::memcpy(header + 8, &badEnd, 4);
  const std::string side = jxtest::MakeTempDir("damaged") + "/dump.log";
  const std::u16string sidePath = jxtest::U16(side);
  EXPECT_FALSE(area.DumpAndClear(m_err, sidePath.c_str()));
  t_lockerMemSharable lock;
  EXPECT_TRUE(area.Append(lock, u"x", u"m"));
  // A record whose length runs past the end is not followed either.
  const uint16_t badLength = 0x7000;
  std::memcpy(header + 40 + 8, &badLength, 2);
  EXPECT_FALSE(area.DumpAndClear(m_err, sidePath.c_str()));
  std::free(header);
}

// An area initialised for another user id still takes events, but SaveAndClear refuses to dump
// them, and this user's log stays absent.
TEST_F(UsageLogTest, AreaOfAnotherUserIsNotWrittenToThisUsersFolder) {
  auto logger = std::make_unique<t_uxLogger>();
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(m_err));
  ASSERT_TRUE(logger->Init(m_err, lock, t_userHooks::GetCurrentUserId() + 7));
  ASSERT_TRUE(logger->Write(m_err, lock, u"someone else"));
  lock.Unlock();
  EXPECT_FALSE(logger->SaveAndClear(m_err));
  EXPECT_TRUE(ReadLog().empty());
}

TEST_F(UsageLogTest, InstanceIsOnePerProcess) {
  EXPECT_EQ(t_uxLogger::Instance(), t_uxLogger::Instance());
  EXPECT_NE(t_uxLogger::Instance(), nullptr);
}

}  // namespace
