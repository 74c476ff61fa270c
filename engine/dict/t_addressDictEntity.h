// The address dictionary: a user-dictionary entity over ruzu_address.bin in
// the user's folder, announced under its own serial (10). Owned by the
// facade t_usrDict; used on the engine's thread like its base.
#pragma once

#include "dict/t_usrDictEntity.h"

class t_addressDictEntity : public t_usrDictEntity {
 public:
  t_addressDictEntity(const char16_t* blockName, const char16_t* appName);

  const char16_t* GetFileNameNoExt() const override;
  t_versionReg::t_serial GetSerialForVersion() const override;
  bool GetCurrentFileName(t_error& err, const char16_t*& name, bool refresh) override;

  // The words of a position with the value 1 each; the major part's words
  // follow the minor area's only when the minor area gave one.
  int GetWord_Ex(t_lockerMemSharable& lock, int32_t pos, int32_t* ids, uint16_t* flags, int32_t* values, int max);
};
