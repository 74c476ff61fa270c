// A view of a named block that another party built, attached again whenever
// the version register's counter of its kind moves. Blocks are never shared
// for attaching here, so an attach fails and the view stays empty; owners
// treat that as "nothing there". Owned by one dictionary; used on its thread.
#pragma once

#include <cstdint>

#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

class t_attacher : public t_versionReg::t_interface {
 public:
  // name is kept, not copied.
  t_attacher(t_versionReg::t_serial serial, const char16_t* name);
  virtual ~t_attacher();
  t_attacher(const t_attacher&) = delete;
  t_attacher& operator=(const t_attacher&) = delete;

  bool CBUpdate(t_error& err, int32_t version, bool flag) override;
  // The attached block's payload (null when none) and its size.
  const unsigned char* GetBasePtr(t_lockerMemSharable& lock) const;
  uint32_t GetSize() const { return m_block.IsValid() ? m_block.GetSize() : 0; }

 private:
  t_shareMem_t<t_lockerMemSharable> m_block;
  const char16_t* m_name;
};
