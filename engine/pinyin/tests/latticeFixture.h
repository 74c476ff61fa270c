// A small system dictionary with grams, pairs and person names, attached to
// the process-wide word dictionary and bigram model, and a rig that lays
// syllable-string arcs by hand and owns the pools of the word lattice.
// Header only; for the tests of the word lattice and the sentence search.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../dict/tests/sysCoreFixture.h"
#include "base/t_heap.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysDict.h"
#include "dict/t_sysDictIterator.h"
#include "dict/t_usrDict.h"
#include "pinyin/t_pysHeap.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_wordList.h"

namespace latticeTest {

using sysCoreTest::LstrText;
using sysCoreTest::PysLstr;
using sysCoreTest::TextLstr;

enum : int16_t { ai, bei, hao, hua, jing, ni, wen, wo, kSyllableCount };
inline const std::vector<std::u16string> kSyllables = {u"ai", u"bei", u"hao", u"hua", u"jing", u"ni", u"wen", u"wo"};

// Gram ids.
enum : int { gWo = 1, gAi, gBei, gJing, gBeijing, gNi, gHao, gNihao, gHua, gWen, gJingHua, kGramCount = gJingHua };

struct t_word {
  std::u16string text;
  std::vector<int16_t> pys;
  int freq;
  int gram;
};

// Within one pinyin, words are stored in this order.
inline const std::vector<t_word> kWords = {
    {u"我", {wo}, 100, gWo},
    {u"爱", {ai}, 120, gAi},
    {u"北", {bei}, 150, gBei},
    {u"京", {jing}, 160, gJing},
    {u"精", {jing}, 130, 0},
    {u"北京", {bei, jing}, 50, gBeijing},
    {u"你", {ni}, 100, gNi},
    {u"泥", {ni}, 300, 0},
    {u"倪", {ni}, 400, 0},
    {u"好", {hao}, 90, gHao},
    {u"你好", {ni, hao}, 60, gNihao},
    {u"华", {hua}, 160, gHua},
    {u"文", {wen}, 170, gWen},
    {u"京华", {jing, hua}, 500, gJingHua},
};

// Pair costs of the model.
inline constexpr int kWoAi = -200;         // two single characters
inline constexpr int kAiBeijing = -300;    // 爱 北京
inline constexpr int kBeiJing = 100;       // 北 京: a weak pair
inline constexpr int kBeijingHua = -100;   // 北京 华
inline constexpr int kBeiJingHua = -50;    // 北 京华
inline constexpr int kUnigramBase = 1000;  // gram g costs 1000 + 10 g

// Pattern bits of a few grams that no sentence test uses.
inline int PatternOf(int gram) {
  switch (gram) {
    case gNi:
      return 0x01;
    case gHao:
      return 0x02;
    case gNihao:
      return 0x10;
    case gWen:
      return 0x04;
    default:
      return 0;
  }
}

inline int WordIndex(const std::u16string& text) {
  for (size_t i = 0; i < kWords.size(); ++i)
    if (kWords[i].text == text) return static_cast<int>(i);
  return -1;
}

inline sysCoreTest::t_builtCore BuildLatticeCore() {
  t_sysModelPacker packer(kSyllables);
  for (int g = 1; g <= kGramCount; ++g) EXPECT_TRUE(packer.AddGram(kUnigramBase + 10 * g, 500, PatternOf(g)));
  std::vector<int> index;
  for (const t_word& w : kWords) index.push_back(packer.AddWord(w.text, w.pys, w.freq, w.gram));
  // Name records: byte 0 the part codes, then the ranks as surname or
  // two-character given name, single given, first given, second given.
  EXPECT_TRUE(packer.SetName(index[WordIndex(u"倪")], 0x02, 0x00000005));
  EXPECT_TRUE(packer.SetName(index[WordIndex(u"华")], 0x02 | 0x08, 0x00000709));
  EXPECT_TRUE(packer.SetName(index[WordIndex(u"文")], 0x08 | 0x20, 0x04000003));
  EXPECT_TRUE(packer.SetName(index[WordIndex(u"京")], 0x10, 0x00020000));
  EXPECT_TRUE(packer.AddPair(gWo, gAi, kWoAi));
  EXPECT_TRUE(packer.AddPair(gAi, gBeijing, kAiBeijing));
  EXPECT_TRUE(packer.AddPair(gBei, gJing, kBeiJing));
  EXPECT_TRUE(packer.AddPair(gBeijing, gHua, kBeijingHua));
  EXPECT_TRUE(packer.AddPair(gBei, gJingHua, kBeiJingHua));
  return sysCoreTest::BuildCore(packer, "lattice");
}

// Attaches the fixture dictionary and model to the process-wide instances
// for the life of a test.
class LatticeDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_error err;
    built = BuildLatticeCore();
    const std::u16string path = jxtest::U16(built.core);
    ASSERT_TRUE(t_sysDict::Instance().Attach(err, lock, path.c_str(), false));
    ASSERT_TRUE(t_gramInfo::Instance().Attach(err, lock, path.c_str(), false));
  }
  void TearDown() override {
    t_gramInfo::Instance().Detach();
    t_sysDict::Instance().Detach();
  }

  sysCoreTest::t_builtCore built;
  t_lockerMemSharable lock;
};

// Adds the process-wide user dictionary, empty, in the test's own folder.
class LatticeUserTest : public LatticeDictTest {
 protected:
  void SetUp() override {
    LatticeDictTest::SetUp();
    t_error err;
    ASSERT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    ASSERT_TRUE(t_versionReg::Create(err));
    std::filesystem::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/JXInput/");
    usr = t_usrDict::GetInstance(u"gedit");
    ASSERT_TRUE(usr->Create(err, lock));
    ASSERT_TRUE(usr->CheckVersion(err, false));
    ASSERT_TRUE(usr->IsValid());
    ASSERT_TRUE(lock.Lock(err));
  }
  void TearDown() override {
    lock.Unlock();
    t_usrDict::DestroyInstance();
    LatticeDictTest::TearDown();
  }
  // Learns a word and returns the user dictionary's index of its pinyin.
  int Learn(const std::vector<int16_t>& pys, const char16_t* word) {
    t_error err;
    EXPECT_TRUE(usr->Add(err, lock, PysLstr(pys).data(), word, 0));
    bool longer = false;
    return usr->MatchPrefix(lock, PysLstr(pys).data(), longer);
  }

  t_usrDict* usr = nullptr;
};

// Pools, syllable-string list and word lattice over one heap, with helpers
// that lay arcs the way the list maker would.
class t_rig {
 public:
  explicit t_rig(int keys, t_heap* heap = nullptr)
      : m_ownHeap(heap == nullptr ? std::make_unique<t_heap>(131064) : nullptr),
        m_heap(heap != nullptr ? *heap : *m_ownHeap),
        bundles(m_heap),
        pysArcs(m_heap),
        wordArcs(m_heap),
        nameArcs(m_heap),
        pysList(keys, bundles, pysArcs),
        wordList(keys, wordArcs, nameArcs) {}

  t_heap& heap() { return m_heap; }

  // A system-dictionary run from start, one end node per syllable.
  void Sys(int start, const std::vector<int16_t>& pys, const std::vector<int>& ends, float weight = 1.0f) {
    t_sysDictIterator it(t_sysDict::Instance());
    bool matched = false;
    for (int16_t id : pys) it.MatchNext(id, matched);
    ASSERT_GE(it.word(), 0);
    Add(kDictSourceSys, it.word(), start, pys, ends, weight);
  }
  void Add(e_dictSource source, int id, int start, const std::vector<int16_t>& pys, const std::vector<int>& ends,
           float weight = 1.0f) {
    pysList.addPysArc(start, ends.back(), id, Copy(PysLstr(pys)), Copy(EndsLstr(ends)), weight, source,
                      static_cast<int>(pys.size()));
  }

  // Fills the lattice node by node and runs the sentence search with it,
  // as the conversion driver does.
  template <typename Maker, typename Phrase>
  void FillAndSearch(Maker& maker, Phrase& phrase) {
    const int n = pysList.GetN();
    for (int j = 1; j <= n; ++j) {
      maker.fillWord(j, j == n);
      phrase.compute2gram(j, pysList.GetDist());
    }
  }

  unsigned char* Copy(const std::vector<unsigned char>& bytes) {
    auto* p = static_cast<unsigned char*>(m_heap.Alloc(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), p);
    return p;
  }
  static std::vector<unsigned char> EndsLstr(const std::vector<int>& ends) {
    std::vector<int16_t> v(ends.begin(), ends.end());
    return PysLstr(v);
  }

 private:
  std::unique_ptr<t_heap> m_ownHeap;
  t_heap& m_heap;

 public:
  t_pysHeap<t_pysBundle> bundles;
  t_pysHeap<t_pysArc> pysArcs;
  t_pysHeap<t_wordArc> wordArcs;
  t_pysHeap<t_nameArc> nameArcs;
  t_pysList pysList;
  t_wordList wordList;
};

}  // namespace latticeTest
