// The key of a setting: its id and its key name. Shared by the setting
// definitions and the stored setting values. A plain value; the key does not
// own the name it points to.
#pragma once

#include <cstdint>

struct t_envEntryKey {
  std::int32_t id = 0;  // 0: the name has no definition
  char16_t const* name = nullptr;
};
