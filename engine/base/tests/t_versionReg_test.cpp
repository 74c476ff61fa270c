#include "base/t_versionReg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVos.h"
#include "testsupport/jx_test_support.h"

namespace {

// The register is created once per process, so each case runs in a child
// process of its own, against the runtime folder given.
int InProcess(const std::string& runtime, const std::function<int()>& body) {
  return jxtest::RunInChild([&] {
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return body();
  });
}

// Children inherit a register this process made (when other tests ran
// first in the same process); the cases need one made by the child itself,
// so with a register made here they run in a new process.
#define RUN_WITHOUT_AN_INHERITED_REGISTER() \
  if (t_versionReg::c_szName[0] != 0) JX_RUN_IN_A_NEW_PROCESS()

int InFreshProcess(const std::function<int()>& body) { return InProcess(jxtest::MakeTempDir("vreg"), body); }

class t_consumer : public t_versionReg::t_interface {
 public:
  explicit t_consumer(t_versionReg::t_serial serial) : t_interface(serial) {}
  virtual ~t_consumer() = default;

  bool CBUpdate(t_error&, int32_t newVersion, bool) override {
    ++calls;
    loaded = newVersion;
    return succeed;
  }

  int calls = 0;
  int32_t loaded = 0;
  bool succeed = true;
};

TEST(t_versionReg, CreateStartsEveryCounterAtOneOnce) {
  RUN_WITHOUT_AN_INHERITED_REGISTER();
  EXPECT_EQ(InFreshProcess([] {
              t_error err;
              if (!t_versionReg::Create(err)) return 1;
              for (int s = 0; s < t_versionReg::c_serialCount; ++s)
                if (t_versionReg::GetVersion(static_cast<t_versionReg::t_serial>(s)) != 1) return 2;
              t_versionReg::Notify(t_versionReg::vrAppearance);
              if (!t_versionReg::Create(err)) return 3;  // again: counters untouched
              if (t_versionReg::GetVersion(t_versionReg::vrAppearance) != 2) return 4;
              // The register is a 112-byte block named after the register.
              std::string leaf;
              const std::string name = ZVToUtf8(t_versionReg::c_szName);
              if (!ZVCrossProcessDir::LeafName(name, &leaf)) return 5;
              struct stat st {};
              if (::stat((ZVCrossProcessDir::Path() + leaf).c_str(), &st) != 0 || st.st_size != 112) return 6;
              return 0;
            }),
            0);
}

TEST(t_versionReg, ConsumersReloadOnceForEveryChange) {
  RUN_WITHOUT_AN_INHERITED_REGISTER();
  const std::string runtime = jxtest::MakeTempDir("vreg-notify");
  int ready[2], gate[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(gate), 0);
  // The consumer's process loads once, then waits while another process,
  // started on its own, announces two changes.
  const int consumer = jxtest::SpawnChild([&] {
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    t_error err;
    if (!t_versionReg::Create(err)) return 1;
    t_consumer dict(t_versionReg::vrUserDict);
    // The first check always loads, with the counter's value.
    if (!dict.CheckVersion(err, false) || dict.calls != 1 || dict.loaded != 1) return 2;
    if (!dict.CheckVersion(err, false) || dict.calls != 1 || !dict.IsVersionUpToDate()) return 3;
    (void)::write(ready[1], "r", 1);
    char c;
    if (::read(gate[0], &c, 1) != 1) return 4;
    if (dict.IsVersionUpToDate()) return 5;
    if (!dict.CheckVersion(err, false) || dict.calls != 2 || dict.loaded != 3) return 6;
    // A failed reload keeps the old value, so the next check tries again.
    dict.Notify();
    dict.succeed = false;
    if (dict.CheckVersion(err, false) || dict.calls != 3 || dict.GetLastSeen() != 3) return 7;
    dict.succeed = true;
    if (!dict.CheckVersion(err, false) || dict.calls != 4 || dict.GetLastSeen() != 4) return 8;
    // Setting the value by hand.
    if (dict.SetToVersoin(1) != 4 || dict.IsVersionUpToDate()) return 9;
    dict.SetUpdated();
    return dict.GetLastSeen() == 4 ? 0 : 10;
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(InProcess(runtime,
                      [] {
                        t_error err;
                        if (!t_versionReg::Create(err)) return 1;
                        t_versionReg::Notify(t_versionReg::vrUserDict);
                        t_versionReg::Notify(t_versionReg::vrUserDict);
                        return 0;
                      }),
            0);
  ASSERT_EQ(::write(gate[1], "g", 1), 1);
  EXPECT_EQ(jxtest::WaitChild(consumer), 0);
  for (int fd : {ready[0], ready[1], gate[0], gate[1]}) ::close(fd);
}

TEST(t_versionReg, AProcessStartingLaterKeepsTheCounters) {
  RUN_WITHOUT_AN_INHERITED_REGISTER();
  const std::string runtime = jxtest::MakeTempDir("vreg-shared");
  EXPECT_EQ(InProcess(runtime,
                      [] {
                        t_error err;
                        if (!t_versionReg::Create(err)) return 1;
                        for (int i = 0; i < 3; ++i) t_versionReg::Notify(t_versionReg::vrPhrases);
                        return 0;
                      }),
            0);
  EXPECT_EQ(InProcess(runtime,
                      [] {
                        t_error err;
                        if (!t_versionReg::Create(err)) return 1;
                        if (t_versionReg::GetVersion(t_versionReg::vrPhrases) != 4) return 2;
                        return t_versionReg::GetVersion(t_versionReg::vrKeyMap) == 1 ? 0 : 3;
                      }),
            0);
}

TEST(t_versionReg, WithoutARegisterNothingFaults) {
  RUN_WITHOUT_AN_INHERITED_REGISTER();
  EXPECT_EQ(InFreshProcess([] {
              t_error err;
              t_consumer keyMap(t_versionReg::vrKeyMap);
              // Both 0: the kind is announced first, so the load sees 1.
              if (!keyMap.CheckVersion(err, false) || keyMap.loaded != 1) return 1;
              const auto outOfRange = static_cast<t_versionReg::t_serial>(99);
              t_versionReg::Notify(outOfRange);
              if (t_versionReg::pnVersion(outOfRange) == nullptr) return 2;
              // A register created afterwards starts from its own counters.
              if (!t_versionReg::Create(err)) return 3;
              return t_versionReg::GetVersion(t_versionReg::vrKeyMap) == 1 ? 0 : 4;
            }),
            0);
}

TEST(t_versionReg, FilemapNames) {
  char16_t name[260];
  const int n =
      t_versionReg::t_interface::MakeFilemapName(name, 260, u"/tmp/com.zevra.inputmethod.jx/Filemap_VersionReg", 0);
  const std::string uid = std::to_string(::getuid());
  const std::u16string expected = u"/tmp/com.zevra.inputmethod.jx/Filemap_VersionReg.v0.filemap.zevraime_" +
                                  std::u16string(ZVGetFullVersion()) + u"_00000000_" + jxtest::U16(uid);
  EXPECT_EQ(std::u16string(name), expected);
  EXPECT_EQ(n, static_cast<int>(expected.size()));
  // A name that does not fit is not cut to another name: it stays empty.
  char16_t small[20];
  EXPECT_EQ(t_versionReg::t_interface::MakeFilemapName(small, 20, u"/tmp/com.zevra.inputmethod.jx/x", 12), -1);
  EXPECT_EQ(small[0], 0);
}

}  // namespace
