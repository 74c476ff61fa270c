/*
 * Exercises the extension dictionary end to end. Each test saves zcel dictionaries in a temporary
 * folder, builds them with AddSCD and Build into the user's ruzu_ext.bin, and loads the image with
 * CheckVersion. It then queries the image while holding the shared-memory lock. The fixture
 * installs the builder and starts the process-wide engine before clearing the cell folders, so
 * every test begins without an extension file. The tests cover prefix and long-pinyin lookups,
 * merged candidates with their labels, deleted and attached words, refusal of damaged files,
 * bounded reads on randomly damaged images, and reload after a build in a child process.
 */
#include "dict/t_extDict_ng.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "cell/n_scdUpdate.h"
#include "dict/t_candEntry.h"
#include "scdFolderFixture.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"
#include "users/UserManager.h"

namespace t_extDict_ng_test {
namespace {

using zceltest::Lstr;
using zceltest::Pys;
using zceltest::t_bytes;
using zceltest::t_zcel;
using zceltest::Text;

class ExtDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zceltest::AttachPinyinTable();
    // The engine's start gives the extension dictionary its builder.
    n_scd::InstallExtDictBuilder();
    // The engine of every cell test (its user manager keeps the folders of
    // the first start in the process).
    zceltest::StartEngineOnce();
    // Removes any ruzu_ext.bin and cell lists that an earlier test in the process left, so a test
    // sees only what it builds itself.
    zceltest::ClearCellFolders();
    m_dir = jxtest::MakeTempDir("zcel");
    const std::u16string folder = t_userHooks::GetUserFolder();
    // No separator is inserted, so the file lands inside the user folder only when GetUserFolder
    // ends with one.
    m_ext = std::string(folder.begin(), folder.end()) + "ruzu_ext.bin";
  }

  std::string Save(const t_zcel& z, const std::string& name) {
    const std::string path = m_dir + "/" + name;
    zceltest::WriteFile(path, z.Bytes());
    return path;
  }

  // Builds the dictionaries (added in this order) into the user's
  // ruzu_ext.bin and loads it.
  void BuildAndLoad(const std::vector<std::string>& paths) {
    t_extDict_ng* dict = t_extDict_ng::GetInstance();
    t_error err;
    t_heap heap(131064);
    // The order of paths matters: the candidate test relies on it to predict label order. ASSERT
    // inside this void helper returns only from the helper, so after a failed build the calling
    // test goes on and fails on its own checks.
    for (const std::string& p : paths) ASSERT_TRUE(dict->AddSCD(err, heap, jxtest::U16(p).c_str(), 0));
    ASSERT_TRUE(dict->Build(err, heap, jxtest::U16(m_ext).c_str(), nullptr));
    // Loads the freshly written image into this process.
    ASSERT_TRUE(dict->CheckVersion(err, false));
  }

  // The words of the entry of a pinyin, in candidate order.
  std::vector<std::u16string> WordsOf(const std::string& pys) {
    t_extDict_ng* dict = t_extDict_ng::GetInstance();
    t_error err;
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    unsigned short more = 0;
    int pos = 0;
    // The entry is -1 when the pinyin has no entry; GetWord then returns 0, so the result is
    // empty.
    const int entry = dict->MatchPrefix(lock, Lstr(Pys(pys)).data(), more, pos);
    const ExtDictFile_CandIndex_ng* first = nullptr;
    const int n = dict->GetWord(lock, entry, first);
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i) {
      // Candidate records sit 22 bytes apart and are read through Load rather than cast, the same
      // way the builder test's view reads them.
      const auto* record = reinterpret_cast<const unsigned char*>(first) + 22 * i;
      const auto cand = n_extDictFile::Load<ExtDictFile_CandIndex_ng>(record);
      const unsigned char* word = dict->GetWordData(lock, cand.wordOffset);
      // A word offset outside the word data yields null; '?' keeps such a candidate visible in the
      // comparison instead of dereferencing it.
      out.push_back(word != nullptr ? Text(word) : u"?");
    }
    return out;
  }

  std::string m_dir;
  std::string m_ext;
};

TEST_F(ExtDictTest, PrefixMatchesWalkLongerPinyin) {
  t_zcel z;
  z.groups = {{Pys("xi an"), {{u"西安"}}},
              {Pys("zhong"), {{u"中"}}},
              {Pys("zhong guo"), {{u"中国"}}},
              {Pys("zhong guo ren"), {{u"中国人"}}}};
  BuildAndLoad({Save(z, "a.zcel")});
  t_extDict_ng* dict = t_extDict_ng::GetInstance();
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  const int zhong = 1;  // entries: (xi an), (zhong), (zhong guo), (zhong guo ren)

  unsigned short more = 0;
  int pos = 0;
  EXPECT_EQ(dict->MatchPrefix(lock, Lstr(Pys("zhong")).data(), more, pos), zhong);
  // 0xFFFF follows a hit that longer entries extend; pos then names the next entry, here 2 for
  // (zhong guo).
  EXPECT_EQ(more, 0xFFFF);
  EXPECT_EQ(pos, zhong + 1);
  // pos is carried over from the previous hit rather than reset.
  EXPECT_EQ(dict->MatchPrefix(lock, Lstr(Pys("zhong guo")).data(), more, pos), zhong + 1);
  EXPECT_EQ(more, 0xFFFF);
  EXPECT_EQ(pos, zhong + 2);
  EXPECT_EQ(dict->MatchPrefix(lock, Lstr(Pys("zhong guo ren")).data(), more, pos), zhong + 2);
  // (zhong guo ren) is the longest entry, so nothing extends it and more is 0.
  EXPECT_EQ(more, 0);

  struct t_miss {
    const char* pys;
    unsigned short more;
  };
  // A miss still reports whether longer entries begin with the pinyin. (xi an) extends xi, giving
  // 0xFFFF, while zhong wen and a have no such entries.
  for (const t_miss& m : {t_miss{"zhong wen", 0}, t_miss{"xi", 0xFFFF}, t_miss{"a", 0}}) {
    SCOPED_TRACE(m.pys);
    pos = 0;
    EXPECT_EQ(dict->MatchPrefix(lock, Lstr(Pys(m.pys)).data(), more, pos), -1);
    EXPECT_EQ(more, m.more);
  }
  // Ids outside the table and empty pinyin find nothing.
  pos = 0;
  EXPECT_EQ(dict->MatchPrefix(lock, Lstr(std::vector<int16_t>{-1}).data(), more, pos), -1);
  EXPECT_EQ(dict->MatchPrefix(lock, Lstr(std::vector<int16_t>{}).data(), more, pos), -1);

  int entries[17];
  const unsigned char* pinyins[17];
  // Counts the entries that extend zhong: (zhong guo) and (zhong guo ren). The last argument caps
  // the count, so a capacity of 1 returns 1.
  ASSERT_EQ(dict->GetLongPys(lock, Lstr(Pys("zhong")).data(), entries, pinyins, 17), 2);
  EXPECT_EQ(entries[0], zhong + 1);
  EXPECT_EQ(entries[1], zhong + 2);
  EXPECT_EQ(zceltest::Ids(pinyins[1]), Pys("zhong guo ren"));
  EXPECT_EQ(dict->GetLongPys(lock, Lstr(Pys("zhong")).data(), entries, pinyins, 1), 1);
}

TEST_F(ExtDictTest, CandidatesWordsAndLookups) {
  t_zcel a;
  a.id = u"L1";
  // A gives the shared word its frequency 10, fixed position 2 and score adjustment -0.5, which
  // the checks below find on the merged candidate.
  a.groups = {{Pys("zhong guo"), {{u"中国", 10, 2, -0.5f}}}};
  a.delWords = {u"的"};
  a.attached = {{u"中国", {{u"x", u"1"}}, {}}};
  t_zcel b;
  b.id = u"L2";
  b.groups = {{Pys("zhong guo"), {{u"中国"}, {u"种果"}}}};
  t_zcel c;
  c.id = u"L3";
  c.groups = {{Pys("zhong guo"), {{u"中国"}}}};
  BuildAndLoad({Save(a, "a.zcel"), Save(b, "b.zcel"), Save(c, "c.zcel")});
  // The three dictionaries' 中国 become one candidate; B adds 种果 as the second.
  EXPECT_EQ(WordsOf("zhong guo"), (std::vector<std::u16string>{u"中国", u"种果"}));

  t_extDict_ng* dict = t_extDict_ng::GetInstance();
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  unsigned short more = 0;
  int pos = 0;
  const int entry = dict->MatchPrefix(lock, Lstr(Pys("zhong guo")).data(), more, pos);
  const ExtDictFile_CandIndex_ng* first = nullptr;
  ASSERT_EQ(dict->GetWord(lock, entry, first), 2);
  const auto cand = n_extDictFile::Load<ExtDictFile_CandIndex_ng>(reinterpret_cast<const unsigned char*>(first));
  EXPECT_EQ(+cand.ext.freq, 10);
  EXPECT_EQ(+cand.ext.fixedPos, 2);
  EXPECT_EQ(+cand.ext.scoreAdjust, -0.5f);
  // Added A, B, C: the builder reads C first, so C's label leads.
  const unsigned char* labels = dict->GetLabelData(lock, cand.labelOffset);
  ASSERT_NE(labels, nullptr);
  // After the 2-byte length, 12 bytes hold three 4-byte labels at offsets 2, 6 and 10; the first
  // is C's and the last is A's.
  ASSERT_EQ(n_lstring::GetLen(labels), 12);
  EXPECT_EQ(n_extDictFile::Load<int32_t>(labels + 2), ('L' << 24) | 3);
  EXPECT_EQ(n_extDictFile::Load<int32_t>(labels + 10), ('L' << 24) | 1);
  // Entry 5 lies past the single entry and -1 names none, so both give zero candidates. Word
  // offsets before or past the word data give null.
  EXPECT_EQ(dict->GetWord(lock, -1, first), 0);
  EXPECT_EQ(dict->GetWord(lock, 5, first), 0);
  EXPECT_EQ(dict->GetWordData(lock, -2), nullptr);
  EXPECT_EQ(dict->GetWordData(lock, 1 << 20), nullptr);

  bool exists = false;
  EXPECT_TRUE(dict->WordExists(err, lock, Lstr(Pys("zhong guo")).data(), Lstr(u"种果").data(), exists));
  EXPECT_TRUE(exists);
  EXPECT_TRUE(dict->WordExists(err, lock, Lstr(Pys("zhong guo")).data(), Lstr(u"中过").data(), exists));
  EXPECT_FALSE(exists);

  struct t_del {
    const char16_t* word;
    bool deleted;
  };
  for (const t_del& d : {t_del{u"的", true}, t_del{u"皇", false}, t_del{u"地", false}, t_del{u"的的", false}}) {
    // Starting from the opposite of the expected answer shows that the call really writes the
    // flag.
    bool deleted = !d.deleted;
    dict->QueryDelWordTbl(lock, Lstr(std::u16string(d.word)).data(), deleted);
    EXPECT_EQ(deleted, d.deleted);
  }
  EXPECT_TRUE(dict->ExistDelWordTable());

  const t_bytes zhongguo = Lstr(u"中国");
  const t_bytes other = Lstr(u"种果");
  t_candEntry e1, e2;
  e1.m_lstrCand = zhongguo.data();
  e2.m_lstrCand = other.data();
  t_candEntry* cands[] = {&e1, &e2};
  // Only words with an attached record get m_lstrExtInfo: 中国 has one, 种果 has none.
  dict->InjectAttachedInfo(lock, cands, 2);
  ASSERT_NE(e1.m_lstrExtInfo, nullptr);
  // The record starts with a 2-byte length and the two list counts, so its key begins 4 bytes in.
  EXPECT_EQ(Text(e1.m_lstrExtInfo + 4), u"中国");
  EXPECT_EQ(e2.m_lstrExtInfo, nullptr);
}

// Damaged files are deleted; the image already loaded stays in use.
TEST_F(ExtDictTest, InvalidFileIsDeletedAndImageKept) {
  t_zcel z;
  z.groups = {{Pys("ni hao"), {{u"你好"}}}};
  BuildAndLoad({Save(z, "a.zcel")});
  std::ifstream in(m_ext, std::ios::binary);
  const t_bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The image is larger than the 64-byte header, so every field rewritten below lies inside the
  // file.
  ASSERT_GT(good.size(), 64u);

  // Field n occupies bytes 4 * n to 4 * n + 3; for example, field 11 starts at byte 44.
  auto withField = [&good](int field, int32_t v) {
    t_bytes b = good;
    std::memcpy(b.data() + 4 * field, &v, 4);
    return b;
  };
  struct t_case {
    const char* what;
    t_bytes bytes;
  };
  const t_case cases[] = {
      {"63 bytes", t_bytes(good.begin(), good.begin() + 63)},
      {"other magic", withField(0, 20111112)},
      {"entry count past the index", withField(2, 1000)},
      {"word data past the end", withField(11, static_cast<int32_t>(good.size()) + 10)},
      {"negative attached offset", withField(13, -8)},
      {"deleted words without a table", withField(5, 3)},
      {"slot count beyond the file", withField(1, 0x7FFF)},
      {"cut in the word data", t_bytes(good.begin(), good.end() - 3)},
  };
  t_extDict_ng* dict = t_extDict_ng::GetInstance();
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(n_extDictFile::Validate(c.bytes.data(), c.bytes.size()));
    zceltest::WriteFile(m_ext, c.bytes);
    // Moving the serial makes CheckVersion read the damaged file rather than keep the current
    // image.
    t_versionReg::Notify(t_versionReg::vrExtDict);
    t_error err;
    // The load fails and the file is removed, yet the next check finds queries still answered from
    // the image loaded before.
    EXPECT_FALSE(dict->CheckVersion(err, false));
    EXPECT_FALSE(t_path(jxtest::U16(m_ext).c_str()).FileExists());
    EXPECT_EQ(WordsOf("ni hao"), (std::vector<std::u16string>{u"你好"}));
  }
}

// An attached record's lists must end within the record: its counts of A
// and B pairs, or a string's length, may not reach into the next record.
TEST_F(ExtDictTest, AttachedListsBeyondTheirRecordAreRefused) {
  t_zcel z;
  z.groups = {{Pys("zhong guo"), {{u"中国"}}}};
  z.attached = {{u"中国", {{u"a", u"b"}}, {{u"c", u"d"}}}, {u"国", {{u"e", u"f"}}, {}}};
  const t_bytes good = zceltest::BuildImage(m_dir, {z.Bytes()});
  ASSERT_TRUE(n_extDictFile::Validate(good.data(), good.size()));
  const auto h = n_extDictFile::Load<ExtDictFile_Header_ng>(good.data());
  // The first record in key order: uint16 length, nA, nB, key "中国", then
  // the strings a, b, c, d.
  const size_t rec = static_cast<size_t>(h.attachedDataOffset) +
                     static_cast<size_t>(n_extDictFile::Load<int32_t>(good.data() + h.attachedIndexOffset));
  ASSERT_EQ(Text(good.data() + rec + 4), u"中国");
  auto with = [&good](size_t at, unsigned char v) {
    t_bytes b = good;
    b[at] = v;
    return b;
  };
  struct t_case {
    const char* what;
    t_bytes bytes;
  };
  // The record holds one A pair and no B pair. Byte rec + 10 is the length of string a: it follows
  // the 2-byte length, the two counts and the 6-byte key (a 2-byte length plus 中国).
  const t_case cases[] = {
      {"more A pairs than the record holds", with(rec + 2, 2)},
      {"more B pairs than the record holds", with(rec + 3, 9)},
      {"a string running past the record", with(rec + 4 + 6, 40)},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(n_extDictFile::Validate(c.bytes.data(), c.bytes.size()));
  }
}

// Random damage to a valid image either fails validation or leaves an image
// that every query reads within bounds (checked by the sanitizer build).
TEST_F(ExtDictTest, QueriesStayInBoundsOnDamagedImages) {
  t_zcel z;
  z.groups = {{Pys("zhong"), {{u"中"}, {u"钟"}}}, {Pys("zhong guo"), {{u"中国"}}}, {Pys("ni hao"), {{u"你好"}}}};
  z.delWords = {u"的", u"地"};
  z.attached = {{u"中国", {{u"a", u"b"}}, {}}};
  BuildAndLoad({Save(z, "a.zcel")});
  std::ifstream in(m_ext, std::ios::binary);
  const t_bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A fixed seed repeats the same 300 damaged images on every run.
  std::mt19937 rng(7);
  int accepted = 0;
  t_extDict_ng* dict = t_extDict_ng::GetInstance();
  for (int round = 0; round < 300; ++round) {
    t_bytes bad = good;
    bad[rng() % bad.size()] = static_cast<unsigned char>(rng());
    // Only images that pass validation are loaded and queried. Their results are ignored, because
    // the test checks only that no query reads outside the image.
    if (!n_extDictFile::Validate(bad.data(), bad.size())) continue;
    ++accepted;
    zceltest::WriteFile(m_ext, bad);
    t_versionReg::Notify(t_versionReg::vrExtDict);
    t_error err;
    // An image that passed Validate must also load.
    ASSERT_TRUE(dict->CheckVersion(err, false));
    for (const char* pys : {"zhong", "zhong guo", "ni hao", "a"}) WordsOf(pys);
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err));
    bool deleted = false;
    for (const char16_t* w : {u"的", u"地", u"中国"}) {
      dict->QueryDelWordTbl(lock, Lstr(std::u16string(w)).data(), deleted);
      dict->GetAttachedInfo(lock, Lstr(std::u16string(w)).data());
    }
    int entries[17];
    const unsigned char* pinyins[17];
    dict->GetLongPys(lock, Lstr(Pys("zhong")).data(), entries, pinyins, 17);
  }
  // Ensures at least one damaged image reached the queries; otherwise the loop checks nothing.
  EXPECT_GT(accepted, 0);
}

// A build in another process moves the serial; this process reloads.
TEST_F(ExtDictTest, RebuildInAnotherProcessIsPickedUp) {
  t_zcel first;
  first.groups = {{Pys("ni hao"), {{u"你好"}}}};
  BuildAndLoad({Save(first, "a.zcel")});
  t_zcel second;
  second.groups = {{Pys("ni hao"), {{u"拟好"}}}};
  const std::string path = Save(second, "b.zcel");
  const std::string ext = m_ext;
  // The child builds into the same file with its own heap; exit codes 1 and 2 tell a failed AddSCD
  // from a failed Build.
  const int status = jxtest::RunInChild([&path, &ext] {
    t_error err;
    t_heap heap(131064);
    t_extDict_ng* dict = t_extDict_ng::GetInstance();
    if (!dict->AddSCD(err, heap, jxtest::U16(path).c_str(), 0)) return 1;
    return dict->Build(err, heap, jxtest::U16(ext).c_str(), nullptr) ? 0 : 2;
  });
  ASSERT_EQ(status, 0);
  t_error err;
  // The child's build moved the serial, so this CheckVersion reloads and 拟好 replaces 你好.
  ASSERT_TRUE(t_extDict_ng::GetInstance()->CheckVersion(err, false));
  EXPECT_EQ(WordsOf("ni hao"), (std::vector<std::u16string>{u"拟好"}));
}

}  // namespace

}  // namespace t_extDict_ng_test
