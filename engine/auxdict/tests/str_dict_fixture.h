// A string dictionary over private folders for the tests: builds system and
// user files from (text, last use, use count) rows in letter order, and
// makes a fresh dictionary object (its own storage manager) per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "auxdict/i_strDictConsts.h"
#include "auxdict/t_strDict.h"
#include "auxdict/t_strFileHeader.h"
#include "auxdict/t_strUpCaseMatcher.h"
#include "auxdict/t_urlJudgeMatcher.h"
#include "base/lstring.h"

namespace strtest {

struct Row {
  std::u16string text;
  int64_t lastUse = 0;
  int32_t useCount = 1;
};

inline std::vector<unsigned char> Lstr(const std::u16string& s) {
  std::vector<unsigned char> out(2 + 2 * s.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), s.data(), static_cast<int>(s.size()));
  return out;
}

inline std::u16string Text(const unsigned char* l) {
  return std::u16string(n_lstring::TcharAt(l, 0), static_cast<size_t>(n_lstring::GetTcharLen(l)));
}

inline bool operator==(const Row& a, const Row& b) {
  return a.text == b.text && a.lastUse == b.lastUse && a.useCount == b.useCount;
}

// The bytes of a string file with the rows put in letter order.
inline std::vector<unsigned char> FileBytes(std::vector<Row> rows, uint32_t magic = t_strFileHeader::c_magic) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return n_lstring::CompareByLetter(Lstr(a.text).data(), Lstr(b.text).data()) < 0;
  });
  std::vector<unsigned char> items;
  std::vector<unsigned char> store;
  for (const Row& r : rows) {
    t_strItem item{};
    item.strOffset = static_cast<int32_t>(store.size());
    item.lastUse = r.lastUse;
    item.useCount = r.useCount;
    const auto* p = reinterpret_cast<const unsigned char*>(&item);
    items.insert(items.end(), p, p + sizeof(item));
    const auto l = Lstr(r.text);
    store.insert(store.end(), l.begin(), l.end());
  }
  t_strFileHeader h;
  h.SetEmpty(i_strDictConsts::c_versionWord);
  h.magic = magic;
  h.itemCount = static_cast<int32_t>(rows.size());
  h.strBytes = static_cast<uint32_t>(store.size());
  h.fileSize = static_cast<uint32_t>(h.CalcSizeOfFile());
  std::vector<unsigned char> out(reinterpret_cast<unsigned char*>(&h),
                                 reinterpret_cast<unsigned char*>(&h) + sizeof(h));
  out.insert(out.end(), items.begin(), items.end());
  out.insert(out.end(), store.begin(), store.end());
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// A description over the files "test_str.bin", on the English completion's serial.
class TestConsts : public i_strDictConsts {
 public:
  TestConsts() : i_strDictConsts(c_versionWord, t_versionReg::vrEngDict) {}
  const char16_t* szProcMutexName() const override { return u"/tmp/com.zevra.inputmethod.jx/testStr.mutex.zevraime"; }
  const char16_t* szSysFilemapName() const override { return u"testSys"; }
  const char16_t* szSysFileName() const override { return u"test_str.bin"; }
  const char16_t* szUserFileName() const override { return u"test_str.bin"; }
  const char16_t* szAbbreviation() const override { return u"tst"; }
  const char16_t* szTempPath() const override { return u"tstTemp"; }
  const char16_t* szFileOnServer() const override { return u"tst.zip"; }
  t_strDict* GetDictInstance() const override { return nullptr; }
};

template <typename Matcher>
class TestDict : public t_strDict {
 public:
  explicit TestDict(i_strDictConsts& consts) : t_strDict(consts) {}
  t_strMatcher* NewMatcher(int minLength) override { return new Matcher(GetManager(), minLength); }
};

class StrDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auxtest::Folders& f = auxtest::SetUpEngine();
    sysFile = f.sys + "/test_str.bin";
    userFile = f.user + "/test_str.bin";
    std::remove(sysFile.c_str());
    std::remove(userFile.c_str());
    now = static_cast<int64_t>(std::time(nullptr));
  }

  // A fresh dictionary (new storage manager) with the English matcher, or
  // the URL matcher when url is set; every other process reloads on Notify.
  t_strDict& Open(bool url = false) {
    t_versionReg::Notify(t_versionReg::vrEngDict);
    if (url) {
      dict = std::make_unique<TestDict<t_urlJudgeMatcher>>(consts);
    } else {
      dict = std::make_unique<TestDict<t_strUpCaseMatcher>>(consts);
    }
    t_error err;
    EXPECT_TRUE(dict->GetManager().Create(err));
    dict->GetManager().CheckVersion(err, false);  // the first load, as the instances do
    return *dict;
  }

  // The candidates' texts of a query, in the order given.
  std::vector<std::u16string> Query(const std::u16string& input, bool expectData = true) {
    t_error err;
    t_heap heap(4096);
    t_strMatcher::t_strCandidate** c = nullptr;
    int count = 0, exact = 0, total = 0;
    const bool ok = dict->PrefixMatch(err, heap, input.c_str(), false, 0, c, count, exact, total, nullptr);
    if (expectData) {
      EXPECT_TRUE(ok);
    }
    std::vector<std::u16string> out;
    for (int i = 0; i < total; ++i) out.push_back(Text(c[i]->text));
    return out;
  }

  // The user item of text as (use count, last use); use count 0 when absent.
  std::pair<int, int64_t> UserItem(const std::u16string& text) {
    t_error err;
    EXPECT_TRUE(dict->GetManager().PrepareData(err, false));
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    t_strMemData* data = dict->GetManager().GetMemUserData(lock);
    std::pair<int, int64_t> out{0, 0};
    int index = 0;
    if (data != nullptr && data->FindStrPos(Lstr(text).data(), index)) {
      const t_strItem item = data->GetStrItems()[index];
      out = {item.useCount, item.lastUse};
    }
    dict->GetManager().CloseData(lock);
    return out;
  }

  TestConsts consts;
  std::unique_ptr<t_strDict> dict;
  std::string sysFile;
  std::string userFile;
  int64_t now = 0;
};

}  // namespace strtest
