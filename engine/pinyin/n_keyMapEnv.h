// n_keyMapEnv: where a rebuild of the process's key map reads its settings:
// the eight pinyin switches and the scheme name from the process's settings
// store, the folders from the user manager. Called on the engine's thread at
// each rebuild.
#pragma once

#include "t_keyMapSettings.h"

namespace n_keyMapEnv {

// Fills the settings; false when the user manager is not set up, so that no
// user folder can be determined.
bool ReadSettings(t_keyMapSettings& settings);

}  // namespace n_keyMapEnv
