/*
 * Reattaches the view when the version register reports a new version. Under the shared-memory
 * lock it drops the old block, builds the block's name from the kept name and the version, and
 * opens it; failure leaves the view empty.
 */
#include "base/t_attacher.h"

#include "base/t_renewableMemory.h"

t_attacher::t_attacher(t_versionReg::t_serial serial, const char16_t* name)
    : t_versionReg::t_interface(serial), m_name(name) {}

t_attacher::~t_attacher() { m_block.Destroy(); }

bool t_attacher::CBUpdate(t_error& err, int32_t version, bool) {
  t_lockerMemSharable memLock(nullptr);
  if (!memLock.Lock(err)) return err << u"加内存锁失败";
  m_block.Destroy();
  char16_t name[t_renewableMemory::c_nameUnits];
  t_renewableMemory::CreateMemoryName(name, t_renewableMemory::c_nameUnits, m_name, version);
  if (m_block.OpenMem(err, memLock, name, false)) return t_error::SUCCEED();
  return err << u"没有绑定到现有的内存";
}

const unsigned char* t_attacher::GetBasePtr(t_lockerMemSharable& lock) const {
  return static_cast<const unsigned char*>(m_block.GetBasePtr(lock));
}
