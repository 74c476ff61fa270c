#include "base/ZVCrossProcessDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "jx_test_support.h"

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

}  // namespace

}  // namespace ZVCrossProcessDir_test
