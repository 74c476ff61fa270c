// The user-dictionary merge over real dictionary files in the test's private
// user folder, reporting to a recording sender. Each case runs in a child
// process: the user dictionary and the start-up flag are process-wide.
#include "facade/n_combineUserDict.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_usrDict.h"
#include "dict/tests/t_usrDictTestFile.h"
#include "facade/i_combineSender.h"
#include "facade/py_api.h"
#include "facade/t_engineLock.h"
#include "testsupport/jx_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace usrdicttest;

const t_bytes kNiHao = Pys({200, 100});
const t_bytes kWo = Pys({300});

std::string UserFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput/"; }
std::string DataFile() { return UserFolder() + "ruzu_usr_v1.bin"; }

// Records the notices; getUserDictPath may linger to widen the window in
// which a second merge could overlap the first.
class t_recordingSender : public i_combineSender {
 public:
  explicit t_recordingSender(std::string path, int lingerMs = 0) : m_path(std::move(path)), m_lingerMs(lingerMs) {}

  // Each call opens a merge: m_asked counts requests for the copy's path, and m_active counts
  // merges that asked but have sent no final notice yet. m_maxActive keeps the peak, so a value
  // above 1 means two merges overlapped.
  std::u16string getUserDictPath() override {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      ++m_asked;
      if (++m_active > m_maxActive) m_maxActive = m_active;
    }
    m_changed.notify_all();
    // The linger runs after the mutex is released, so WaitFor and Notices in other threads are not
    // blocked while the merge sits here.
    std::this_thread::sleep_for(std::chrono::milliseconds(m_lingerMs));
    return U16(m_path);
  }
  // Four of the five notices are final and close the merge that getUserDictPath opened. resetMd5
  // is not final, because the expected sequences show it followed by another notice, as in
  // "resetMd5,upload".
  void sendUploadFileNotification() override { Note("upload", true); }
  void sendResetCombinMD5Notification() override { Note("resetMd5", false); }
  void sendNoNeedUploadNotification() override { Note("noNeedUpload", true); }
  void sendNoNeedUploadErrorNotification() override { Note("noNeedUploadError", true); }
  void sendLocalDictBackupErrorNotification() override { Note("backupError", true); }

  // Waits until pred holds (at most ten seconds); pred runs under the mutex.
  template <typename P>
  bool WaitFor(P pred) {
    std::unique_lock<std::mutex> guard(m_mutex);
    // The predicate form rechecks after every wake-up. It returns false after ten seconds without
    // the condition, and each caller turns that into a failing exit code.
    return m_changed.wait_for(guard, std::chrono::seconds(10), pred);
  }

  std::string Notices() {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::string out;
    // Names are joined in arrival order with commas, so {"resetMd5", "upload"} gives
    // "resetMd5,upload", the form the cases compare against. No notices give an empty string.
    for (const std::string& n : m_notices) out += (out.empty() ? "" : ",") + n;
    return out;
  }

  // These fields are public so test bodies can read the counters. Every write to them happens
  // under m_mutex, inside getUserDictPath or Note.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_notices;
  int m_asked = 0;
  int m_finals = 0;
  int m_active = 0;
  int m_maxActive = 0;

 private:
  void Note(const char* name, bool final) {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_notices.emplace_back(name);
      if (final) {
        ++m_finals;
        // A final notice ends the merge opened in getUserDictPath, which keeps m_active at 0
        // between merges.
        --m_active;
      }
    }
    m_changed.notify_all();
  }

  std::string m_path;
  int m_lingerMs;
};

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user folder is wiped and remade, and MakeTempDir yields a fresh download folder. The
    // looped tests call SetUp again for each case, so no case sees files from the one before it.
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
    m_dir = jxtest::MakeTempDir("download");
  }

  // What py_init brings up for the merge: the shared memory, the register
  // and the user dictionary.
  static bool StartDictionary() {
    // This must run inside the child process, because it sets the process-wide user dictionary and
    // g_bInitSuccess. Any failed step returns false, and the child then exits with 1.
    t_error err;
    t_lockerMemSharable lock;
    if (!t_memSharable_t<t_lockerMemSharable>::Init(err) || !t_versionReg::Create(err)) return false;
    // A user dictionary that other tests made in the test process is not
    // the one of this start.
    t_usrDict::DestroyInstance();
    t_usrDict* dict = t_usrDict::GetInstance(u"merge");
    if (!dict->Create(err, lock) || !dict->CheckVersion(err, false)) return false;
    // The start-up flag is set only after every step above has succeeded.
    g_bInitSuccess = true;
    return true;
  }

  static bool LearnAndSave(const t_bytes& pys, const char16_t* word) {
    t_error err;
    t_usrDict* dict = t_usrDict::GetInstance();
    {
      t_lockerMemSharable lock;
      // The word is added while the shared-memory lock is held. The closing brace releases that
      // lock before Save runs.
      if (!lock.Lock(err) || !dict->Add(err, lock, pys.data(), word, 0)) return false;
    }
    return dict->Save(err, false);
  }

  static bool Has(const t_bytes& pys, const char16_t* word) {
    t_error err;
    t_usrDict* dict = t_usrDict::GetInstance();
    // A failed version check or lookup counts as absent. The result is true only when the lock,
    // the lookup and exists all hold; id is not read.
    if (!dict->CheckVersion(err, false)) return false;
    t_lockerMemSharable lock;
    bool exists = false;
    int32_t id = 0;
    return lock.Lock(err) && dict->WordExists(lock, pys.data(), Word(word).data(), exists, id) && exists;
  }

  std::string m_dir;
};

TEST_F(MergeTest, NoticesFollowTheBackupAndMergeResults) {
  // Each case sets whether a local dictionary exists, what the downloaded copy is, and which
  // output path is blocked. It then gives the whole expected notice sequence.
  enum e_copy { none, junk, valid };
  struct Case {
    const char* what;
    bool local;
    e_copy copy;
    const char* blocked;  // a folder where a writer's file goes, or null
    const char* notices;
  };
  const Case cases[] = {
      {"no copy, no local dictionary", false, none, nullptr, "noNeedUpload"},
      {"no copy", true, none, nullptr, "upload"},
      {"unusable copy", true, junk, nullptr, "resetMd5,upload"},
      {"copy, no local dictionary", false, valid, nullptr, "noNeedUpload"},
      {"unusable copy, no local dictionary", false, junk, nullptr, "noNeedUploadError"},
      {"copy", true, valid, nullptr, "upload"},
      {"backup fails, no copy", true, none, ".bak.zvcopy", "backupError"},
      {"backup fails", true, valid, ".bak.zvcopy", "backupError"},
      {"merge output fails", true, valid, ".combin", "noNeedUploadError"},
      {"upload copy fails after the merge", true, valid, ".combin.zvcopy", "noNeedUploadError"},
      {"unusable copy, its replacement fails", true, junk, ".combin.zvcopy", "resetMd5,backupError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture has already called SetUp before the body, so the first case runs it twice, which
    // only wipes an empty folder again.
    SetUp();
    std::string copy;
    // For a none copy the string stays empty, so the sender hands the merge an empty path. That is
    // a different case from a path to a missing file.
    if (c.copy == junk) WriteRaw(copy = m_dir + "/down.bin", "this is not a user dictionary");
    if (c.copy == valid) {
      ASSERT_TRUE(WriteChecked(copy = m_dir + "/down.bin", Content({{kWo, u"我"}})));
    }
    // A non-empty folder sits where the merge would write that file, so writing it fails. Which
    // write fails decides the notice, for example ".combin" gives "noNeedUploadError".
    if (c.blocked != nullptr) fs::create_directories(DataFile() + c.blocked + "/blocker");
    // The notices travel through a file because the child's memory is gone once it exits.
    const std::string result = m_dir + "/notices.txt";
    ASSERT_EQ(jxtest::RunInChild([&] {
                if (!StartDictionary() || (c.local && !LearnAndSave(kNiHao, u"你好"))) return 1;
                t_recordingSender sender(copy);
                n_convertor::CombineUserDict(&sender);
                WriteRaw(result, sender.Notices());
                // Exit code 2 means the copy's path was not asked for exactly once. Every case,
                // even the empty-path one, must ask exactly once.
                return sender.m_asked == 1 ? 0 : 2;
              }),
              0);
    EXPECT_EQ(ReadRaw(result), c.notices);
  }
}

TEST_F(MergeTest, MergedWordsReachTheDictionaryAndTheUploadCopy) {
  ASSERT_TRUE(WriteChecked(m_dir + "/down.bin", Content({{kWo, u"我", 3}})));
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartDictionary() || !LearnAndSave(kNiHao, u"你好")) return 1;
              t_recordingSender sender(m_dir + "/down.bin");
              n_convertor::CombineUserDict(&sender);
              // A valid copy gives "upload" alone, with no resetMd5 before it.
              if (sender.Notices() != "upload") return 2;
              return Has(kNiHao, u"你好") && Has(kWo, u"我") ? 0 : 3;
            }),
            0);
  // After the merge, the upload copy and the local data file are byte for byte the same.
  EXPECT_EQ(ReadRaw(UserFolder() + "ruzu_usr_v1.bin.combin"), ReadRaw(DataFile()));
  // The upload copy is a dictionary of its own holding both words.
  EXPECT_EQ(jxtest::RunInChild([&] {
              // A fresh child moves the upload copy over the data file and starts a dictionary
              // from it, which proves the copy loads on its own.
              fs::rename(UserFolder() + "ruzu_usr_v1.bin.combin", DataFile());
              return StartDictionary() && Has(kNiHao, u"你好") && Has(kWo, u"我") ? 0 : 1;
            }),
            0);
}

// The files merge without the engine lock: a word learned meanwhile, saved
// or not, is in the dictionary and the upload copy afterwards.
TEST_F(MergeTest, WordsLearnedWhileTheFilesMergeAreKept) {
  const t_bytes kTa = Pys({400});
  ASSERT_TRUE(WriteChecked(m_dir + "/down.bin", Content({{kWo, u"我", 3}})));
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved meanwhile" : "unsaved");
    SetUp();
    // SetUp made a new download folder, so the copy is written again there for this pass.
    ASSERT_TRUE(WriteChecked(m_dir + "/down.bin", Content({{kWo, u"我", 3}})));
    EXPECT_EQ(jxtest::RunInChild([&] {
                if (!StartDictionary() || !LearnAndSave(kNiHao, u"你好")) return 1;
                // The callback has no captures, so statics carry the pass's save flag in and the
                // learning result out. For the same reason it builds the key with Pys({400})
                // instead of using kTa.
                static bool s_save = false;
                static bool s_learned = false;
                s_save = saved;
                n_convertor::SetAfterFileMergeForTest([] {
                  // The callback runs after the file merge and takes the engine lock, as a key
                  // would, before adding the word.
                  t_engineLock::t_hold engine;
                  t_error err;
                  t_usrDict* dict = t_usrDict::GetInstance();
                  {
                    t_lockerMemSharable lock;
                    s_learned = lock.Lock(err) && dict->Add(err, lock, Pys({400}).data(), u"他", 0);
                  }
                  if (s_save) s_learned = s_learned && dict->Save(err, false);
                });
                t_recordingSender sender(m_dir + "/down.bin");
                n_convertor::CombineUserDict(&sender);
                // The hook is removed before Has runs, so later work in this child does not call
                // it again.
                n_convertor::SetAfterFileMergeForTest(nullptr);
                if (!s_learned) return 2;
                if (sender.Notices() != "upload") return 3;
                return Has(kNiHao, u"你好") && Has(kWo, u"我") && Has(kTa, u"他") ? 0 : 4;
              }),
              0);
    // The upload copy holds the word too.
    EXPECT_EQ(jxtest::RunInChild([&] {
                fs::rename(UserFolder() + "ruzu_usr_v1.bin.combin", DataFile());
                return StartDictionary() && Has(kTa, u"他") && Has(kWo, u"我") ? 0 : 1;
              }),
              0);
  }
}

TEST_F(MergeTest, UnusableCopyUploadsTheLocalDictionary) {
  WriteRaw(m_dir + "/down.bin", "junk");
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartDictionary() || !LearnAndSave(kNiHao, u"你好")) return 1;
              t_recordingSender sender(m_dir + "/down.bin");
              n_convertor::CombineUserDict(&sender);
              return Has(kNiHao, u"你好") ? 0 : 2;
            }),
            0);
  // When the copy is junk, the local word survives and the local file itself becomes the upload
  // copy.
  EXPECT_EQ(ReadRaw(UserFolder() + "ruzu_usr_v1.bin.combin"), ReadRaw(DataFile()));
}

// The downloaded copy is read before the engine lock, as a regular file
// opened without blocking and under a size cap: a FIFO that nobody writes,
// or a file past the cap, ends the merge at once as an unusable copy does
// (a missing one as before), and the engine lock (which every key takes) is
// never held for long.
TEST_F(MergeTest, CopyThatIsNoRegularFileOrTooLargeFailsAtOnceAndKeysGoOn) {
  enum e_copy { fifo, tooLarge, missing };
  struct Case {
    const char* what;
    bool local;
    e_copy copy;
    const char* notices;
  };
  // A FIFO or an oversized copy with a local dictionary gives "resetMd5,upload", the same as junk.
  // A missing file gives "noNeedUploadError" even with a local dictionary, unlike the empty path
  // of the first test, which gives "upload".
  const Case cases[] = {
      {"FIFO, no local dictionary", false, fifo, "noNeedUploadError"},
      {"FIFO", true, fifo, "resetMd5,upload"},
      {"larger than the cap", true, tooLarge, "resetMd5,upload"},
      {"missing", true, missing, "noNeedUploadError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string copy = m_dir + "/down.bin";
    if (c.copy == fifo) {
      // No writer ever opens this FIFO, so a blocking open for reading would never return.
      ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0);
    } else if (c.copy == tooLarge) {
      ASSERT_TRUE(WriteChecked(copy, Content({{kWo, u"我"}})));
      // The file grows to 67,108,865 bytes, one byte past 64 MiB.
      fs::resize_file(copy, (std::uintmax_t{64} << 20) + 1);
    }
    const std::string result = m_dir + "/notices.txt";
    ASSERT_EQ(jxtest::RunInChild([&] {
                if (!StartDictionary() || (c.local && !LearnAndSave(kNiHao, u"你好"))) return 1;
                t_recordingSender sender(copy);
                // The call returns 0 before the merge ends, and the loop below polls for the final
                // notice.
                if (py_combine_user_dict(&sender) != 0) return 2;
                // Keys meanwhile: the longest the engine lock stays taken.
                using clock = std::chrono::steady_clock;
                const clock::time_point deadline = clock::now() + std::chrono::seconds(10);
                // freeAt is the last time the lock was seen free. While it stays taken, each probe
                // measures now minus freeAt. For example, free at 0 ms and taken at 5 and 10 ms
                // gives longestHeld 10 ms. A hold shorter than the 5 ms step can go unseen.
                clock::time_point freeAt = clock::now();
                clock::duration longestHeld{};
                for (;;) {
                  {
                    std::lock_guard<std::mutex> guard(sender.m_mutex);
                    if (sender.m_finals > 0) break;
                  }
                  if (clock::now() > deadline) return 3;  // the merge hangs
                  // try_lock is unlocked at once, so it only probes the lock. Keeping it would
                  // stall the merge itself.
                  if (t_engineLock::Get().try_lock()) {
                    t_engineLock::Get().unlock();
                    freeAt = clock::now();
                  } else {
                    longestHeld = std::max(longestHeld, clock::now() - freeAt);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // A hold of more than two seconds fails the case even though the merge finished.
                if (longestHeld > std::chrono::seconds(2)) return 4;
                WriteRaw(result, sender.Notices());
                return 0;
              }),
              0);
    EXPECT_EQ(ReadRaw(result), c.notices);
  }
}

TEST_F(MergeTest, ThreadedMergesWaitForTheEngineLockAndNeverOverlap) {
  ASSERT_TRUE(WriteChecked(m_dir + "/down.bin", Content({{kWo, u"我"}})));
  EXPECT_EQ(jxtest::RunInChild([&] {
              if (!StartDictionary() || !LearnAndSave(kNiHao, u"你好")) return 1;
              // A null sender is refused with EINVAL.
              if (py_combine_user_dict(nullptr) != EINVAL) return 2;
              // The 50 ms linger widens the window in which a second merge could start before the
              // first has finished.
              t_recordingSender sender(m_dir + "/down.bin", 50);
              {
                // The engine is busy: the merge asks for the copy, then waits.
                t_engineLock::t_hold engine;
                // Both merges are started while this thread holds the engine lock. Both calls
                // return 0 straight away.
                if (py_combine_user_dict(&sender) != 0 || py_combine_user_dict(&sender) != 0) return 3;
                // The first merge asks for the copy's path even though this thread holds the
                // engine lock, so m_asked reaches 1.
                if (!sender.WaitFor([&] { return sender.m_asked == 1; })) return 4;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                // After 150 ms there is still no notice and still one request, so the first merge
                // is waiting on the engine lock and the second has not asked.
                if (!sender.Notices().empty() || sender.m_asked != 1) return 5;
              }
              // Leaving the scope released the engine lock, and both merges must then send their
              // final notice.
              if (!sender.WaitFor([&] { return sender.m_finals == 2; })) return 6;
              // A peak of 1 shows the second merge asked only after the first sent its final
              // notice.
              if (sender.m_maxActive != 1) return 7;
              return sender.Notices() == "upload,upload" ? 0 : 8;
            }),
            0);
}

}  // namespace
