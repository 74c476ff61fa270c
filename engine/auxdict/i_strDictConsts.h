// What tells the string dictionaries apart: the version word of their files,
// their change serial and the names of their mutex, files and user block.
// One static instance per dictionary, never changed; any thread.
#pragma once

#include <cstdint>

#include "base/t_versionReg.h"

class t_strDict;

class i_strDictConsts {
 public:
  static constexpr uint32_t c_versionWord = 0x00012345;

  i_strDictConsts(uint32_t versionWord, t_versionReg::t_serial serial) : m_versionWord(versionWord), m_serial(serial) {}
  virtual ~i_strDictConsts() = default;
  i_strDictConsts(const i_strDictConsts&) = delete;
  i_strDictConsts& operator=(const i_strDictConsts&) = delete;

  virtual const char16_t* szProcMutexName() const = 0;
  virtual const char16_t* szSysFilemapName() const = 0;
  virtual const char16_t* szSysFileName() const = 0;
  virtual const char16_t* szUserFileName() const = 0;
  // Short name; part of the user block's name.
  virtual const char16_t* szAbbreviation() const = 0;
  virtual const char16_t* szTempPath() const = 0;
  virtual const char16_t* szFileOnServer() const = 0;
  virtual t_strDict* GetDictInstance() const = 0;

  uint32_t GetVersionWord() const { return m_versionWord; }
  t_versionReg::t_serial GetSerial() const { return m_serial; }

 private:
  uint32_t m_versionWord;
  t_versionReg::t_serial m_serial;
};
