#include "jx_test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace jxtest {

namespace {
std::string g_root;
}

void SetPrivateRoot(const std::string& root) { g_root = root; }

const std::string& PrivateRoot() { return g_root; }

std::string MakeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  std::string path = g_root + "/" + hint + "-" + std::to_string(counter++);
  ::mkdir(path.c_str(), 0700);
  return path;
}

int SpawnChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    rc = body();
    std::fflush(nullptr);
    ::_exit(rc);
  }
  return static_cast<int>(pid);
}

int WaitChild(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int RunInChild(const std::function<int()>& body) { return WaitChild(SpawnChild(body)); }

}  // namespace jxtest
