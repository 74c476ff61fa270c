// The dictionaries of the conversion tests, once per test process: the
// small system dictionary of the dictionary tests attached as the process's
// system dictionary and bigram model, a hanzi table of a few characters, and the process's
// user dictionary in the private user folder. Tests empty the user
// dictionary and the caches they use in SetUp. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../dict/tests/sysCoreFixture.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_gramInfo.h"
#include "dict/t_hzBinHeader.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"

namespace convtest {

using sysCoreTest::PysLstr;
using sysCoreTest::TextLstr;
using t_bytes = std::vector<unsigned char>;
enum : int16_t { ge, guo, hao, hua, men, min, ni, qu, ren, wen, zhong };

// A hanzi table image: 中 with two readings, 华 with three, 国 with one;
// 歌 has none. Characters in code-unit order.
inline std::string HzImage() {
  const std::vector<std::pair<char16_t, std::vector<int16_t>>> rows = {
      {u'中', {zhong, ren}},
      {u'华', {hua, hao, wen}},
      {u'国', {guo}},
  };
  std::string records, readings;
  auto put = [](std::string& out, const auto& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
  };
  int32_t m = 0;
  for (const auto& [hz, ids] : rows) {
    put(records, t_hzBinRecord{hz, static_cast<uint16_t>(m), static_cast<int16_t>(ids.size())});
    for (int16_t id : ids) put(readings, id);
    m += static_cast<int32_t>(ids.size());
  }
  const auto n = static_cast<int32_t>(rows.size());
  std::string out;
  put(out, t_hzBinHeader{1, n, m, static_cast<int32_t>(t_hzBinHeader::calcLen(n, m))});
  return out + records + readings;
}

// Creates the process's user dictionary unless it is in use: a test that
// made one of its own may have destroyed it (the lattice fixture does), and
// the next instance must be created again, whatever ran before.
inline void CreateUserDict(t_lockerMemSharable& lock, const char16_t* appName) {
  t_error err;
  t_usrDict* dict = t_usrDict::GetInstance(appName);
  if (!dict->IsValid()) {
    ASSERT_TRUE(dict->Create(err, lock));
  }
}

// Other tests of the same program attach dictionaries of their own to the
// process-wide instances, so every call attaches this one again.
inline void SetUpDicts() {
  t_error err;
  static const std::string corePath = [] {
    t_error e;
    EXPECT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(e));
    EXPECT_TRUE(t_versionReg::Create(e));
    return sysCoreTest::BuildCore(sysCoreTest::MakePacker(), "convcore").core;
  }();
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  t_gramInfo::Instance().Detach();
  t_sysDict::Instance().Detach();
  ASSERT_TRUE(t_sysDict::Instance().Attach(err, lock, jxtest::U16(corePath).c_str(), false));
  ASSERT_TRUE(t_gramInfo::Instance().Attach(err, lock, jxtest::U16(corePath).c_str(), false));
  static const std::string hz = HzImage();
  ASSERT_TRUE(t_sysCopusHz::Instance().AttachMemory(err, hz.data(), hz.size(), u"ruzu_hz.bin"));
  // Other tests destroy the process's user dictionary: a new one is made.
  CreateUserDict(lock, u"convtest");
  lock.Unlock();
  ASSERT_TRUE(t_usrDict::GetInstance()->CheckVersion(err, false));
}

// Empties the process's user dictionary.
inline void ClearUserDict() {
  t_error err;
  ASSERT_TRUE(t_usrDict::GetInstance()->CleanAll(err));
  ASSERT_TRUE(t_usrDict::GetInstance()->CheckVersion(err, false));
}

inline void AddUserWord(const std::vector<int16_t>& pys, const std::u16string& word, uint16_t flags = 0) {
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  ASSERT_TRUE(t_usrDict::GetInstance()->Add(err, lock, PysLstr(pys).data(), word.c_str(), flags));
}

// Writes the learned words into the file and reloads, so that they move
// from the minor block area into the major part (positions from 0).
inline void SaveAndReloadUserDict() {
  t_error err;
  ASSERT_TRUE(t_usrDict::GetInstance()->Save(err, false));
  t_versionReg::Notify(t_versionReg::vrUserDict);
  ASSERT_TRUE(t_usrDict::GetInstance()->CheckVersion(err, false));
}

inline std::u16string Text(const unsigned char* lstr) {
  return lstr == nullptr ? std::u16string(u"<null>") : sysCoreTest::LstrText(lstr);
}

}  // namespace convtest
