// A started engine for the facade tests: py_init once per test process on
// the system data the build makes (share/jxinput beside the test program)
// and a private user folder. Tests that share a process share the engine,
// so each test uses words of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/ZVos.h"
#include "facade/py_api.h"
#include "jx_test_support.h"

namespace facadetest {

inline std::u16string U16(const std::string& utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  const int n = ZVMultiByteToWideChar(ZV_CP_UTF8, 0, utf8.c_str(), -1, out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (s_tried) return;
    s_tried = true;
    const char16_t* sys = ZVGetSystemDictPath();
    if (sys == nullptr) return;
    s_user = jxtest::MakeTempDir("user") + "/";
    s_started = py_init(sys, U16(s_user).c_str(), 0);
  }
  void SetUp() override {
    if (!s_started) GTEST_SKIP() << "no engine on built system data beside the test";
  }
  static const std::string& UserFolder() { return s_user; }

 private:
  static inline bool s_tried = false;
  static inline bool s_started = false;
  static inline std::string s_user;
};

}  // namespace facadetest
