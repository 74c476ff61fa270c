// The dictionaries of the conversion tests, once per test process: the
// small system dictionary of the dictionary tests attached as the process's
// system dictionary, a hanzi table of a few characters, and the process's
// user dictionary in the private user folder. Tests empty the user
// dictionary and the caches they use in SetUp. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../dict/tests/dictTestData.h"
#include "../../dict/tests/sysCoreFixture.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"

namespace convtest {

using sysCoreTest::PysLstr;
using sysCoreTest::TextLstr;
using t_bytes = std::vector<unsigned char>;
enum : int16_t { ge, guo, hao, hua, men, min, ni, qu, ren, wen, zhong };

// Characters of the hanzi table: 中 with two readings, 华 with three, 国
// with one; 歌 has none.
inline const std::vector<dicttest::t_hzRow>& HzRows() {
  static const std::vector<dicttest::t_hzRow> rows = {
      {u'中', {zhong, ren}},
      {u'华', {hua, hao, wen}},
      {u'国', {guo}},
  };
  return rows;
}

inline void SetUpDicts() {
  static const bool ready = [] {
    t_error err;
    EXPECT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    EXPECT_TRUE(t_versionReg::Create(err));
    const sysCoreTest::t_builtCore core = sysCoreTest::BuildCore(sysCoreTest::MakePacker(), "convcore");
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    EXPECT_TRUE(t_sysDict::Instance().Attach(err, lock, sysCoreTest::Wide(core.core).c_str(), false));
    static const std::string hz = dicttest::HzImage(1, HzRows());
    EXPECT_TRUE(t_sysCopusHz::Instance().AttachMemory(err, hz.data(), hz.size(), u"ruzu_hz.bin"));
    t_usrDict* dict = t_usrDict::GetInstance(u"convtest");
    EXPECT_TRUE(dict->Create(err, lock));
    lock.Unlock();
    EXPECT_TRUE(dict->CheckVersion(err, false));
    return true;
  }();
  (void)ready;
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
