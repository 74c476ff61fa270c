// The properties of one account as the user manager hands them to its
// callers: names, password hashes and the synchronisation values of the
// account's user.dat. A plain record; one handed out by the user manager,
// and all it points to, lives in the caller's heap.
#pragma once

#include <cstdint>

#include "base/t_heap.h"

struct UserProperty {
  // Mask bits selecting fields in UserManager::SetUserProperty.
  enum : std::uint32_t {
    c_maskUserName = 0x2,
    c_maskNickName = 0x4,
    c_maskPasswd = 0x8,
    c_maskUserDictMd5 = 0x10,
    c_maskLastSyncDictTime = 0x20,
    c_maskLastSyncDictEndTime = 0x40,
    c_maskLastUploadConfigTime = 0x80,
    c_maskSyncContext = 0x100,
    c_maskLogonTime = 0x200,
    c_maskLogonMode = 0x400,
    c_maskExistTime = 0x800,
    c_maskPassport = 0x1000,
    c_maskAutoLogon = 0x2000,
    c_maskNoSaveData = 0x4000,
    c_maskSizeServerUserDict = 0x8000,
    c_maskDataFile = 0xFFF0,
  };

  std::uint32_t userId = 0;
  const char16_t* userName = nullptr;
  const char16_t* nickName = nullptr;
  unsigned char localPasswd[16] = {};
  unsigned char netPasswd[16] = {};
  unsigned char userDictMd5[16] = {};
  std::int32_t lastSyncDictTime = 0;
  std::int32_t lastSyncDictEndTime = 0;
  std::int32_t lastUploadConfigTime = 0;
  std::int32_t syncContext = 0;
  std::int32_t logonTime = 0;
  std::int32_t logonMode = 0;
  std::int32_t existTime = 0;
  const unsigned char* passport = nullptr;
  std::int32_t passportLength = 0;
  bool autoLogon = false;
  bool noSaveData = false;
  std::uint32_t sizeServerUserDict = 0;

  // Fills both password hashes from the password text.
  void SetPasswd(const char16_t* password);
  // A copy in heap, texts and passport bytes included; null without memory.
  UserProperty* Dup(t_heap& heap) const;
  // Logon mode 1 neither logs on by itself nor keeps data.
  void CorrectLogonType();
};
