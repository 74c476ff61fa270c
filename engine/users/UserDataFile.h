// An account's "user.dat": thirteen sign-in and synchronisation properties
// of the account in the encrypted envelope of UserFile (with the image
// digest, under the account's local password hash). The image is "Udat", a
// version, then the payload: version 2 (written) has a directory of
// (property index, offset) pairs before the values, so that unknown entries
// are skipped; version 1 (read only) has the values back to back. Owned by
// the user manager (one for the current account, temporary ones per
// operation); used only under its user locks.
#pragma once

#include "base/t_heap.h"
#include "users/UserFile.h"
#include "users/UserProperty.h"
#include "users/VarSimple.h"
#include "users/VarSimpleArray.h"
#include "users/VarSimpleDynArray.h"

class UserDataFile : public UserFile {
 public:
  static constexpr int c_propertyCount = 13;
  static constexpr int c_version = 2;
  static constexpr unsigned long c_heapTrunk = 0x1FFF8;

  UserDataFile();
  ~UserDataFile() override = default;

  void Property2Data() override;
  bool Data2Property() override;
  // Net password and passport cleared, save-data set; the others kept.
  void DestroyProperty() override;

  bool GetAutoLogon() const { return m_autoLogon.Get(); }
  void SetAutoLogon(bool on) { m_autoLogon.SetValue(on); }
  bool GetSaveData() const { return m_saveData.Get(); }
  void SetSaveData(bool on) { m_saveData.SetValue(on); }
  const unsigned char* GetNetPasswd() const { return m_netPasswd.GetValue(nullptr); }
  void SetNetPasswd(const unsigned char* hash) { m_netPasswd.SetValue(hash); }
  const unsigned char* GetPassport(int* length) const { return m_passport.GetValue(length); }
  void SetPassport(const unsigned char* bytes, int length) { m_passport.SetValue(bytes, length, &m_heap); }
  const unsigned char* GetUserDictMD5() const { return m_userDictMd5.GetValue(nullptr); }
  void SetUserDictMD5(const unsigned char* digest) { m_userDictMd5.SetValue(digest); }
  long GetLastSyncDictTime() const { return m_lastSyncDictTime.Get(); }
  void SetLastSyncDictTime(long t) { m_lastSyncDictTime.SetValue(static_cast<unsigned int>(t)); }
  long GetLastSyncDictEndTime() const { return m_lastSyncDictEndTime.Get(); }
  void SetLastSyncDictEndTime(long t) { m_lastSyncDictEndTime.SetValue(static_cast<unsigned int>(t)); }
  long GetLastUploadConfigTime() const { return m_lastUploadConfigTime.Get(); }
  void SetLastUploadConfigTime(long t) { m_lastUploadConfigTime.SetValue(static_cast<unsigned int>(t)); }
  int GetSyncContext() const { return m_syncContext.Get(); }
  void SetSyncContext(int v) { m_syncContext.SetValue(v); }
  long GetLogonTime() const { return m_logonTime.Get(); }
  void SetLogonTime(long t) { m_logonTime.SetValue(static_cast<unsigned int>(t)); }
  int GetLogonMode() const { return m_logonMode.Get(); }
  void SetLogonMode(int v) { m_logonMode.SetValue(v); }
  int GetExistTime() const { return m_existTime.Get(); }
  void SetExistTime(int v) { m_existTime.SetValue(v); }
  unsigned int GetSizeServerUserDict() const { return static_cast<unsigned int>(m_sizeServerUserDict.Get()); }
  void SetSizeServerUserDict(unsigned int v) { m_sizeServerUserDict.SetValue(static_cast<int>(v)); }

  // Fills the synchronisation fields of property (passport copied into
  // heap); id, names and local hash are the caller's.
  void GetUserProperty(UserProperty* property, t_heap& heap) const;

 private:
  using t_header = unsigned char[8];
  // The image of one version into a malloc'ed buffer; false without memory.
  bool Property2DataV1(const t_header& header, unsigned char*& image, int& size) const;
  bool Property2DataV2(const t_header& header, unsigned char*& image, int& size) const;
  bool Data2PropertyV1(const unsigned char* payload, unsigned long length);
  bool Data2PropertyV2(const unsigned char* payload, unsigned long length);
  int ValuesSize() const;

  VarSimple<bool, false> m_autoLogon;
  VarSimple<bool, false> m_saveData;
  VarSimpleArray<unsigned char, 16ul> m_netPasswd;
  VarSimpleDynArray<unsigned char> m_passport;
  VarSimpleArray<unsigned char, 16ul> m_userDictMd5;
  VarSimple<unsigned int, 0u> m_lastSyncDictTime;
  VarSimple<unsigned int, 0u> m_lastSyncDictEndTime;
  VarSimple<unsigned int, 0u> m_lastUploadConfigTime;
  VarSimple<int, 0> m_syncContext;
  VarSimple<unsigned int, 0u> m_logonTime;
  VarSimple<int, 0> m_logonMode;
  VarSimple<int, 0> m_existTime;
  VarSimple<int, 0> m_sizeServerUserDict;
  VarBase* m_aProperty[c_propertyCount];
  t_heap m_heap{c_heapTrunk};
};
