// The accounts file "acc.dat": the engine's accounts (id, user name, nick
// name, local password hash), the highest id handed out and the current
// account, in the encrypted envelope of UserFile with the image digest. A
// save announces itself through the version register (accounts serial), and
// another process's save makes the next locked operation reload the file.
// Owned by the user manager; used only under its user locks.
#pragma once

#include "base/t_heap.h"
#include "base/t_versionReg.h"
#include "users/UsageStatisticsImplBase.h"
#include "users/UserFile.h"
#include "users/VarComplexDynArray.h"
#include "users/VarUserAcc.h"

class UserAccFile : public UserFile, public t_versionReg::t_interface {
 public:
  static constexpr unsigned long c_heapTrunk = 0x1FFF8;
  static constexpr int c_fileVersion = 1;
  // Ids at and above this are never handed out.
  static constexpr unsigned int c_idLimit = 0xFFFFFFFEu;

  UserAccFile();
  ~UserAccFile() override = default;

  bool Save(t_error& err, t_mutex::t_locker& locker) override;
  void Property2Data() override;
  bool Data2Property() override;
  void DestroyProperty() override;
  // Another process saved the file: reload it (when bound and loaded).
  bool CBUpdate(t_error& err, int32_t newVersion, bool flag) override;

  int GetMaxId() const { return m_maxId.Get(); }
  void SetMaxId(unsigned int id) { m_maxId.SetValue(static_cast<int>(id)); }
  int GetCurrentUser(t_mutex::t_locker&) const { return m_currentUser.Get(); }
  void SetCurrentUser(const unsigned int& id) { m_currentUser.SetValue(static_cast<int>(id)); }

  // Adds a copy of the record under the next id and returns that id; -1 when
  // the user name is taken, -2 when the ids are used up.
  int AddAcc(const VarUserAcc& record);
  // The index of the first record with exactly this user name (or id); -1.
  int FindIdx(const char16_t* name) const;
  int FindIdx(unsigned int id) const;
  // With a heap, out is a copy in it; without, the stored record.
  bool FindAcc(VarUserAcc*& out, const unsigned int& id, t_heap* heap) const;
  bool FindAcc(VarUserAcc*& out, const char16_t* name, t_heap* heap) const;
  // Replaces the record of the same id by a copy; its index, or -1. (By id,
  // so that a renamed account replaces itself and never another account.)
  int SetAcc(const VarUserAcc& record);
  bool DelAcc(const unsigned int& id);
  bool DelIdx(int index);
  int GetCount() const;
  VarUserAcc* GetAt(int index) const;

  void SetUsageImpl(UsageStatisticsImplBase* usage) { m_usage = usage; }
  void CheckSaveStatistics(unsigned int id);
  static int GetFileVersion() { return c_fileVersion; }

 private:
  bool FindAt(int index, VarUserAcc*& out, t_heap* heap) const;
  // Replaces the pointer array by count records: those of the old array
  // except skip (-1: none), then extra when given.
  bool Rebuild(int skip, VarUserAcc* extra);

  VarSimple<int, 0> m_maxId;
  VarSimple<int, 0> m_currentUser;
  VarComplexDynArray<VarUserAcc, 1> m_accounts;
  t_heap m_heap{c_heapTrunk};
  UsageStatisticsImplBase* m_usage = nullptr;
  bool m_statisticsPending = false;
};
