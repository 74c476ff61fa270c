/*
 * Tests UserManager: the folder it derives for each user id from the root given to Init, the
 * fallback to the runtime's paths, the permissions it sets on per-user folders, switching the
 * current user through the singleton, password digests, and the account service over
 * users/acc.dat. Each test builds its own manager except the switch test. That test drives
 * UserManagerSingleton and restores user 0 and a null save hook at its end, so the singleton is
 * left as it was found. The shared memory and the version registry are set up first, before any
 * manager is made.
 */
#include "users/UserManager.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "testsupport/jx_test_support.h"
#include "users/t_runtime.h"

namespace {

// Counts calls of CountSave, the save hook. Tests reset it before a switch and compare the count
// afterwards to see whether the user dictionary save ran.
int g_saves = 0;
bool CountSave(t_error&, bool, bool) {
  ++g_saves;
  return false;  // a failed save does not stop the switch
}

// Reads id's folder into a buffer of exactly c_dirUnits units. On refusal the buffer is written
// empty, as the boundary test checks, so the result is then an empty string.
std::u16string Dir(const UserManager& manager, std::uint32_t id) {
  char16_t out[UserManager::c_dirUnits];
  manager.GetUserDir(out, UserManager::c_dirUnits, id);
  return out;
}

TEST(UserManager, FoldersCurrentUserAndSwitch) {
  t_error err;
  ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
  ASSERT_TRUE(t_versionReg::Create(err));
  UserManager local;
  std::uint32_t id = 7;
  // Before Init there is no current user: the checked form fails and writes 0 into id (the earlier
  // 7 shows the write happened), and the plain form answers 0.
  EXPECT_FALSE(local.GetCurrentUserId(err, id));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(local.GetCurrentUserId(), 0u);

  ASSERT_TRUE(local.Init(err, u"/s", u"/r"));
  EXPECT_TRUE(local.GetCurrentUserId(err, id));
  // Id 0 names the root itself with a final '/'. Any other id gets users/ plus eight zero-padded
  // lower-case hex digits: 0x1A2B gives 00001a2b and the largest id gives ffffffff.
  EXPECT_EQ(Dir(local, 0), u"/r/");
  EXPECT_EQ(Dir(local, 0x1A2B), u"/r/users/00001a2b");
  EXPECT_EQ(Dir(local, 0xFFFFFFFF), u"/r/users/ffffffff");
  EXPECT_EQ(std::u16string(local.GetSysDir()), u"/s");
  EXPECT_EQ(std::u16string(local.GetUserPreDir()), u"/r/users");
  // "/r/users/00001a2b" needs 17 units plus a terminator, so an 8-unit buffer can't hold it and
  // gets an empty string instead of a cut path.
  char16_t small[8];
  local.GetUserDir(small, 8, 0x1A2B);
  EXPECT_EQ(std::u16string(small), u"");  // never a cut, wrong folder
  // A root given with its final '/' names the same folders, with no '/'
  // doubled.
  UserManager slashed;
  ASSERT_TRUE(slashed.Init(err, u"/s", u"/r/"));
  EXPECT_EQ(Dir(slashed, 0), u"/r/");
  EXPECT_EQ(Dir(slashed, 0x1A2B), u"/r/users/00001a2b");
  EXPECT_EQ(std::u16string(slashed.GetUserPreDir()), u"/r/users");

  // The process-wide manager. Null folders make it fall back to the runtime's paths, as
  // MissingFoldersFallBackToTheRuntime checks.
  UserManager* manager = UserManagerSingleton();
  ASSERT_TRUE(manager->Init(err, nullptr, nullptr));

  // The version serials a switch is expected to bump. versions() snapshots them in this order so
  // before and after can be compared index by index.
  const t_versionReg::t_serial serials[] = {t_versionReg::vrUserDict, t_versionReg::vrPhrases, t_versionReg::vrUrlDict,
                                            t_versionReg::vrExtDict,  t_versionReg::vrEngDict, t_versionReg::vrFixFirst,
                                            t_versionReg::vrDelWord};
  auto versions = [&] {
    std::vector<int32_t> v;
    for (auto s : serials) v.push_back(t_versionReg::GetVersion(s));
    return v;
  };
  g_saves = 0;
  UserManager::SetSaveUserDictHook(&CountSave);
  const std::vector<int32_t> before = versions();
  // Switching to a new user calls the save hook once, and its false result doesn't fail the
  // switch. It raises each listed version by one and publishes the id and folder through
  // t_userHooks, whose folder ends in '/' unlike GetUserDir's.
  ASSERT_TRUE(manager->SwitchCurrentUser_simple(err, 0x1A2B));
  EXPECT_EQ(g_saves, 1);
  std::vector<int32_t> after = versions();
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + 1) << i;
  EXPECT_EQ(manager->GetCurrentUserId(), 0x1A2Bu);
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 0x1A2Bu);
  EXPECT_EQ(t_userHooks::GetUserFolder(), std::u16string(manager->GetUserPreDir()) + u"/00001a2b/");

  // Switching to the user already current does nothing: no save and no version change.
  ASSERT_TRUE(manager->SwitchCurrentUser_simple(err, 0x1A2B));
  EXPECT_EQ(g_saves, 1);
  EXPECT_EQ(versions(), after);

  // A second Init changes nothing; the account service is not loaded here.
  const std::u16string root = Dir(*manager, 0);
  ASSERT_TRUE(manager->Init(err, u"/other", u"/other"));
  EXPECT_EQ(manager->GetCurrentUserId(), 0x1A2Bu);
  EXPECT_EQ(Dir(*manager, 0), root);
  t_heap heap(0x1000);
  UserProperty* property = nullptr;
  // Both fail because InitAccFile was never called on this manager, so there is no account file to
  // read or write.
  EXPECT_FALSE(manager->GetUserProperty(err, heap, 0x1A2B, property));
  EXPECT_FALSE(manager->SetUserProperty(err, UserProperty{}, UserProperty::c_maskUserDictMd5, 0x1A2B));

  // Puts back user 0 and clears the hook so later tests find the singleton as before.
  ASSERT_TRUE(manager->SwitchCurrentUser_simple(err, 0));
  UserManager::SetSaveUserDictHook(nullptr);
}

// A root whose folder and terminator fit in the bound is taken; one unit
// more and the user has no folder: every form of the lookup fails and
// answers empty (never the root cut, never a bare name's empty folder), and
// the refused folder is kept whole so that the user can be told.
TEST(UserManager, ARootPastTheBoundGivesNoFolderAndIsKeptToBeTold) {
  // The boundary cases. A 258-unit root plus '/' and terminator takes 260 units, and 259 is one
  // past. The account folder adds "/users/00001a2b" (15 units), so 244 + 15 + 1 is also 260 and
  // 245 is one past.
  const struct {
    size_t units;  // of the root, without its final '/'
    bool taken;
    bool accountTaken;  // "<root>/users/00001a2b" fits as well
  } cases[] = {{244, true, true}, {245, true, false}, {258, true, false}, {259, false, false}, {300, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    // '/' followed by units-1 letters, so the root is exactly c.units long.
    const std::u16string root = u"/" + std::u16string(c.units - 1, u'r');
    UserManager manager;
    t_error err;
    ASSERT_TRUE(manager.Init(err, u"/s", root.c_str()));
    for (std::uint32_t id : {0u, 0x1A2Bu}) {
      SCOPED_TRACE(id);
      const bool taken = id == 0 ? c.taken : c.accountTaken;
      const std::u16string folder = id == 0 ? root + u"/" : root + u"/users/00001a2b";
      char16_t buffer[UserManager::c_dirUnits];
      // Stale contents show that a refused lookup clears the t_path and t_str outputs rather than
      // leaving old text in them.
      t_path path(u"stale");
      t_str text(u"stale");
      EXPECT_EQ(manager.GetUserDir(buffer, UserManager::c_dirUnits, id), taken);
      EXPECT_EQ(manager.GetUserDir(path, id), taken);
      EXPECT_EQ(manager.GetUserDir(text, id), taken);
      EXPECT_EQ(std::u16string(buffer), taken ? folder : u"");
      EXPECT_EQ(std::u16string(path.sz()), taken ? folder : u"");
      EXPECT_EQ(std::u16string(text.sz()), taken ? folder : u"");
      EXPECT_EQ(std::u16string(manager.GetUserDir(id).sz()), taken ? folder : u"");
      EXPECT_EQ(manager.GetUserDataFileName(id).IsEmpty(), !taken);
      // A refused folder is kept in full for telling the user: the root form keeps its '/', and an
      // account folder gains a final '/'. An accepted folder leaves this empty.
      EXPECT_EQ(manager.GetRefusedUserDir(id), taken ? u"" : (id == 0 ? folder : folder + u"/"));
    }
    // The accounts file path is empty exactly when "<root>/users" (units + 6) plus its terminator
    // no longer fits c_dirUnits.
    EXPECT_EQ(manager.GetAccFilePath().IsEmpty(), c.units + 6 >= UserManager::c_dirUnits);
  }
}

TEST(UserManager, MissingFoldersFallBackToTheRuntime) {
  // A null, empty or "*x" folder is each treated as not given.
  for (const char16_t* given : {static_cast<const char16_t*>(nullptr), u"", u"*x"}) {
    UserManager manager;
    t_error err;
    ASSERT_TRUE(manager.Init(err, given, given));
    char16_t root[UserManager::c_dirUnits];
    manager.GetUserDir(root, UserManager::c_dirUnits, 0);
    EXPECT_EQ(std::u16string(root), std::u16string(GetRuntime()->GetUserProfilePath()->sz()) + u"/");
    EXPECT_EQ(std::u16string(manager.GetSysDir()), std::u16string(GetRuntime()->GetInstallPath()->sz()));
  }
}

TEST(UserManager, StartClosesAnOpenPerUserFolderToOthers) {
  const std::string root = jxtest::MakeTempDir("open-root");
  // The folders are made and then chmod'ed to 0755 so the umask can't change them; the test starts
  // from folders others can read.
  ASSERT_EQ(::mkdir((root + "/users").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/users/00000001").c_str(), 0755), 0);
  for (const std::string& path : {root, root + "/users", root + "/users/00000001"})
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  const std::u16string root16 = jxtest::U16(root);
  UserManager manager;
  t_error err;
  ASSERT_TRUE(manager.Init(err, u"/s", root16.c_str()));
  for (const std::string& path : {root, root + "/users", root + "/users/00000001"}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // After Init the root, users and the existing account folder are 0700, with group and other
    // bits cleared.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
  }
}

TEST(UserManager, PasswordHashes) {
  unsigned char net[16], local[16], again[16];
  // For the empty password the net form equals emptyMd5. The local form reached from the net form
  // agrees with the one made from the string directly, and it differs from the net form.
  UserManager::StringToNetPasswd(u"", net);
  const unsigned char emptyMd5[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                      0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  EXPECT_TRUE(UserManager::CheckSameLocalPasswd(net, emptyMd5));
  UserManager::NetPasswdToLocal(net, local);
  UserManager::StringToLocalPasswd(u"", again);
  EXPECT_TRUE(UserManager::CheckSameLocalPasswd(local, again));
  EXPECT_FALSE(UserManager::CheckSameLocalPasswd(local, net));
}

// The account service, once InitAccFile has loaded the accounts file.
TEST(UserManager, AccountServiceCreatesVerifiesAndUpdatesAccounts) {
  namespace fs = std::filesystem;
  const std::string root = jxtest::MakeTempDir("accounts");
  const std::u16string root16 = jxtest::U16(root);
  t_error err;
  UserManager manager;
  ASSERT_TRUE(manager.Init(err, u"/s", root16.c_str()));
  {
    UserManager::t_locker lock;
    ASSERT_TRUE(lock.Lock(err));
    // True allows a retry that creates the file; a freshly made one is 80 bytes.
    ASSERT_TRUE(manager.InitAccFile(err, lock, true));
  }
  EXPECT_EQ(fs::file_size(root + "/users/acc.dat"), 80u);

  UserProperty ann;
  ann.userName = u"ann";
  ann.nickName = u"Ann";
  ann.SetPasswd(u"secret");
  const unsigned char passport[] = {1, 2, 3, 4};
  ann.passport = passport;
  ann.passportLength = 4;
  ann.logonMode = 3;
  // Ids are handed out from 1 in order of creation, and each new account gets users/<id>/user.dat.
  ASSERT_TRUE(manager.LocalCreateUser(err, ann, false));
  EXPECT_EQ(ann.userId, 1u);
  EXPECT_TRUE(fs::exists(root + "/users/00000001/user.dat"));
  EXPECT_FALSE(manager.LocalCreateUser(err, ann, false));  // the name is taken
  UserProperty bob;
  bob.userName = u"bob";
  bob.SetPasswd(u"b");
  ASSERT_TRUE(manager.LocalCreateUser(err, bob, false));
  EXPECT_EQ(bob.userId, 2u);

  EXPECT_TRUE(manager.LocalVerifyUser(err, u"ann", u"secret"));
  // Passwords and names are compared case-sensitively.
  EXPECT_FALSE(manager.LocalVerifyUser(err, u"ann", u"Secret"));
  EXPECT_FALSE(manager.LocalVerifyUser(err, u"nobody", u"secret"));
  // Verifying by id takes the stored local digest instead of the password text.
  EXPECT_TRUE(manager.LocalVerifyUser(err, 1u, ann.localPasswd));
  std::uint32_t id = 0;
  ASSERT_TRUE(manager.GetUserId(err, id, u"bob"));
  EXPECT_EQ(id, 2u);
  EXPECT_FALSE(manager.GetUserId(err, id, u"Bob"));
  // A failed GetUserId writes 0xFFFFFFFF into id.
  EXPECT_EQ(id, 0xFFFFFFFFu);

  // Properties of user.dat and of the account record, by mask.
  UserProperty change;
  // The top bit is set, so this checks that the size is kept as a full unsigned 32-bit value.
  change.sizeServerUserDict = 0x90000000u;
  change.userDictMd5[0] = 0x5A;
  change.logonMode = 9;  // not in the mask
  change.nickName = u"Annie";
  // Only masked fields are written. logonMode stays 3, and the name, passport length and net
  // password come back as created.
  const std::uint32_t mask =
      UserProperty::c_maskSizeServerUserDict | UserProperty::c_maskUserDictMd5 | UserProperty::c_maskNickName;
  ASSERT_TRUE(manager.SetUserProperty(err, change, mask, 1));
  t_heap heap(0x1000);
  UserProperty* got = nullptr;
  ASSERT_TRUE(manager.GetUserProperty(err, heap, 1, got));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::u16string(got->userName), u"ann");
  EXPECT_EQ(std::u16string(got->nickName), u"Annie");
  EXPECT_EQ(got->sizeServerUserDict, 0x90000000u);
  EXPECT_EQ(got->userDictMd5[0], 0x5A);
  EXPECT_EQ(got->logonMode, 3);
  EXPECT_EQ(got->passportLength, 4);
  EXPECT_EQ(std::memcmp(got->netPasswd, ann.netPasswd, 16), 0);
  // Id 0 succeeds with no property (null out), while an unknown id fails.
  EXPECT_TRUE(manager.GetUserProperty(err, heap, 0, got));
  EXPECT_EQ(got, nullptr);
  EXPECT_FALSE(manager.GetUserProperty(err, heap, 7, got));

  // Renaming onto another account's name is refused; a free name is taken.
  UserProperty rename;
  rename.userName = u"bob";
  EXPECT_FALSE(manager.SetUserProperty(err, rename, UserProperty::c_maskUserName, 1));
  rename.userName = u"anna";
  ASSERT_TRUE(manager.SetUserProperty(err, rename, UserProperty::c_maskUserName, 1));
  ASSERT_TRUE(manager.GetUserId(err, id, u"anna"));
  EXPECT_EQ(id, 1u);
  ASSERT_TRUE(manager.GetUserId(err, id, u"bob"));
  EXPECT_EQ(id, 2u);

  // A new password rekeys user.dat, whose properties stay readable.
  UserProperty password;
  password.SetPasswd(u"new");
  ASSERT_TRUE(manager.SetUserProperty(err, password, UserProperty::c_maskPasswd, 1));
  EXPECT_TRUE(manager.LocalVerifyUser(err, u"anna", u"new"));
  EXPECT_FALSE(manager.LocalVerifyUser(err, u"anna", u"secret"));
  ASSERT_TRUE(manager.GetUserProperty(err, heap, 1, got));
  EXPECT_EQ(got->sizeServerUserDict, 0x90000000u);
  EXPECT_EQ(std::memcmp(got->netPasswd, password.netPasswd, 16), 0);

  // Another manager loading the same file sees the accounts; a damaged file
  // is moved aside and replaced by an empty one when a retry is allowed,
  // leaving the accounts' folders alone.
  UserManager second;
  ASSERT_TRUE(second.Init(err, u"/s", root16.c_str()));
  UserManager::t_locker lock;
  ASSERT_TRUE(lock.Lock(err));
  // False gives no retry. The file is intact, so it loads.
  ASSERT_TRUE(second.InitAccFile(err, lock, false));
  ASSERT_TRUE(second.GetUserId(err, id, u"anna"));
  EXPECT_EQ(id, 1u);
  // Cutting the 80-byte file to 64 damages it, so loading without a retry fails. With a retry the
  // file goes under users/Backup and a fresh 80-byte one is written, so anna is gone while
  // users/00000001 stays.
  fs::resize_file(root + "/users/acc.dat", 64);
  EXPECT_FALSE(second.InitAccFile(err, lock, false));
  ASSERT_TRUE(second.InitAccFile(err, lock, true));
  EXPECT_TRUE(fs::exists(root + "/users/00000001/user.dat"));
  EXPECT_EQ(fs::file_size(root + "/users/acc.dat"), 80u);
  EXPECT_FALSE(fs::is_empty(root + "/users/Backup"));
  EXPECT_FALSE(second.GetUserId(err, id, u"anna"));
}

}  // namespace
