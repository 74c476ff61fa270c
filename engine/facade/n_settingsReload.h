// Reloading env.ini into the process's settings set g_env without reading
// the file under the engine lock: a key typed meanwhile waits on that lock.
// The file is found under the lock, read with it released, and loaded under
// it again from the bytes read.
//
// Reads are numbered in the order their file was found. g_env loads a read
// only when it is the current engine user's file and no later read of that
// file has been loaded: a read numbered later began later and saw the file
// at least as new, and every change saves env.ini before it numbers the read
// that follows, so reloads that overtake each other still end with the
// file's last state.
#pragma once

#include <cstdint>
#include <optional>

#include "base/ZVRegularFile.h"
#include "base/t_path.h"
#include "users/t_env.h"

namespace n_settingsReload {

struct t_read {
  t_path path;       // empty when nothing was read
  ZVFileBytes file;  // what the read gave
  std::uint64_t serial = 0;
};

// Finds env.ini of user uid (of the current engine user without one) and
// numbers the read under the engine lock, then reads the file with the lock
// released. A caller that holds the lock already reads under it. For a user
// id before the user manager has started, nothing is read.
t_read Read(std::optional<std::uint32_t> uid = std::nullopt);

// Under the engine lock: loads the read into g_env in mode when it is still
// the one to load (a failed read as an unreadable file: mode 0 keeps the
// values, mode 1 leaves the defaults; either prints the failure), then
// merges g_env into the shared settings, announcing each changed setting,
// and bumps the serials of custom phrases, key map, users file and
// punctuation.
void Apply(const t_read& read, t_env::e_modeLoad mode);

}  // namespace n_settingsReload
