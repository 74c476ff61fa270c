/*
 * Builds quick-input table files byte by byte, attaches them through t_quickInputDict, and checks
 * lookups by trigger word, by type and level, and by text. It also checks that damaged files are
 * refused. The QuickInputCand fixture goes one step further: it places candidates in a
 * t_arrayWord, lets quickInputCand insert quick-input entries as fixed-position candidates, and
 * reads back only those inserted entries. Every table comes from QuickFile, whose layout the
 * damage offsets below depend on.
 */
#include "auxdict/t_quickInputDict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "auxdict/quickInputCand.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "dict/t_candEntry.h"
#include "pinyin/t_arrayWord.h"

namespace t_quickInputDict_test {
namespace {

using auxtest::L;
using auxtest::Text;

// One table item: type, the two levels l2 and l3, the candidate position pos, the trigger words,
// and the texts.
struct Item {
  int type, l2, l3, pos;
  std::vector<std::u16string> triggers;
  std::u16string text1;  // empty: absent
  std::u16string content;
};

// Appends a 16-bit value in the byte order n_byteCoding writes.
void Put16(std::string& out, uint16_t v) {
  unsigned char bytes[2];
  n_byteCoding::Set16(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Appends a signed 32-bit value in the byte order n_byteCoding writes.
void Put32(std::string& out, int32_t v) {
  unsigned char bytes[4];
  n_byteCoding::SetS32(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The bytes of a table with the items (already in type order).
std::string QuickFile(const std::vector<Item>& items) {
  // The layout is a 28-byte header, then 8 bytes per trigger (item index, word offset), then 28
  // bytes per item (type, l2, l3, pos, text1 or -1, -1, content), then the string store.
  std::string store;
  // Stores a string as its byte length, its units and two zero bytes, and returns the string's
  // offset. For example, 对勾 takes 8 bytes. Equal strings are stored again each time.
  auto add = [&](const std::u16string& s) {
    const int32_t at = static_cast<int32_t>(store.size());
    Put16(store, static_cast<uint16_t>(2 * s.size()));
    for (char16_t u : s) Put16(store, u);
    store += std::string(2, '\0');
    return at;
  };
  std::vector<std::pair<std::u16string, int>> triggers;
  std::string data;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    for (int32_t v : {it.type, it.l2, it.l3, it.pos}) Put32(data, v);
    Put32(data, it.text1.empty() ? -1 : add(it.text1));
    Put32(data, -1);
    Put32(data, add(it.content));
    for (const std::u16string& t : it.triggers) triggers.emplace_back(t, static_cast<int>(i));
  }
  // The stable sort orders by word while keeping item order among equal words. That is why 星星
  // yields ☆, ★ and then 星期.
  std::stable_sort(triggers.begin(), triggers.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string trig;
  for (auto& [word, index] : triggers) {
    Put32(trig, index);
    Put32(trig, add(word));
  }
  const int32_t t = static_cast<int32_t>(triggers.size());
  const int32_t d = static_cast<int32_t>(items.size());
  std::string out;
  // Header: magic, 0, item count, trigger count and the three section offsets. For c_items, t = 13
  // and d = 11, so the items start at 132 and the store at 440.
  for (int32_t v : {0x01326842, 0, d, t, 28, 28 + 8 * t, 28 + 8 * t + 28 * d}) Put32(out, v);
  return out + trig + data + store;
}

// The items are sorted by type. The type-1 contents are 19 and 18 units long, on either side of
// the length at which ShowTexts shortens a content.
const std::vector<Item> c_items = {
    {0, 0, 0, 2, {u"对", u"对勾"}, u"对勾", u"√"},
    {0, 0, 0, 3, {u"错", u"乘"}, u"叉号", u"×"},
    {0, 1, 0, 2, {u"星星"}, u"空心星", u"☆"},
    {0, 1, 0, 3, {u"星星"}, u"实心星", u"★"},
    {1, 0, 0, 3, {u"微笑"}, u"微笑", u"(^_^)"},
    {1, 0, 0, 4, {u"长"}, u"", u"一二三四五六七八九十一二三四五六七八九"},
    {1, 0, 1, 5, {u"刚好"}, u"", u"一二三四五六七八九十一二三四五六七八"},
    {1, 0, 2, 5, {u"换行"}, u"", u"\n下一行"},
    {2, 0, 0, 4, {u"猫"}, u"猫", u"∧＿∧\n（･ω･）"},
    {3, 0, 0, 2, {u"今天"}, u"日期", u"#$YEAR年"},
    {3, 0, 0, 3, {u"星星"}, u"星", u"星期"},
};

// Joins the contents with single spaces; zero entries give an empty string.
std::u16string Contents(t_quickInputEntry** entries, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += (i ? u" " : u"") + Text(entries[i]->m_content);
  return out;
}

class QuickInput : public testing::Test {
 protected:
  void SetUp() override { auxtest::SetUpEngine(); }
  // Writes the bytes to the file and then attaches under a lock.
  bool Attach(const std::string& bytes) {
    auxtest::WriteBytes(file, bytes);
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && dict.Attach(err, lock, auxtest::U16(file).c_str());
  }

  std::string file = jxtest::MakeTempDir("quick") + "/ruzu_quick.bin";
  t_quickInputDict dict;
  t_heap heap{1 << 16};
};

TEST_F(QuickInput, MatchesByTriggerTypeAndText) {
  ASSERT_TRUE(Attach(QuickFile(c_items)));
  t_error err;
  t_quickInputEntry** out = nullptr;
  int n = 0;
  ASSERT_TRUE(dict.MatchByCand(err, heap, L(u"星星").data(), out, n));
  EXPECT_EQ(Contents(out, n), u"☆ ★ 星期");
  // Trigger words must match in full: 星 is only a part of 星星 and finds nothing.
  ASSERT_TRUE(dict.MatchByCand(err, heap, L(u"星").data(), out, n));
  EXPECT_EQ(n, 0);

  struct Case {
    int type, l2, l3;
    std::u16string expected;
  };
  // An l2 of -1 matches every l2 of type 0. A type that no item has, or a type of -1, matches
  // nothing.
  const Case types[] = {
      {0, 1, 0, u"☆ ★"}, {0, -1, 0, u"√ × ☆ ★"}, {1, 0, 2, u"\n下一行"}, {5, 0, 0, u""}, {-1, 0, 0, u""},
  };
  for (const Case& c : types) {
    ASSERT_TRUE(dict.MatchByType(err, heap, c.type, c.l2, c.l3, out, n));
    EXPECT_EQ(Contents(out, n), c.expected) << c.type << "," << c.l2 << "," << c.l3;
  }
  // Text search looks at the texts, then the content, and never at type 3.
  ASSERT_TRUE(dict.MatchByString(err, heap, u"星", out, n));
  EXPECT_EQ(Contents(out, n), u"☆ ★");
  // A date template is expanded when handed out.
  ASSERT_TRUE(dict.MatchByCand(err, heap, L(u"今天").data(), out, n));
  ASSERT_EQ(n, 1);
  const std::time_t now = std::time(nullptr);
  const std::u16string year = auxtest::U16(std::to_string(std::localtime(&now)->tm_year + 1900));
  EXPECT_EQ(Text(out[0]->m_content), year + u"年");

  t_quickInputEntry entry{};
  // Item 1 is ×. Its second text was stored as -1 and comes back null. An index equal to the item
  // count is refused.
  ASSERT_TRUE(dict.GetByDataIndex(err, 1, entry));
  EXPECT_EQ(Text(entry.m_content), u"×");
  EXPECT_EQ(Text(entry.m_text1), u"叉号");
  EXPECT_EQ(entry.m_text2, nullptr);
  EXPECT_FALSE(dict.GetByDataIndex(err, static_cast<int>(c_items.size()), entry));
}

TEST_F(QuickInput, DamagedFilesAreNotAttached) {
  const std::string good = QuickFile(c_items);
  // Returns the good bytes with one 4-byte field at the given offset replaced.
  auto patched = [&](size_t at, int32_t v) {
    std::string b = good;
    std::string w;
    Put32(w, v);
    b.replace(at, 4, w);
    return b;
  };
  const size_t t = 13;  // triggers of c_items
  const size_t data = 28 + 8 * t;
  // Offset 20 is the trigger table offset (29 instead of 28), 8 is the item count, and 28 and 32
  // are the first trigger's item index and word offset. data + 24 is the first item's content
  // offset, and data is the first item's type, which then exceeds the types that follow.
  const std::pair<const char*, std::string> cases[] = {
      {"magic", patched(0, 0x01326843)},
      {"relations", patched(20, 29)},
      {"data count", patched(8, 1000)},
      {"trigger to a missing item", patched(28, 11)},
      {"trigger word past the end", patched(32, 100000)},
      {"odd string offset", patched(data + 24, 1)},
      {"unsorted types", patched(data, 4)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 20)},
  };
  // A refused attach leaves no base, and a later MatchByCand fails and resets n from 7 to 0.
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(Attach(bytes)) << name;
    EXPECT_EQ(dict.GetBasePtr(), nullptr) << name;
    t_error err;
    t_quickInputEntry** out = nullptr;
    int n = 7;
    EXPECT_FALSE(dict.MatchByCand(err, heap, L(u"对").data(), out, n));
    EXPECT_EQ(n, 0);
  }
  std::mt19937 random(3);
  for (int round = 0; round < 150; ++round) {
    std::string bytes = good;
    // Damages four random bytes past the header. Rounds that still attach must answer both queries
    // without failing.
    for (int k = 0; k < 4; ++k) bytes[28 + random() % (bytes.size() - 28)] = static_cast<char>(random());
    if (!Attach(bytes)) continue;
    t_error err;
    t_quickInputEntry** out = nullptr;
    int n = 0;
    EXPECT_TRUE(dict.MatchByString(err, heap, u"一", out, n));
    EXPECT_TRUE(dict.MatchByType(err, heap, 1, -1, -1, out, n));
  }
}

class QuickInputCand : public QuickInput {
 protected:
  // Creates a candidate on the heap with a rising m_sysFreq to fix its rank. comp defaults to 2,
  // the same value passed to quickInputCand; a smaller value does not trigger.
  t_candEntry* Cand(const std::u16string& word, int comp = 2) {
    auto* e = heap.New<t_candEntry>();
    e->m_lstrCand = heap.DupStrToLstr(word.c_str(), static_cast<int>(word.size()));
    e->m_cComp = comp;
    e->m_freqType = t_candEntry::e_freqCost;
    e->m_sysFreq = static_cast<int16_t>(++m_rank);
    return e;
  }
  // The quick-input candidates inserted for the candidates, as
  // "content@position/show" in list order.
  std::vector<std::u16string> Insert(const std::vector<t_candEntry*>& cands, int pageSize = 20) {
    // Fixed-position candidates go in through AddFixPosWord and all others through AddFreqWord.
    t_candEntry* out[64] = {};
    t_arrayWord list(m_lock, out, 0, 64, 0, nullptr, heap);
    bool deleted = false;
    for (t_candEntry* c : cands) {
      if (c->m_freqType == t_candEntry::e_freqFixPos) {
        list.AddFixPosWord(c, deleted);
      } else {
        list.AddFreqWord(c, deleted);
      }
    }
    quickInputCand quick(heap, list, 2, pageSize);
    t_candEntry** fix = nullptr;
    t_candEntry** freq = nullptr;
    const int fixCount = list.CopyOutFixEntryPtrArray(heap, fix);
    const int freqCount = list.CopyOutFreqEntryPtrArray(heap, freq);
    quick.Insert(dict, fix, fixCount, freq, freqCount);
    t_candEntry** fixed = nullptr;
    const int n = list.CopyOutFixEntryPtrArray(heap, fixed);
    std::vector<std::u16string> result;
    for (int i = 0; i < n; ++i) {
      // Only entries with m_realType 13 are kept, which excludes the test's own candidates.
      if (fixed[i]->m_realType != 13) continue;
      std::u16string s = Text(fixed[i]->m_lstrCand) + u"@" + auxtest::U16(std::to_string(fixed[i]->m_fixPos));
      if (fixed[i]->m_lstrShow != nullptr) s += u"/" + Text(fixed[i]->m_lstrShow);
      result.push_back(s);
    }
    // Sorting makes the comparison independent of insertion order. For example, ★ (U+2605) sorts
    // before ☆ (U+2606).
    std::sort(result.begin(), result.end());
    return result;
  }

  t_lockerMemSharable m_lock;
  int m_rank = 0;
};

TEST_F(QuickInputCand, TheFirstTriggeringCandidateBringsItsEntries) {
  ASSERT_TRUE(Attach(QuickFile(c_items)));
  using V = std::vector<std::u16string>;
  // 星星 is the first candidate that triggers, so only its items are inserted, not those of 对. Each
  // item is placed at its own pos.
  EXPECT_EQ(Insert({Cand(u"星星"), Cand(u"对")}), (V{u"★@3", u"☆@2", u"星期@3"}));
  // Only candidates that cover the whole input trigger.
  EXPECT_EQ(Insert({Cand(u"星星", 1), Cand(u"对")}), (V{u"√@2"}));
  // A fixed candidate at position 11 or later is skipped and not counted.
  t_candEntry* late = Cand(u"错");
  late->m_freqType = t_candEntry::e_freqFixPos;
  late->m_fixPos = 11;
  std::vector<t_candEntry*> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(Cand(u"无" + auxtest::U16(std::to_string(i))));
  std::vector<t_candEntry*> cands = ten;
  cands.push_back(late);
  cands.push_back(Cand(u"微笑"));
  EXPECT_EQ(Insert(cands), V{});  // the eleventh examined ends the search
  // With nine plain candidates, the skipped fixed one is not counted, so 微笑 is the tenth examined
  // and triggers.
  cands = ten;
  cands.pop_back();
  cands.push_back(late);
  cands.push_back(Cand(u"微笑"));
  EXPECT_EQ(Insert(cands), V{u"(^_^)@3"});
  // Only the first page's candidates are looked at.
  EXPECT_EQ(Insert({Cand(u"无"), Cand(u"对")}, 1), V{});
}

TEST_F(QuickInputCand, ShowTexts) {
  ASSERT_TRUE(Attach(QuickFile(c_items)));
  using V = std::vector<std::u16string>;
  const std::u16string eighteen = u"一二三四五六七八九十一二三四五六七八";
  // An 18-unit content is shown whole, so it gets no show text.
  EXPECT_EQ(Insert({Cand(u"刚好")}), V{eighteen + u"@5"});
  // The 19-unit content is shown as its first 18 units followed by ⋯.
  EXPECT_EQ(Insert({Cand(u"长")}), V{eighteen + u"九@4/" + eighteen + u"⋯"});
  // A content with a line break is shown as ⋯ alone.
  EXPECT_EQ(Insert({Cand(u"换行")}), V{u"\n下一行@5/⋯"});
  // The type-2 art item is shown as 字符画： followed by its first text.
  EXPECT_EQ(Insert({Cand(u"猫")}), V{u"∧＿∧\n（･ω･）@4/字符画：猫"});
}

}  // namespace

}  // namespace t_quickInputDict_test
