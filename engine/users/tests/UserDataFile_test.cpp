/*
 * Tests the UserDataFile image: a tag "Udat" and a version word, followed by the values. In
 * version 2 a directory of (property index, value offset) pairs comes before the values; in
 * version 1 the values sit back to back in index order. ImageV2 builds directories by hand so that
 * missing, repeated and out-of-range entries can be fed through SetData and Data2Property. Another
 * test round-trips every property through an encrypted Save and Load. The last checks that
 * UserCurrentDataFile refuses to load until linked, and writes nothing with a fresh account file.
 */
#include "users/UserDataFile.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "base/n_byteCoding.h"
#include "base/t_versionReg.h"
#include "testsupport/jx_test_support.h"
#include "users/UserAccFile.h"
#include "users/UserCurrentDataFile.h"
#include "users/UserManager.h"
#include "users/VarComplexDynArray.h"
#include "users/VarPairOffset.h"

namespace UserDataFile_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Serves both as the file key and as the value of the 16-byte hash properties, so the loaded bytes
// can be compared with it.
const unsigned char c_hash[16] = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 121, 98, 219};

Bytes Image(const UserFile& file) {
  int length = 0;
  const unsigned char* data = file.GetData(&length);
  return Bytes(data, data + length);
}

// A version 2 image whose directory holds the given (index, offset) pairs
// followed by the given values.
Bytes ImageV2(const std::vector<std::pair<int, int>>& pairs, const Bytes& values) {
  t_heap heap(0x1000);
  std::vector<VarPairOffset> entries(pairs.size());
  std::vector<VarPairOffset*> pointers;
  for (size_t i = 0; i < pairs.size(); ++i) {
    entries[i].Set(pairs[i].first, pairs[i].second);
    pointers.push_back(&entries[i]);
  }
  // The directory uses the file's record-block layout: an 8-byte head, then one 4-byte offset and
  // one 8-byte record per entry, so k entries take 8 + 12k bytes.
  VarComplexDynArray<VarPairOffset, 1> directory;
  directory.SetValue(pointers.data(), static_cast<int>(pointers.size()));
  Bytes image = {'U', 'd', 'a', 't', 2, 0, 0, 0};
  // The first Save, with a null buffer, only returns the size; the second writes into a buffer of
  // that size.
  Bytes dir(static_cast<size_t>(directory.Save(nullptr, &heap)));
  directory.Save(dir.data(), &heap);
  image.insert(image.end(), dir.begin(), dir.end());
  image.insert(image.end(), values.begin(), values.end());
  return image;
}

TEST(UserDataFile, FreshImageLayout) {
  UserDataFile file;
  file.Property2Data();
  const Bytes image = Image(file);
  // 242 bytes: the 8-byte tag and version, a 164-byte directory for the 13 properties (8 + 12 ×
  // 13) and 70 bytes of values.
  ASSERT_EQ(image.size(), 242u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), (Bytes{'U', 'd', 'a', 't', 2, 0, 0, 0}));
  const int expected[13] = {164, 165, 166, 182, 186, 202, 206, 210, 214, 218, 222, 226, 230};
  for (int i = 0; i < 13; ++i) {
    const size_t record = 8 + 60 + 8 * static_cast<size_t>(i);  // payload + directory head
    EXPECT_EQ(image[8 + 8 + 4 * i], 60 + 8 * i) << i;           // record offsets
    EXPECT_EQ(image[record], i);
    // Value offsets count from the end of the tag and version, so the first value starts right
    // after the 164-byte directory. Sizes 1, 1, 16, 4 for the empty passport, 16 and eight 4-byte
    // numbers give the listed offsets.
    EXPECT_EQ(image[record + 4] | image[record + 5] << 8, expected[i]) << i;
  }
  file.SetCheckSum(true);
  // With the checksum set, EncMem with no output returns the envelope size: 242 rounded up to 256,
  // plus 16 for the vector, 16 for the header and 16 for the digest, gives 304.
  EXPECT_EQ(file.EncMem(nullptr, 0, image.data(), static_cast<int>(image.size())), 304);
}

TEST(UserDataFile, SavesAndLoadsEveryProperty) {
  const t_path path(jxtest::U16(jxtest::MakeTempDir("data") + "/user.dat").c_str());
  t_error err;
  t_mutex::t_locker locker;
  UserDataFile out;
  out.Init(path, c_hash);
  const unsigned char passport[] = {9, 8, 7};
  out.SetAutoLogon(true);
  out.SetSaveData(false);
  out.SetNetPasswd(c_hash);
  out.SetPassport(passport, 3);
  out.SetUserDictMD5(c_hash);
  out.SetLastSyncDictTime(0xF0000001L);
  out.SetLastSyncDictEndTime(2);
  out.SetLastUploadConfigTime(3);
  out.SetSyncContext(-4);
  out.SetLogonTime(5);
  out.SetLogonMode(1);
  out.SetExistTime(7);
  out.SetSizeServerUserDict(0x80000000u);
  ASSERT_TRUE(out.Save(err, locker));

  UserDataFile in;
  in.Init(path, c_hash);
  ASSERT_TRUE(in.Load(err, locker));
  int length = 0;
  // GetPassport reports the length through its argument.
  EXPECT_EQ(Bytes(in.GetPassport(&length), in.GetPassport(&length) + 3), Bytes(passport, passport + 3));
  EXPECT_EQ(length, 3);
  t_heap heap(0x1000);
  UserProperty p;
  in.GetUserProperty(&p, heap);
  EXPECT_TRUE(p.autoLogon);
  // noSaveData is true because save-data was set to false above.
  EXPECT_TRUE(p.noSaveData);
  EXPECT_EQ(std::memcmp(p.netPasswd, c_hash, 16), 0);
  EXPECT_EQ(std::memcmp(p.userDictMd5, c_hash, 16), 0);
  EXPECT_EQ(p.passportLength, 3);
  EXPECT_NE(p.passport, in.GetPassport(nullptr));  // copied into the caller's heap
  EXPECT_EQ(static_cast<std::uint32_t>(p.lastSyncDictTime), 0xF0000001u);
  // The two values were saved as 2 and 3.
  EXPECT_EQ(p.lastSyncDictEndTime + p.lastUploadConfigTime, 5);
  EXPECT_EQ(p.syncContext, -4);
  EXPECT_EQ(p.logonTime, 5);
  EXPECT_EQ(p.logonMode, 1);
  EXPECT_EQ(p.existTime, 7);
  EXPECT_EQ(p.sizeServerUserDict, 0x80000000u);

  // Under another key the file is damaged.
  const unsigned char otherKey[16] = {9, 8, 7};
  UserDataFile other;
  other.Init(path, otherKey);
  EXPECT_FALSE(other.Load(err, locker));
}

TEST(UserDataFile, ReadsPartialDirectoriesAndVersionOne) {
  // Values in index order: auto-logon, save-data, net hash, passport, md5, 8 numbers.
  Bytes values = {1, 0};
  values.insert(values.end(), c_hash, c_hash + 16);
  values.insert(values.end(), {0, 0, 0, 0});
  values.insert(values.end(), 16, 0x11);
  // Indices 5 to 12 hold 1 to 8. Sync context (index 8) is therefore 4 at value offset 50, and
  // logon mode (index 10) is 6 at offset 58.
  for (int i = 0; i < 8; ++i) values.insert(values.end(), {static_cast<unsigned char>(i + 1), 0, 0, 0});
  // 1 + 1 + 16 + 4 + 16 + 8 × 4 = 70 bytes.
  ASSERT_EQ(values.size(), 70u);

  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pairs;
    int syncContext;  // index 8
    int logonMode;    // index 10
  };
  // Offsets are counted from the payload; the directory of k entries is 8 + 12k bytes.
  auto at = [](size_t entries, int valueOffset) { return static_cast<int>(8 + 12 * entries) + valueOffset; };
  // In the first case, indices 13 and -1 lie outside the 13 properties and are skipped. In the
  // second, the later pair for index 10 points at 6 and overrides 4. In the third, an offset at
  // the very end of the values is ignored without failing the load.
  const Case cases[] = {
      {"only some", {{8, at(3, 50)}, {13, at(3, 0)}, {-1, at(3, 0)}}, 4, 0},
      {"repeated, last wins", {{10, at(2, 50)}, {10, at(2, 58)}}, 0, 6},
      {"past the payload", {{8, at(1, 70)}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserDataFile file;
    file.SetSyncContext(0);
    file.SetLogonMode(0);
    const Bytes image = ImageV2(c.pairs, values);
    file.SetData(image.data(), static_cast<int>(image.size()));
    ASSERT_TRUE(file.Data2Property());
    EXPECT_EQ(file.GetSyncContext(), c.syncContext);
    EXPECT_EQ(file.GetLogonMode(), c.logonMode);
    EXPECT_FALSE(file.GetAutoLogon());  // never listed
    EXPECT_TRUE(file.GetSaveData());    // set by the reset before loading
  }

  // Version 1: values back to back; a cut inside value 5 keeps 0 to 4.
  Bytes v1 = {'U', 'd', 'a', 't', 1, 0, 0, 0};
  v1.insert(v1.end(), values.begin(), values.end());
  ASSERT_EQ(v1.size(), 78u);
  UserDataFile file;
  file.SetData(v1.data(), static_cast<int>(v1.size()));
  ASSERT_TRUE(file.Data2Property());
  EXPECT_EQ(file.GetExistTime(), 7);
  file.SetExistTime(99);
  file.SetLastSyncDictTime(99);
  // Values 0 to 4 take 1 + 1 + 16 + 4 + 16 = 38 bytes. The two extra bytes fall inside the 4-byte
  // value 5, which is not read, so it and later values keep the 99s set just above.
  const Bytes cut(v1.begin(), v1.begin() + 8 + 38 + 2);
  file.SetData(cut.data(), static_cast<int>(cut.size()));
  ASSERT_TRUE(file.Data2Property());
  EXPECT_TRUE(file.GetAutoLogon());
  EXPECT_EQ(file.GetUserDictMD5()[0], 0x11);
  EXPECT_EQ(file.GetLastSyncDictTime(), 99);
  EXPECT_EQ(file.GetExistTime(), 99);

  Bytes v3 = v1;
  // Version 3 is neither format, so Data2Property fails. The checks below show the properties were
  // reset anyway: the net hash began with 1 from c_hash but now reads 0, and the passport is gone.
  n_byteCoding::Set32(v3.data() + 4, 3);
  file.SetData(v3.data(), static_cast<int>(v3.size()));
  EXPECT_FALSE(file.Data2Property());
  EXPECT_TRUE(file.GetSaveData());
  EXPECT_EQ(file.GetNetPasswd()[0], 0);
  EXPECT_EQ(file.GetPassport(nullptr), nullptr);
}

TEST(UserDataFile, CurrentFileWithoutAccountTouchesNothing) {
  UserAccFile accounts;
  UserManager manager;
  UserCurrentDataFile current;
  t_error err;
  t_mutex::t_locker locker;
  EXPECT_FALSE(current.Load(err, locker));  // not linked yet
  current.SetAccFile(&accounts);
  current.SetManager(&manager);
  const int32_t before = t_versionReg::GetVersion(t_versionReg::vrUserDataFile);
  // With a fresh account file and manager, Load and Save succeed, but the vrUserDataFile version
  // stays and no file name is set.
  EXPECT_TRUE(current.Load(err, locker));
  EXPECT_TRUE(current.Save(err, locker));
  EXPECT_EQ(t_versionReg::GetVersion(t_versionReg::vrUserDataFile), before);
  EXPECT_TRUE(current.GetFileName().IsEmpty());

  accounts.SetCurrentUser(5);  // an account the file does not list
  EXPECT_FALSE(current.Save(err, locker));
}

}  // namespace

}  // namespace UserDataFile_test
