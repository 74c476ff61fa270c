// The usage-event record area with its dump: every stored record becomes one
// enciphered line (time, event text and module name in GBK) appended to the
// log file, and the area is emptied. The file is made with mode 0600, since
// its lines can hold what the user typed. Under the logger's ownership; the
// dump takes the global shared-memory lock itself.
#pragma once

#include <cstdint>
#include <vector>

#include "facade/t_UXmemData.h"

class t_UXmemData_PackedSave : public t_UXmemData {
 public:
  bool DumpAndClear(t_error& err, const char16_t* path) override;

  // The dump record of one stored record (before enciphering); empty when
  // its texts do not convert to GBK.
  std::vector<unsigned char> PackRecord(const t_record& record) const;
};
