// The indexes through which setting definitions are found: by id, by key
// name ignoring case, and by exact key name. One per process, built from the
// key table at the first look-up (t_singleton: a concurrent first look-up
// waits for it); read-only afterwards, so look-ups need no lock. Definitions made
// at run time are added from the main thread during start-up only.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>

#include "base/ImmMap.h"
#include "users/t_envEntryKey.h"

class t_envEntryBase;

class t_envRegistry {
 public:
  static t_envRegistry& Instance();

  t_envRegistry(t_envRegistry const&) = delete;
  t_envRegistry& operator=(t_envRegistry const&) = delete;

  // The exact-name index: a later entry of an equal name replaces the earlier.
  void EnterExact(char16_t const* name, t_envEntryBase const* entry);
  // The id and name indexes: a present key keeps its first key, takes `entry`.
  void RegisterEntry(t_envEntryKey key, t_envEntryBase const* entry);

  // By id when the id is registered, otherwise by name ignoring case; null
  // when neither is known. A null name is taken as unknown.
  t_envEntryBase const* FindEntry(t_envEntryKey const& key) const;
  // The first key registered under `name`, ignoring case, or null.
  t_envEntryKey const* FindKeyByName(char16_t const* name) const;
  // By exact, case-sensitive name, or null.
  t_envEntryBase const* FindExact(char16_t const* name) const;

 private:
  // Key names hashed and compared ignoring case (A-Z only).
  struct t_noCaseHash {
    std::size_t operator()(char16_t const* name) const { return itl::CNoCaseHashTraits<char16_t const*>::Hash(name); }
  };
  struct t_noCaseEqual {
    bool operator()(char16_t const* a, char16_t const* b) const {
      return itl::CNoCaseCompareTraits<char16_t const*>::CompareElements(a, b);
    }
  };
  struct t_nameNode {
    t_envEntryKey key;
    t_envEntryBase const* entry;
  };

  t_envRegistry();

  std::unordered_map<std::int32_t, t_envEntryBase const*> m_byId;
  // Keyed by the names of the registered keys, which have static storage.
  std::unordered_map<char16_t const*, t_nameNode, t_noCaseHash, t_noCaseEqual> m_byName;
  std::map<std::u16string_view, t_envEntryBase const*> m_exact;
};
