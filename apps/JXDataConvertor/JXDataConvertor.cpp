#include "JXDataConvertor.h"

#include <exception>

#include "AppConfig.h"
#include "DictImport.h"
#include "Phrases.h"
#include "UserSettings.h"

namespace {

// One step; a failure inside it (memory running out included) ends only
// that step.
template <typename Step>
void Run(const char* name, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    qWarning("%s import stopped: %s", name, e.what());
  } catch (...) {
    qWarning("%s import stopped", name);
  }
}

}  // namespace

int JXDataConvertorRun(const AppConfig& config) {
  Run("settings", [&] { UserSettings::convert(config); });
  Run("phrase", [&] { Phrases::convert(config); });
  Run("user dictionary", [&] { UserDicts::convert(config); });
  Run("cell dictionary", [&] { CellDicts::convert(config); });
  return 0;
}
