/*
 * Covers the layers under t_strDict that hold user words: t_strMemData's in-memory rules for
 * counting uses and packing texts, the limits t_strMemManager checks when loading a user file,
 * growth when learning fills the data, saving only when something changed, sharing a save with
 * another process, damaged input, user file names that cannot be kept and the import folders.
 * FileOfSize and WithItemSize rewrite a FileBytes image so its header announces a given file size
 * or record size. Each case writes the files before Open, so the manager loads what the case
 * wrote.
 */
#include "auxdict/t_strMemManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "auxdict/t_strMemData.h"
#include "dict/t_usrDictEntity.h"
#include "str_dict_fixture.h"

namespace t_strMemManager_test {
using namespace strtest;
namespace fs = std::filesystem;

namespace {

// A user file whose header announces fileSize bytes (padding the string area).
std::vector<unsigned char> FileOfSize(uint32_t fileSize) {
  auto bytes = FileBytes({{u"hello", 0, 2}});
  t_strFileHeader h;
  std::memcpy(&h, bytes.data(), sizeof(h));
  // The padding is counted as string bytes so the header's sizes stay consistent with the new file
  // size.
  h.strBytes += fileSize - static_cast<uint32_t>(bytes.size());
  h.fileSize = fileSize;
  std::memcpy(bytes.data(), &h, sizeof(h));
  bytes.resize(fileSize, 0);
  return bytes;
}

// Records longer than 24 bytes are padded with 0xEE and shorter ones cut; the header's itemSize
// and fileSize are then rewritten to match.
std::vector<unsigned char> WithItemSize(const std::vector<Row>& rows, uint32_t itemSize) {
  const auto plain = FileBytes(rows);
  t_strFileHeader h;
  std::memcpy(&h, plain.data(), sizeof(h));
  std::vector<unsigned char> out(plain.begin(), plain.begin() + sizeof(h));
  for (int i = 0; i < h.itemCount; ++i) {
    const unsigned char* item = plain.data() + sizeof(h) + 24 * i;
    std::vector<unsigned char> rec(item, item + std::min<uint32_t>(24, itemSize));
    rec.resize(itemSize, 0xEE);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  out.insert(out.end(), plain.begin() + sizeof(h) + 24 * h.itemCount, plain.end());
  h.itemSize = itemSize;
  h.fileSize = static_cast<uint32_t>(h.CalcSizeOfFile());
  std::memcpy(out.data(), &h, sizeof(h));
  return out;
}

}  // namespace

TEST(t_strMemDataTest, SecondUseCountsOnlyWithinADay) {
  struct Case {
    int64_t gap;
    int expected;
  } cases[] = {{86399, 2}, {86400, 1}, {-5000, 2}};
  for (const Case& c : cases) {
    // Sized as 20 bytes plus four 24-byte records plus 100 string bytes, matching the capacities
    // set below.
    std::vector<unsigned char> image(20 + 4 * 24 + 100, 0);
    t_strMemData data(image.data());
    data.GetHeader().itemCapacity = 4;
    data.GetHeader().byteCapacity = 100;
    ASSERT_TRUE(data.InsertItem(0, Lstr(u"word").data(), 1000000));
    // A use under 86400 seconds after the last one raises the count to 2; at exactly 86400 it
    // stays 1; a clock gone back 5000 seconds still counts. lastUse takes the new time in every
    // case.
    data.UpdateItem(0, 1000000 + c.gap);
    const t_strItem once = data.GetStrItems()[0];
    EXPECT_EQ(once.useCount, c.expected) << c.gap;
    EXPECT_EQ(once.lastUse, 1000000 + c.gap);
    // A second use at the same moment always counts, giving 3 or 2.
    data.UpdateItem(0, 1000000 + c.gap);
    const t_strItem twice = data.GetStrItems()[0];
    EXPECT_EQ(twice.useCount, c.expected == 2 ? 3 : 2);
  }
}

TEST(t_strMemDataTest, DeletingTheFirstTextMovesTheOthersDown) {
  std::vector<unsigned char> image(20 + 4 * 24 + 100, 0);
  t_strMemData data(image.data());
  data.GetHeader().itemCapacity = 4;
  data.GetHeader().byteCapacity = 100;
  ASSERT_TRUE(data.InsertItem(0, Lstr(u"bb").data(), 1));  // first in the string area
  ASSERT_TRUE(data.InsertItem(0, Lstr(u"a").data(), 1));
  ASSERT_TRUE(data.InsertItem(2, Lstr(u"ccc").data(), 1));
  // 60 characters need 2 + 120 = 122 bytes, more than the 100-byte area holds.
  ASSERT_FALSE(data.InsertItem(3, Lstr(std::u16string(60, u'x')).data(), 1)) << "does not fit";
  data.DeleteItem(1);
  ASSERT_EQ(data.GetItemCount(), 2);
  // Each text takes 2 bytes of length plus 2 per character: a is 4 and ccc 8, so 12 remain once
  // bb's 6 are gone.
  EXPECT_EQ(data.GetHeader().usedBytes, 4u + 8u);
  EXPECT_EQ(Text(data.GetLstrStr(data.GetStrItems()[0])), u"a");
  EXPECT_EQ(Text(data.GetLstrStr(data.GetStrItems()[1])), u"ccc");
  const t_strItem first = data.GetStrItems()[0];
  EXPECT_EQ(first.strOffset, 0);
}

TEST_F(StrDictTest, UserFileHeaderLimits) {
  WriteFile(sysFile, FileBytes({{u"sys", 0, 0}}));
  struct Case {
    std::vector<unsigned char> bytes;
    bool loads;
  } cases[] = {
      {FileOfSize(0x200000), true},
      {FileOfSize(0x200001), false},
      {FileBytes({{u"hello", now, 2}}, 0xBADBAD), true},  // a user file's magic is not checked
      {WithItemSize({{u"hello", now, 2}}, 28), true},
      {WithItemSize({{u"hello", now, 2}}, 20), true},
  };
  for (const Case& c : cases) {
    WriteFile(userFile, c.bytes);
    Open();
    // A file of exactly 0x200000 bytes loads and one byte more is refused; record sizes of 28 and
    // 20 both load.
    EXPECT_EQ(UserItem(u"hello").first, c.loads ? 2 : 0) << c.bytes.size();
    EXPECT_EQ(ReadFile(userFile), c.bytes) << "an ignored file stays in place";
  }
  // With 20-byte records the lastUse is still read correctly.
  WriteFile(userFile, WithItemSize({{u"hello", now, 2}}, 20));
  Open();
  EXPECT_EQ(UserItem(u"hello").second, static_cast<int64_t>(now));
}

TEST_F(StrDictTest, DamagedUserFileIsMovedAsideAndSystemMagicIsChecked) {
  WriteFile(sysFile, FileBytes({{u"sys", 0, 0}}));
  auto bytes = FileBytes({{u"hello", now, 2}});
  bytes[44] = 0x7F;  // string offset far outside the string area
  WriteFile(userFile, bytes);
  Open();
  // A user file whose string offset points outside its string area is moved away on load rather
  // than left in place.
  EXPECT_FALSE(Exists(userFile));
  EXPECT_EQ(UserItem(u"hello").first, 0);

  WriteFile(sysFile, FileBytes({{u"sys", 0, 0}}, 0x1234));
  Open();
  t_error err;
  EXPECT_FALSE(dict->GetManager().PrepareData(err, false)) << "a wrong system magic refuses every operation";
}

TEST_F(StrDictTest, LearningGrowsThroughTheFileWhenFull) {
  WriteFile(sysFile, FileBytes({{u"sys", 0, 0}}));
  Open();
  t_error err;
  // The first load holds 100 items; the 101st learning saves, announces and
  // reloads with 100 more slots than the saved data needs.
  for (int i = 0; i < 101; ++i) {
    // Index i gives w plus two letters, base 26: i = 100 gives wdw, so all 101 words differ.
    std::u16string w = u"w";
    w += static_cast<char16_t>(u'a' + i / 26);
    w += static_cast<char16_t>(u'a' + i % 26);
    ASSERT_TRUE(dict->Add(err, w.c_str(), false, false, now)) << i;
  }
  ASSERT_TRUE(dict->GetManager().PrepareData(err, false));
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  const t_strMemData::t_header h = dict->GetManager().GetMemUserData(lock)->GetHeader();
  dict->GetManager().CloseData(lock);
  lock.Unlock();
  EXPECT_EQ(h.itemCount, 101);
  EXPECT_EQ(h.itemCapacity, 200);
  EXPECT_TRUE(Exists(userFile)) << "growth saved the data";
}

TEST_F(StrDictTest, SaveWritesOnlyChangesAndEmptyDataDeletesTheFile) {
  WriteFile(sysFile, FileBytes({{u"sys", 0, 0}}));
  const auto original = FileBytes({{u"hello", now, 2}});
  WriteFile(userFile, original);
  Open();
  t_error err;
  // Neither save rewrites data nobody changed, so the bytes stay identical.
  ASSERT_TRUE(dict->AttachAndSave(err));
  ASSERT_TRUE(dict->SaveIfEverLoad(err));
  EXPECT_EQ(ReadFile(userFile), original) << "unchanged data is not written";

  ASSERT_TRUE(dict->Add(err, u"world", false, false, now));
  ASSERT_TRUE(dict->SaveIfEverLoad(err));
  Open();
  EXPECT_EQ(UserItem(u"world").first, 1);

  // Removing the user data deletes its file.
  ASSERT_TRUE(dict->GetManager().RemoveUserData(err, 0));
  EXPECT_FALSE(Exists(userFile));
}

TEST_F(StrDictTest, SaveInOneProcessIsSeenByAnotherAfterTheSerialMoves) {
  WriteFile(sysFile, FileBytes({{u"sys", 0, 0}}));
  Open();
  EXPECT_EQ(UserItem(u"shared").first, 0);
  // The child's return codes 1 to 3 name the step that failed.
  const int status = jxtest::RunInChild([&] {
    TestDict<t_strUpCaseMatcher> other(consts);
    t_error err;
    if (!other.GetManager().Create(err)) return 1;
    if (!other.Add(err, u"shared", false, false, static_cast<long>(now))) return 2;
    if (!other.SaveIfEverLoad(err)) return 3;
    // The version notice is what lets the parent see the new word on its next lookup.
    t_versionReg::Notify(t_versionReg::vrEngDict);
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(UserItem(u"shared").first, 1);
}

TEST_F(StrDictTest, RandomAndTruncatedFilesAreRefusedCleanly) {
  // A fixed seed repeats the same damage each run; every third round also truncates the file, and
  // even rounds damage the system file, odd rounds the user file.
  std::mt19937 rng(7);
  const auto good = FileBytes({{u"alpha", now, 2}, {u"beta", now, 3}, {u"gamma", now, 1}});
  for (int round = 0; round < 60; ++round) {
    auto bytes = good;
    if (round % 3 == 0) bytes.resize(rng() % bytes.size());
    for (int k = 0; k < 4 && !bytes.empty(); ++k) bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
    if (round % 2 == 0) {
      WriteFile(sysFile, bytes);
      WriteFile(userFile, good);
    } else {
      WriteFile(sysFile, good);
      WriteFile(userFile, bytes);
    }
    Open();
    Query(u"a", false);
    Query(u"*a*", false);
    t_error err;
    t_heap heap(1024);
    t_strMatcher::t_strLinkInHeap list(heap);
    int count = 0;
    // The results are not checked: each round passes when loading and searching a damaged file
    // complete.
    dict->HeadMatchWord(err, heap, false, Lstr(u"alphabet").data(), 8, list, count);
  }
}

// Without a user file (none named, or a name the engine does not keep) the
// system's words are offered all the same and the user's live for the
// session only: a save of changed words fails and writes nothing, a save
// of unchanged ones has nothing to do. A name that fits is kept.
TEST_F(StrDictTest, WithoutAUserFileTheSystemWordsStayAndTheUsersLiveForTheSession) {
  WriteFile(sysFile, FileBytes({{u"system", 0, 0}}));
  const std::string folder = jxtest::MakeTempDir("unkept");
  // The longest name kept is 259 units, and it needs at least "/n" after the folder.
  ASSERT_LT(folder.size() + 2, 259u) << "the temporary folder leaves no room for the case";
  // A name of exactly units characters in folder, in parts short enough
  // for any file system; its folders are made.
  const auto nameOf = [&folder](size_t units) {
    std::string name = folder;
    while (name.size() < units) {
      // Parts are at most 40 characters; when only 42 units remain, 40 would leave a lone "/", so
      // 39 is taken and the last part is "/n".
      size_t part = std::min<size_t>(40, units - name.size() - 1);
      if (units - name.size() - 1 - part == 1) --part;  // never leave room for "/" alone
      name += "/" + std::string(part, 'n');
    }
    fs::create_directories(fs::path(name).parent_path());
    return name;
  };
  // The files below folder.
  const auto files = [&folder] {
    int n = 0;
    // Counting regular files under the folder shows whether any save wrote something.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
    return n;
  };
  const struct {
    size_t units;  // of the user file's name; 0: none
    bool kept;
  } rows[] = {{0, false}, {260, false}, {400, false}, {259, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.units);
    const std::string name = r.units > 0 ? nameOf(r.units) : std::string();
    ASSERT_EQ(name.size(), r.units);
    t_strDict& d = Open();
    t_error err;
    ASSERT_TRUE(
        d.GetManager().LoadStrByPath(err, t_path(jxtest::U16(name).c_str()), t_path(jxtest::U16(sysFile).c_str()), 1));
    EXPECT_EQ(Query(u"sys"), std::vector<std::u16string>{u"system"});
    EXPECT_TRUE(d.SaveIfEverLoad(err)) << "nothing changed";
    ASSERT_TRUE(d.Add(err, u"session", false, false, now));
    // After a change the save succeeds only when the 259-unit name is kept; the word stays in
    // memory in every case.
    EXPECT_EQ(d.SaveIfEverLoad(err), r.kept);
    EXPECT_EQ(UserItem(u"session").first, 1);
    EXPECT_EQ(files(), r.kept ? 1 : 0);
    EXPECT_EQ(fs::is_regular_file(name), r.kept);
  }
}

TEST_F(StrDictTest, ImporterModeNamesTheImportFolders) {
  t_strDict& d = Open();
  const auto names = [&] {
    t_error err;
    t_path user;
    t_path sys;
    EXPECT_TRUE(d.GetManager().GetFileNameOfAccount(err, user, sys, 0xFFFFFFFFu));
    return std::make_pair(std::u16string(user.sz()), std::u16string(sys.sz()));
  };
  const auto own = names();
  EXPECT_EQ(own.first, jxtest::U16(userFile));
  // Copying 13 units includes each path's terminating zero.
  std::copy_n(u"/import/user", 13, g_szEngUsrDictPathFromJX);
  std::copy_n(u"/import/sys/", 13, g_szEngSysDictPathFromJX);
  const auto outside = names();  // the folders alone do not redirect
  // The redirection needs both g_bJXPath and both folders; the flag and folders are cleared at the
  // end so later tests see the default names.
  g_bJXPath = true;
  const auto imported = names();
  g_szEngUsrDictPathFromJX[0] = 0;
  const auto halfGiven = names();  // nor the mode without both folders
  g_bJXPath = false;
  g_szEngSysDictPathFromJX[0] = 0;
  EXPECT_EQ(outside, own);
  // Both folders end in the same file names whether or not the folder was given with a trailing
  // slash.
  EXPECT_EQ(imported.first, u"/import/user/test_str.bin");
  EXPECT_EQ(imported.second, u"/import/sys/test_str.bin");
  EXPECT_EQ(halfGiven, own);
}

}  // namespace t_strMemManager_test
