// Hashing and comparison of setting keys in a settings store's item map: a key
// with an id is known by its id alone, a key without one by its name,
// ignoring case. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "base/ImmMap.h"
#include "base/crt.h"
#include "users/t_envEntryKey.h"

class t_traitsEnvKey {
 public:
  static std::uint32_t Hash(const t_envEntryKey& key) {
    if (key.id != 0) return static_cast<std::uint32_t>(key.id);
    return itl::CNoCaseHashTraits<const char16_t*>::Hash(key.name != nullptr ? key.name : u"");
  }

  static bool CompareElements(const t_envEntryKey& a, const t_envEntryKey& b) {
    if (a.id != 0 && b.id != 0) return a.id == b.id;
    return crt_wcsicmp(Name(a), Name(b)) == 0;
  }

  static int CompareElementsOrdered(const t_envEntryKey& a, const t_envEntryKey& b) {
    if (a.id != 0 && b.id != 0) return a.id > b.id ? 1 : (a.id == b.id ? 0 : -1);
    return itl::CNoCaseCompareTraits<const char16_t*>::CompareElementsOrdered(Name(a), Name(b));
  }

 private:
  static const char16_t* Name(const t_envEntryKey& key) { return key.name != nullptr ? key.name : u""; }
};
