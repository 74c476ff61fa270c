#include "base/n_crossProcessNames.h"
// Names of the usage-event log: the base name of its record block and the
// files in the engine user's folder. Constant data; any thread.
#pragma once

struct UX_names {
  static constexpr const char16_t* c_memName = n_crossProcessNames::c_uxLogMap;
  static constexpr const char16_t* c_fileName = u"userexC.log";
  // Written by the upload side, never by the engine.
  static constexpr const char16_t* c_fileUpload = u"userexC_u.log";
};
