#include "base/ZVCrossProcessDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "testsupport/jx_test_support.h"

namespace ZVCrossProcessDir_test {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Runs body in a child whose runtime folder is a fresh one, so the
// cross-process folder can be planted or spoiled before first use.
int WithFreshRuntime(const std::function<int(const std::string& runtime)>& body) {
  const std::string runtime = jxtest::MakeTempDir("runtime");
  return jxtest::RunInChild([&] {
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return body(runtime);
  });
}

// How many of a named mutex and a named block could be made in the folder.
int ObjectsMade() {
  t_error err;
  t_lockerMemSharable lock;
  t_shareMem_t<t_lockerMemSharable> block;
  return (ZVCreateMutex(nullptr, false, u"probe.mutex") != nullptr ? 1 : 0) +
         (block.CreateMem(err, lock, u"/tmp/com.zevra.inputmethod.jx/probe.block", 16, false) ? 1 : 0);
}

TEST(ZVCrossProcessDir, EngineNamesMapToFilesOfTheFolder) {
  struct Case {
    const char* name;
    const char* leaf;  // null: refused
  };
  const Case cases[] = {
      {"/tmp/com.zevra.inputmethod.jx/filemap_mutex.zevraime_1_00000000_0", "filemap_mutex.zevraime_1_00000000_0"},
      {"/tmp/fm_zv_cloud_cache.v1", "fm_zv_cloud_cache.v1"},
      {"Mem_user_dict.mutex.zevraime", "Mem_user_dict.mutex.zevraime"},
      {"/tmp/com.zevra.inputmethod.jx/", nullptr},
      {"/tmp/com.zevra.inputmethod.jx/a/b", nullptr},
      {"/tmp/com.zevra.inputmethod.jx/..", nullptr},
      {"/tmp/other/x", nullptr},
      {"/home/user/x", nullptr},
      {"sub/x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string leaf;
    EXPECT_EQ(ZVCrossProcessDir::LeafName(c.name, &leaf), c.leaf != nullptr) << c.name;
    if (c.leaf != nullptr) {
      EXPECT_EQ(leaf, c.leaf);
    }
  }
  EXPECT_FALSE(ZVCrossProcessDir::LeafName(std::string(300, 'x'), nullptr));
}

TEST(ZVCrossProcessDir, FolderIsMadePrivateInTheRuntimeFolder) {
  EXPECT_EQ(WithFreshRuntime([](const std::string& runtime) {
              if (ZVCrossProcessDir::Path() != runtime + "/com.zevra.inputmethod.jx/") return 1;
              if (ObjectsMade() != 2) return 2;
              struct stat st {};
              if (::lstat((runtime + "/com.zevra.inputmethod.jx").c_str(), &st) != 0) return 3;
              if ((st.st_mode & 0777) != 0700 || st.st_uid != ::geteuid()) return 4;
              if (::stat((runtime + "/com.zevra.inputmethod.jx/probe.mutex").c_str(), &st) != 0) return 5;
              if ((st.st_mode & 0777) != 0600) return 6;
              // The engine's /tmp spelling never reaches /tmp.
              if (Exists("/tmp/com.zevra.inputmethod.jx/probe.mutex")) return 7;
              return 0;
            }),
            0);
  // Without a runtime folder the per-user folder in /tmp is used (only its
  // path is checked: tests never write to the shared /tmp).
  EXPECT_EQ(jxtest::RunInChild([] {
              ::unsetenv("XDG_RUNTIME_DIR");
              const std::string expected = "/tmp/com.zevra.inputmethod.jx-" + std::to_string(::geteuid()) + "/";
              return ZVCrossProcessDir::Path() == expected ? 0 : 1;
            }),
            0);
}

TEST(ZVCrossProcessDir, SpoiledFoldersAreRefused) {
  // The folder is a link to another folder: nothing is made through it.
  EXPECT_EQ(WithFreshRuntime([](const std::string& runtime) {
              const std::string elsewhere = runtime + "/elsewhere";
              ::mkdir(elsewhere.c_str(), 0700);
              if (::symlink(elsewhere.c_str(), (runtime + "/com.zevra.inputmethod.jx").c_str()) != 0) return 1;
              if (ZVCrossProcessDir().IsValid() || ObjectsMade() != 0) return 2;
              return Exists(elsewhere + "/probe.mutex") ? 3 : 0;
            }),
            0);
  // The folder is open to others.
  EXPECT_EQ(WithFreshRuntime([](const std::string& runtime) {
              const std::string folder = runtime + "/com.zevra.inputmethod.jx";
              ::mkdir(folder.c_str(), 0700);
              ::chmod(folder.c_str(), 0777);
              return ZVCrossProcessDir().IsValid() || ObjectsMade() != 0 ? 1 : 0;
            }),
            0);
  // A plain file stands where the folder should be.
  EXPECT_EQ(WithFreshRuntime([](const std::string& runtime) {
              FILE* f = std::fopen((runtime + "/com.zevra.inputmethod.jx").c_str(), "w");
              if (f != nullptr) std::fclose(f);
              return ZVCrossProcessDir().IsValid() ? 1 : 0;
            }),
            0);
  // The folder belongs to another user (only root can arrange that).
  if (::geteuid() == 0) {
    EXPECT_EQ(WithFreshRuntime([](const std::string& runtime) {
                const std::string folder = runtime + "/com.zevra.inputmethod.jx";
                ::mkdir(folder.c_str(), 0700);
                if (::chown(folder.c_str(), 65534, 65534) != 0) return 1;
                return ZVCrossProcessDir().IsValid() || ObjectsMade() != 0 ? 2 : 0;
              }),
              0);
  }
}

TEST(ZVCrossProcessDir, LinksPlantedInTheFolderAreNotFollowed) {
  EXPECT_EQ(WithFreshRuntime([](const std::string& runtime) {
              ZVCrossProcessDir dir;
              if (!dir.IsValid()) return 1;
              const std::string target = runtime + "/victim";
              FILE* f = std::fopen(target.c_str(), "w");
              if (f == nullptr) return 2;
              std::fputs("keep", f);
              std::fclose(f);
              const std::string folder = ZVCrossProcessDir::Path();
              if (::symlink(target.c_str(), (folder + "planted.mutex").c_str()) != 0) return 3;
              if (::symlink(target.c_str(), (folder + "planted.block").c_str()) != 0) return 4;
              if (ZVCreateMutex(nullptr, false, u"planted.mutex") != nullptr) return 5;
              t_error err;
              t_lockerMemSharable lock;
              t_shareMem_t<t_lockerMemSharable> block;
              if (block.CreateMem(err, lock, u"planted.block", 64, false)) return 6;
              struct stat st {};
              if (::stat(target.c_str(), &st) != 0 || st.st_size != 4) return 7;  // untouched
              return 0;
            }),
            0);
}

// Runs body in a child without a runtime folder, with the /tmp folders
// under a private root and a fresh configuration folder.
int WithoutRuntime(const std::function<int(const std::string& root, const std::string& config)>& body) {
  const std::string root = jxtest::MakeTempDir("tmproot");
  const std::string config = jxtest::MakeTempDir("config");
  return jxtest::RunInChild([&] {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ZVCrossProcessDir::SetTempRootForTesting(root);
    return body(root, config);
  });
}

std::string UsualFolder(const std::string& root) {
  return root + "/com.zevra.inputmethod.jx-" + std::to_string(::geteuid());
}

std::string HostName() {
  char host[256] = {};
  ::gethostname(host, sizeof(host) - 1);
  return host;
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// A fallback folder of this user under root: <usual>-XXXXXX, private.
bool IsFallback(const std::string& path, const std::string& root) {
  const std::string prefix = UsualFolder(root) + "-";
  struct stat st {};
  return path.size() == prefix.size() + 7 && path.starts_with(prefix) && path.back() == '/' &&
         ::lstat(path.substr(0, path.size() - 1).c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_mode & 0777) == 0700 && st.st_uid == ::geteuid();
}

// The /tmp folder taken by someone else (a link, a file, a folder open to
// others, another user's folder): a private fallback folder serves, named
// in the user's configuration folder per host, and every process finds the
// same one. The taken entry is left as it is.
TEST(ZVCrossProcessDir, TakenTmpFolderGivesWayToAPrivateFallback) {
  struct Case {
    const char* name;
    std::function<bool(const std::string& usual, const std::string& root)> take;
  };
  const Case cases[] = {
      {"link to another folder",
       [](const std::string& usual, const std::string& root) {
         ::mkdir((root + "/elsewhere").c_str(), 0700);
         return ::symlink((root + "/elsewhere").c_str(), usual.c_str()) == 0;
       }},
      {"plain file",
       [](const std::string& usual, const std::string&) {
         FILE* f = std::fopen(usual.c_str(), "w");
         return f != nullptr && std::fclose(f) == 0;
       }},
      {"folder open to others",
       [](const std::string& usual, const std::string&) {
         return ::mkdir(usual.c_str(), 0700) == 0 && ::chmod(usual.c_str(), 0777) == 0;
       }},
      {"another user's folder",
       [](const std::string& usual, const std::string&) {
         return ::geteuid() == 0 && ::mkdir(usual.c_str(), 0700) == 0 && ::chown(usual.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "another user's folder" && ::geteuid() != 0) continue;  // only root can arrange it
    EXPECT_EQ(WithoutRuntime([&](const std::string& root, const std::string& config) {
                const std::string usual = UsualFolder(root);
                if (!c.take(usual, root)) return 1;
                const std::string path = ZVCrossProcessDir::Path();
                if (!IsFallback(path, root)) return 2;
                if (ObjectsMade() != 2) return 3;
                if (!Exists(path + "probe.mutex") || Exists(usual + "/probe.mutex")) return 4;
                if (Exists(root + "/elsewhere/probe.mutex")) return 5;
                // Named in the configuration folder, per host.
                const std::string pointer = config + "/JXInput/runtime-folder." + HostName();
                if (ReadAll(pointer) != path.substr(0, path.size() - 1) + "\n") return 6;
                // Another process of the user finds the same folder.
                const int other = jxtest::RunInChild([&] { return ZVCrossProcessDir::Path() == path ? 0 : 1; });
                if (other != 0) return 7;
                return 0;
              }),
              0)
        << c.name;
  }
}

// A recorded fallback that is gone (the system cleaned /tmp), or a record
// that names a folder not made for this user, gives a fresh one.
TEST(ZVCrossProcessDir, FallbackRecordIsCheckedBeforeUse) {
  EXPECT_EQ(WithoutRuntime([](const std::string& root, const std::string& config) {
              if (::symlink("/", UsualFolder(root).c_str()) != 0) return 1;
              const std::string first = ZVCrossProcessDir::Path();
              if (!IsFallback(first, root)) return 2;
              ::rmdir(first.substr(0, first.size() - 1).c_str());
              const std::string second = ZVCrossProcessDir::Path();
              if (!IsFallback(second, root) || second == first) return 3;
              // A record that names another folder is not followed.
              const std::string pointer = config + "/JXInput/runtime-folder." + HostName();
              const std::string planted = root + "/planted";
              ::mkdir(planted.c_str(), 0700);
              FILE* f = std::fopen(pointer.c_str(), "w");
              if (f == nullptr) return 4;
              std::fprintf(f, "%s\n", planted.c_str());
              std::fclose(f);
              const std::string third = ZVCrossProcessDir::Path();
              if (!IsFallback(third, root)) return 5;
              return ObjectsMade() == 2 && !Exists(planted + "/probe.mutex") ? 0 : 6;
            }),
            0);
}

// When no folder can be had, the log names the folder.
TEST(ZVCrossProcessDir, ErrorsNameTheFolder) {
  const std::string log = jxtest::MakeTempDir("log") + "/stderr.txt";
  EXPECT_EQ(WithoutRuntime([&](const std::string& root, const std::string&) {
              if (::symlink("/", UsualFolder(root).c_str()) != 0) return 1;
              // No configuration folder can be made: a file stands there.
              const std::string blocked = root + "/config-file";
              FILE* f = std::fopen(blocked.c_str(), "w");
              if (f == nullptr) return 2;
              std::fclose(f);
              ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
              if (std::freopen(log.c_str(), "w", stderr) == nullptr) return 3;
              const bool valid = ZVCrossProcessDir().IsValid();
              std::fflush(stderr);
              return valid ? 4 : 0;
            }),
            0);
  const std::string text = ReadAll(log);
  EXPECT_NE(text.find("/com.zevra.inputmethod.jx-" + std::to_string(::geteuid())), std::string::npos) << text;
}

}  // namespace

}  // namespace ZVCrossProcessDir_test
