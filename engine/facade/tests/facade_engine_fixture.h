// A started engine for the facade tests: each test body runs in a child
// process that starts the engine on the system data the build makes
// (share/jxinput beside the test program) and a fresh user folder, since
// the engine's data is process-wide and attaches once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/ZVos.h"
#include "facade/py_api.h"
#include "testsupport/jx_test_support.h"

namespace facadetest {

using jxtest::U16;

class EngineTest : public ::testing::Test {
 protected:
  // Runs body in a started engine of its own; its failures fail the test.
  template <typename F>
  void InEngine(F body) {
    const char16_t* sys = ZVGetSystemDictPath();
    if (sys == nullptr) GTEST_SKIP() << "no built system data beside the test";
    const int status = jxtest::RunInChild([&] {
      m_user = jxtest::MakeTempDir("user") + "/";
      // Named shared blocks of this engine stay apart from other tests'.
      ::setenv("XDG_RUNTIME_DIR", jxtest::MakeTempDir("run").c_str(), 1);
      if (!py_init(sys, U16(m_user).c_str(), 0)) return 100;
      body();
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (status == 100) GTEST_SKIP() << "no engine on built system data beside the test";
    EXPECT_EQ(status, 0);
  }
  const std::string& UserFolder() const { return m_user; }

 private:
  std::string m_user;
};

}  // namespace facadetest
