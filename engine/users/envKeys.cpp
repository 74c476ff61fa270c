/*
 * Expands the rows of envKeys.inc three times: into one constant per setting, into a table of
 * pointers to those constants, and into preference links. The links are then filtered at compile
 * time to the rows that have a preference key. The two accessors hand out the pointer table and
 * the filtered links, both in row order.
 */
#include "users/envKeys.h"

#include <array>
#include <cstddef>

using n_envConst::ModeSync;

// The pref column is dropped here, and the serial is cast to t_versionReg::t_serial.
#define JX_ENV_DEFINE(prefix, value, handle, id, key, def, mode, serial, pref)          \
  constinit t_envEntry<value> const g_##prefix##_##handle{id, key, def, ModeSync::mode, \
                                                          static_cast<t_versionReg::t_serial>(serial)};
#define JX_ENV_BOOL(...) JX_ENV_DEFINE(BOOL, bool, __VA_ARGS__)
#define JX_ENV_INT(...) JX_ENV_DEFINE(INT, int, __VA_ARGS__)
#define JX_ENV_DWORD(...) JX_ENV_DEFINE(DWORD, unsigned int, __VA_ARGS__)
#define JX_ENV_STR(...) JX_ENV_DEFINE(STR, char16_t const*, __VA_ARGS__)
#include "users/envKeys.inc"
#undef JX_ENV_BOOL
#undef JX_ENV_INT
#undef JX_ENV_DWORD
#undef JX_ENV_STR

namespace {

// Only the handle is used, so each row gives exactly one pointer.
#define JX_ENV_BOOL(handle, ...) &g_BOOL_##handle,
#define JX_ENV_INT(handle, ...) &g_INT_##handle,
#define JX_ENV_DWORD(handle, ...) &g_DWORD_##handle,
#define JX_ENV_STR(handle, ...) &g_STR_##handle,
constexpr t_envEntryBase const* c_aEntries[] = {
#include "users/envKeys.inc"
};
#undef JX_ENV_BOOL
#undef JX_ENV_INT
#undef JX_ENV_DWORD
#undef JX_ENV_STR

// Rows without a preference key leave nothing; the others leave one link.
#define JX_ENV_LINK(prefix, handle, id, key, def, mode, serial, pref) {pref, &g_##prefix##_##handle},
#define JX_ENV_BOOL(...) JX_ENV_LINK(BOOL, __VA_ARGS__)
#define JX_ENV_INT(...) JX_ENV_LINK(INT, __VA_ARGS__)
#define JX_ENV_DWORD(...) JX_ENV_LINK(DWORD, __VA_ARGS__)
#define JX_ENV_STR(...) JX_ENV_LINK(STR, __VA_ARGS__)
constexpr t_envPreferenceLink c_aAllLinks[] = {
#include "users/envKeys.inc"
};
#undef JX_ENV_BOOL
#undef JX_ENV_INT
#undef JX_ENV_DWORD
#undef JX_ENV_STR
#undef JX_ENV_LINK
#undef JX_ENV_DEFINE

// Counts the links with a non-null preference so that the filtered array can be sized at compile
// time.
constexpr std::size_t CountLinks() {
  std::size_t n = 0;
  for (auto const& link : c_aAllLinks) n += link.preference != nullptr ? 1 : 0;
  return n;
}

constexpr auto MakeLinks() {
  std::array<t_envPreferenceLink, CountLinks()> links{};
  std::size_t n = 0;
  for (auto const& link : c_aAllLinks) {
    // Copies in row order, so the links keep the order of envKeys.inc.
    if (link.preference != nullptr) links[n++] = link;
  }
  return links;
}

constexpr auto c_aLinks = MakeLinks();

}  // namespace

std::span<t_envEntryBase const* const> EnvKeyTable() { return c_aEntries; }

std::span<t_envPreferenceLink const> EnvPreferenceLinks() { return c_aLinks; }
