// t_pyTipRenewer: loads "ruzu_pytip.bin" from the system data folder into the
// tip block, checking the header, the size and every item against the real
// file before handing the bytes over. A process-wide object owned by
// t_pyTip; used on the conversion thread under its own process mutex.
#pragma once

#include "base/t_dictProcMutex.h"
#include "base/t_renewerStaticMemAdp.h"

class t_pyTipRenewer : public t_renewerStaticMemAdp {
 public:
  static constexpr const char16_t* c_fileName = u"ruzu_pytip.bin";

  explicit t_pyTipRenewer(const char16_t* mutexName);
  ~t_pyTipRenewer() override = default;

  using t_renewerStaticMemAdp::Load;
  bool Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) override;
  t_mutex* GetProcMutex() override { return m_mutex.GetProcMutex(); }

  // Whether size bytes at data form a complete, consistent tip file.
  static bool Verify(t_error& err, const unsigned char* data, unsigned long size);

 private:
  t_dictProcMutex m_mutex;
};
