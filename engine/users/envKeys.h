// The engine's settings: one constant definition per setting (g_BOOL_QuanPin
// ...) and beside it the handle through which code names the setting
// (BOOL_QuanPin, INT_CodePage, DWORD_GapLevel, STR_FontCh). The rows are in
// envKeys.inc. All constant data, fixed before the program runs; any thread.
#pragma once

#include <span>

#include "users/t_envEntry.h"

#define JX_ENV_DECLARE(prefix, value, handle)           \
  extern t_envEntry<value> const g_##prefix##_##handle; \
  inline constexpr t_envEntry<value> const* prefix##_##handle = &g_##prefix##_##handle;
#define JX_ENV_BOOL(handle, ...) JX_ENV_DECLARE(BOOL, bool, handle)
#define JX_ENV_INT(handle, ...) JX_ENV_DECLARE(INT, int, handle)
#define JX_ENV_DWORD(handle, ...) JX_ENV_DECLARE(DWORD, unsigned int, handle)
#define JX_ENV_STR(handle, ...) JX_ENV_DECLARE(STR, char16_t const*, handle)
#include "users/envKeys.inc"
#undef JX_ENV_BOOL
#undef JX_ENV_INT
#undef JX_ENV_DWORD
#undef JX_ENV_STR
#undef JX_ENV_DECLARE

// Every definition, in the order of envKeys.inc.
std::span<t_envEntryBase const* const> EnvKeyTable();

// A setting that a key of the input method's preference set is applied to.
// One preference key may set several settings (pinYinMode sets QuanPin and
// ShuangPin).
struct t_envPreferenceLink {
  char16_t const* preference;
  t_envEntryBase const* entry;
};

// Every link, in the order of envKeys.inc.
std::span<t_envPreferenceLink const> EnvPreferenceLinks();
