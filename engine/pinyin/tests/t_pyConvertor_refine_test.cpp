// The driver's forgiving passes over the system data the build makes: the
// corrected-input pass and its adjust mask, the cloud verdict and request,
// fuzzy-pinyin tips, and person names (over a small core of name records,
// since the system data has none). Skipped when that data was not built in
// this configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../dict/tests/sysCoreFixture.h"
#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "convertor_dict_fixture.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "pinyin/n_adjustMask.h"
#include "pinyin/t_CAStringCache.h"
#include "pinyin/t_cloudJudgeResult.h"
#include "pinyin/t_cloudParams.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_keyPressSpeedStat.h"
#include "pinyin/t_pyConvertor.h"
#include "pynet_fixture.h"
#include "users/t_env.h"

namespace t_pyConvertor_refine_test {
namespace {

using convtest::Text;

std::string DataDir() {
  const char16_t* dir = ZVGetSystemDictPath();
  return dir != nullptr ? ZVToUtf8(dir) : std::string();
}

// One returned candidate as the tests read it.
struct t_page {
  std::vector<const t_candEntry*> entries;
  uint16_t mask = 0;

  int IndexOf(const std::u16string& text) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (Text(entries[i]->m_lstrCand) == text) return static_cast<int>(i);
    return -1;
  }
};

class PyConvertorRefineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = DataDir();
    if (data.empty() || ::access((data + "/ruzu_core.bin").c_str(), R_OK) != 0)
      GTEST_SKIP() << "no built system data in share/jxinput beside the test program";
    t_error err;
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
    m_dir = jxtest::U16(data) + u"/";
    {
      t_lockerMemSharable lock;
      ASSERT_TRUE(lock.Lock(err));
      ASSERT_TRUE(t_sysCopusPy::Instance().Attach(err, lock, (m_dir + u"ruzu_py.bin").c_str()));
      ASSERT_TRUE(t_sysCopusHz::Instance().Attach(err, lock, (m_dir + u"ruzu_hz.bin").c_str()));
      convtest::CreateUserDict(lock, u"refinetest");
    }
    AttachCore((m_dir + u"ruzu_core.bin").c_str());
    ASSERT_TRUE(t_usrDict::GetInstance()->CheckVersion(err, false));
    convtest::ClearUserDict();
    pynettest::UseDefaultKeyMap();
    t_CAStringCache::Instance().Clear();
    m_conv = std::make_unique<t_pyConvertor>();
  }

  static void AttachCore(const char16_t* path) {
    t_error err;
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err));
    t_gramInfo::Instance().Detach();
    t_sysDict::Instance().Detach();
    ASSERT_TRUE(t_sysDict::Instance().Attach(err, lock, path, false));
    ASSERT_TRUE(t_gramInfo::Instance().Attach(err, lock, path, false));
  }

  // An interactive whole conversion of input, as the entrance asks for it.
  t_convertPyParams Params(const std::u16string& input) {
    m_input = input;
    t_convertPyParams p;
    p.m_szInput = m_input.c_str();
    p.m_cInput = static_cast<int>(m_input.size());
    p.m_cConvert = p.m_cInput;
    p.m_bSysJp = true;
    return p;
  }

  t_page Convert(t_convertPyParams p, int max = 10, const t_cloudParams* cloud = nullptr,
                 t_cloudJudgeResult* verdict = nullptr) {
    m_conv->clearHeap();
    std::vector<t_candEntry*> out(static_cast<size_t>(max), nullptr);
    t_error err;
    t_page page;
    const int n = m_conv->convert(err, p, out.data(), 0, max, cloud, verdict, nullptr, page.mask);
    page.entries.assign(out.begin(), out.begin() + n);
    return page;
  }

  std::u16string m_dir;
  std::u16string m_input;
  std::unique_ptr<t_pyConvertor> m_conv;
};

TEST_F(PyConvertorRefineTest, TransposedInputOffersTheCorrectedWordMarkedInTheMask) {
  t_convertPyParams p = Params(u"nihoa");
  p.m_bCorrection = true;
  const int before = t_pyConvertor::GetTryAdjustNum();
  const t_page page = Convert(p);
  EXPECT_EQ(t_pyConvertor::GetTryAdjustNum(), before + 1);
  const int at = page.IndexOf(u"你好");
  ASSERT_GE(at, 0) << "the corrected reading's word is offered";
  ASSERT_LT(at, 16);
  EXPECT_EQ(page.mask, 1u << at);
  // The mark has become the mask: no returned entry still carries it.
  for (const t_candEntry* e : page.entries) EXPECT_FALSE(n_adjustMask::IsEntryAdjusted(e));
  // Its segment ends lie on the typed keys.
  EXPECT_EQ(page.entries[static_cast<size_t>(at)]->m_cComp, 5);

  // Without the switch, or for a partial conversion, nothing is corrected.
  p.m_bCorrection = false;
  EXPECT_EQ(Convert(p).mask, 0);
  p.m_bCorrection = true;
  p.m_cConvert = 4;
  EXPECT_EQ(Convert(p).mask, 0);
}

TEST_F(PyConvertorRefineTest, LettersNearAnApostropheAreNeverCorrected) {
  t_convertPyParams p = Params(u"ni'hoa");
  p.m_bCorrection = true;
  const t_page page = Convert(p);
  const int at = page.IndexOf(u"你好");
  EXPECT_TRUE(at < 0 || page.mask != (1u << at)) << "h, o and a lie within two keys of the apostrophe";
}

TEST_F(PyConvertorRefineTest, CloudRequestFollowsTheVerdictAndTheTypingSpeed) {
  // Key presses 200 ms apart: the send delay is 200 * 128 / 256 + 150.
  t_keyPressSpeedStat& speed = KeyPressStatInstance();
  // The process's speed goes back to the default when the test ends.
  const std::unique_ptr<t_keyPressSpeedStat, void (*)(t_keyPressSpeedStat*)> restore(
      &speed, [](t_keyPressSpeedStat* s) { s->Init(t_env()); });
  speed.StartNewAt(1000);
  speed.PressAt(1200);
  speed.PressAt(1400);
  speed.StartNewAt(1400);
  ASSERT_EQ(speed.GetAvgElapseMS(), 200);

  std::vector<unsigned char> buffer(t_cloudParams::c_requestBytes, 0xEE);
  t_cloudParams cloud;
  cloud.m_pRequest = buffer.data();
  cloud.m_delayPerKey = 128;
  cloud.m_baseDelay = 150;
  cloud.m_baseDelayTailJp = 500;
  struct t_case {
    const char16_t* input;
    const char16_t* filter;
    int convertLength;  // -1: the whole composition
    bool request;
  } const cases[] = {
      // No word covers this sentence: the primary sentence asks for the cloud.
      {u"woshizhongguoren", nullptr, -1, true},
      {u"woshizhongguoren", nullptr, 0, true},
      // A filter text or a partial conversion is never judged.
      {u"woshizhongguoren", u"h", -1, false},
      {u"woshizhongguoren", nullptr, 5, false},
      // One word covers the whole composition and it is no pair of characters.
      {u"zhonghuarenmingongheguo", nullptr, -1, false},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(ZVToUtf8(c.input) + " " + std::to_string(c.convertLength));
    t_convertPyParams p = Params(c.input);
    p.m_szFilter = c.filter;
    if (c.convertLength >= 0) p.m_cConvert = c.convertLength;
    buffer.assign(buffer.size(), 0xEE);
    t_cloudJudgeResult verdict;
    verdict.m_nDelayMs = 300;
    Convert(p, 10, &cloud, &verdict);
    EXPECT_EQ(verdict.m_bRequest, c.request);
    EXPECT_EQ(verdict.m_nDelayMs, c.request ? 250 : 300);
    EXPECT_EQ(buffer[0] != 0xEE, c.request) << "the request is written only when one is granted";
  }
  speed.StartNewAt(2000);
}

TEST_F(PyConvertorRefineTest, OneFuzzyCandidateShowsTheSyllableItWasTypedFor) {
  // "zi" reaches the syllable zhi only through the gray z/zh reading.
  t_keyMap& map = t_keyMap::GetInstance();
  map.SetGrayFuzzyEnable(true);
  t_convertPyParams p = Params(u"zi");
  p.m_bFuzzyTip = true;
  const t_page page = Convert(p, 20);
  map.SetGrayFuzzyEnable(false);
  const int zhi = t_sysCopusPy::Instance().Id(u"zhi");
  int tipped = 0;
  for (const t_candEntry* e : page.entries) {
    if (e->m_lstrShow == nullptr || e->m_lstrShow == e->m_lstrCand) continue;
    ++tipped;
    EXPECT_EQ(Text(e->m_lstrShow), Text(e->m_lstrCand) + u"(zhi)");
    ASSERT_NE(e->m_lstrPys, nullptr);
    int16_t id = 0;
    std::memcpy(&id, e->m_lstrPys + 2, 2);
    EXPECT_EQ(id, zhi);
  }
  EXPECT_EQ(tipped, 1);

  // Off, or without the gray reading, no candidate is tipped.
  p.m_bFuzzyTip = false;
  map.SetGrayFuzzyEnable(true);
  const t_page off = Convert(p, 20);
  map.SetGrayFuzzyEnable(false);
  for (const t_candEntry* e : off.entries) EXPECT_TRUE(e->m_lstrShow == nullptr || e->m_lstrShow == e->m_lstrCand);
}

// A core over the real pinyin table whose characters carry name records:
// 李 a surname, 小 a first given-name character, 明 a second or single
// given-name character.
class PyConvertorNameTest : public PyConvertorRefineTest {
 protected:
  void SetUp() override {
    PyConvertorRefineTest::SetUp();
    if (IsSkipped()) return;
    static const std::string core = [] {
      const t_sysCopusPy& table = t_sysCopusPy::Instance();
      std::vector<std::u16string> syllables;
      for (int id = 0; id < table.Count(); ++id) syllables.emplace_back(table.Sz(id));
      t_sysModelPacker packer(syllables);
      const struct {
        const char16_t* text;
        const char16_t* py;
        uint8_t codes;
        int32_t ranks;  // surname, single, first and second given rank bytes
      } words[] = {
          {u"李", u"li", 0x02, 0x01},
          {u"小", u"xiao", 0x10, 0x010000},
          {u"明", u"ming", 0x28, 0x01000100},
          {u"晓", u"xiao", 0, 0},
      };
      for (int g = 1; g <= 4; ++g) EXPECT_TRUE(packer.AddGram(3000 + g, 500));
      int gram = 0;
      for (const auto& w : words) {
        const int index = packer.AddWord(w.text, {table.Id(w.py)}, 100 + gram, gram + 1);
        ++gram;
        EXPECT_GE(index, 0) << packer.LastError();
        if (w.codes != 0) {
          EXPECT_TRUE(packer.SetName(index, w.codes, w.ranks));
        }
      }
      return sysCoreTest::BuildCore(packer, "namecore").core;
    }();
    AttachCore(jxtest::U16(core).c_str());
  }
  void TearDown() override {
    if (!m_dir.empty()) AttachCore((m_dir + u"ruzu_core.bin").c_str());
  }
};

TEST_F(PyConvertorNameTest, NameModeOffersNamesOfSurnameAndGivenReadings) {
  t_convertPyParams p = Params(u"lixiaoming");
  std::vector<t_candEntry*> out(10, nullptr);
  t_error err;
  m_conv->clearHeap();
  const int n = m_conv->convertName(err, p, out.data(), 0, 10);
  std::vector<std::u16string> names;
  for (int i = 0; i < n; ++i)
    if (out[static_cast<size_t>(i)]->m_realType == 9) names.push_back(Text(out[static_cast<size_t>(i)]->m_lstrCand));
  EXPECT_NE(std::find(names.begin(), names.end(), u"李小明"), names.end());
  for (int i = 0; i < n; ++i) {
    const t_candEntry* e = out[static_cast<size_t>(i)];
    if (e->m_realType != 9) continue;
    EXPECT_EQ(e->m_nametype, 64);
    EXPECT_FALSE(e->m_bPrimeName);
    EXPECT_EQ(e->m_cComp, 10);
  }

  // A normal conversion finds the name only with names switched on.
  p.m_bMakeName = true;
  Convert(p);
  EXPECT_TRUE(m_conv->hasName());
  p.m_bMakeName = false;
  Convert(p);
  EXPECT_FALSE(m_conv->hasName());
}

}  // namespace

}  // namespace t_pyConvertor_refine_test
