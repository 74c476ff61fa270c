/*
 * Fills a record's two password hashes, the local one derived from the network one and so filled
 * second, copies a record into a heap, and clears automatic logon and saving for logon mode 1.
 */
#include "users/UserProperty.h"

#include "users/UserManager.h"

void UserProperty::SetPasswd(const char16_t* password) {
  UserManager::StringToNetPasswd(password, netPasswd);
  UserManager::NetPasswdToLocal(netPasswd, localPasswd);
}

UserProperty* UserProperty::Dup(t_heap& heap) const {
  auto* copy = heap.New<UserProperty>();
  if (copy == nullptr) return nullptr;
  *copy = *this;
  copy->userName = heap.SzDup(userName);
  copy->nickName = heap.SzDup(nickName);
  // A negative passport length copies no bytes.
  copy->passport = static_cast<const unsigned char*>(
      heap.DupBin(passport, passportLength > 0 ? static_cast<unsigned long>(passportLength) : 0));
  return copy;
}

void UserProperty::CorrectLogonType() {
  if (logonMode != 1) return;
  autoLogon = false;
  noSaveData = true;
}
