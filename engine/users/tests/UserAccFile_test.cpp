/*
 * Tests UserAccFile's image and account list. An empty file serialises to a 20-byte image.
 * Accounts are numbered from 1 and kept unique by case-sensitive name. Images survive SetData and
 * Data2Property and a disk round trip through Load, and malformed input is rejected. The second
 * test drives the id counter to the top of the unsigned range and replaces, finds and deletes
 * records by id and by index.
 */
#include "users/UserAccFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/t_file.h"
#include "testsupport/jx_test_support.h"

namespace UserAccFile_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Serves both as the file key and as each account's local password, so the loaded password can be
// compared with it byte for byte.
const unsigned char c_hash[16] = {0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xAF};

// No id is set here; AddAcc returns the id it gives, and the second test sets one by hand for
// SetAcc.
VarUserAcc Account(const char16_t* name, const char16_t* nick) {
  VarUserAcc a;
  a.SetUserName(name, nullptr);
  a.SetUserNick(nick, nullptr);
  a.SetLocalPasswd(c_hash, nullptr);
  return a;
}

Bytes Image(const UserFile& file) {
  int length = 0;
  const unsigned char* data = file.GetData(&length);
  return Bytes(data, data + length);
}

TEST(UserAccFile, ImageLayoutAndRoundTrip) {
  const t_path path(jxtest::U16(jxtest::MakeTempDir("acc") + "/acc.dat").c_str());
  t_error err;
  t_mutex::t_locker locker;
  UserAccFile empty;
  empty.Init(path, c_hash);
  empty.Property2Data();
  EXPECT_EQ(Image(empty), (Bytes{'U', 'a', 'c', 'c', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(empty.UserFile::Save(err, locker));
  // On disk the 20-byte image becomes 80 bytes: 16 for the initialisation vector, 16 for the
  // header, 32 for the image rounded up to whole blocks and 16 for the digest.
  EXPECT_EQ(fs::file_size(fs::path(std::u16string(path.sz()))), 80u);

  UserAccFile out;
  out.Init(path, c_hash);
  EXPECT_EQ(out.AddAcc(Account(u"Ann", u"A")), 1);
  EXPECT_EQ(out.AddAcc(Account(u"ann", u"a")), 2);  // names differ in case: another account
  EXPECT_EQ(out.AddAcc(Account(u"Ann", u"again")), -1);
  out.SetCurrentUser(2);
  const int32_t before = t_versionReg::GetVersion(t_versionReg::vrAccountsFile);
  ASSERT_TRUE(out.Save(err, locker));
  EXPECT_EQ(t_versionReg::GetVersion(t_versionReg::vrAccountsFile), before + 1);

  // The version field is not consulted.
  Bytes image = Image(out);
  // Byte 4 is the low byte of the version word, which reads 1 in the empty image above.
  image[4] = 7;
  UserAccFile in;
  in.SetData(image.data(), static_cast<int>(image.size()));
  ASSERT_TRUE(in.Data2Property());
  EXPECT_EQ(in.GetMaxId(), 2);
  EXPECT_EQ(in.GetCurrentUser(locker), 2);
  VarUserAcc* found = nullptr;
  ASSERT_TRUE(in.FindAcc(found, u"ann", nullptr));
  EXPECT_EQ(found->GetUserId(), 2u);
  EXPECT_EQ(std::u16string(found->GetUserNick()), u"a");
  EXPECT_EQ(Bytes(found->GetLocalPasswd(), found->GetLocalPasswd() + 16), Bytes(c_hash, c_hash + 16));

  UserAccFile loaded;
  loaded.Init(path, c_hash);
  ASSERT_TRUE(loaded.Load(err, locker));
  EXPECT_EQ(loaded.GetCount(), 2);

  // Malformed images are refused and leave no accounts behind.
  for (Bytes bad :
       {Bytes{'U', 'a', 'c'}, Bytes{'U', 'a', 'c', 'x', 1, 0, 0, 0}, Bytes(image.begin(), image.end() - 1)}) {
    in.SetData(bad.data(), static_cast<int>(bad.size()));
    EXPECT_FALSE(in.Data2Property());
    EXPECT_EQ(in.GetCount(), 0);
  }
}

TEST(UserAccFile, IdsRecordsAndReload) {
  UserAccFile file;
  file.SetMaxId(0xFFFFFFFCu);
  // From a maximum of 0xFFFFFFFC the next id is 0xFFFFFFFD.
  EXPECT_EQ(static_cast<unsigned int>(file.AddAcc(Account(u"x", u""))), 0xFFFFFFFDu);
  // At maximum 0xFFFFFFFD the next id would be 0xFFFFFFFE, which reads as -2 in the int return;
  // the count below shows nothing was added.
  EXPECT_EQ(file.AddAcc(Account(u"y", u"")), -2);
  file.SetMaxId(0xFFFFFFFFu);  // never wraps to id 0
  EXPECT_EQ(file.AddAcc(Account(u"y", u"")), -2);
  EXPECT_EQ(file.GetCount(), 1);

  // With the maximum reset to 0 the next id is 1. That record sits after the 0xFFFFFFFD account at
  // index 0, so its index is 1.
  file.SetMaxId(0);
  ASSERT_EQ(file.AddAcc(Account(u"b", u"")), 1);
  VarUserAcc renamed = Account(u"b2", u"nick");
  renamed.SetUserId(1);
  // SetAcc picks the record by the id set on the argument and replaces its name, so the old name
  // is no longer found.
  EXPECT_EQ(file.SetAcc(renamed), 1);
  EXPECT_EQ(file.FindIdx(u"b"), -1);
  EXPECT_EQ(file.FindIdx(u"b2"), 1);
  renamed.SetUserId(99);
  EXPECT_EQ(file.SetAcc(renamed), -1);
  EXPECT_FALSE(file.DelAcc(99));
  EXPECT_TRUE(file.DelAcc(0xFFFFFFFDu));
  EXPECT_EQ(file.GetCount(), 1);
  // After deleting the 0xFFFFFFFD record only index 0 remains, so index 1 is out of range.
  EXPECT_FALSE(file.DelIdx(1));

  t_heap heap(0x1000);
  VarUserAcc* copy = nullptr;
  // With a heap, FindAcc returns a copy allocated there rather than the stored record.
  ASSERT_TRUE(file.FindAcc(copy, 1u, &heap));
  EXPECT_NE(copy, file.GetAt(0));
  EXPECT_EQ(std::u16string(copy->GetUserNick()), u"nick");

  // A file never bound and loaded refuses to reload.
  t_error err;
  EXPECT_FALSE(file.CBUpdate(err, 1, false));
}

}  // namespace

}  // namespace UserAccFile_test
