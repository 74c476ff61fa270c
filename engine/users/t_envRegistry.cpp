/*
 * Builds and queries three indexes of setting definitions. The constructor walks the key table
 * once and enters each definition by exact name, by id and by case-insensitive name. The look-ups
 * after that only read these maps.
 */
#include "users/t_envRegistry.h"

#include "base/t_singleton.h"
#include "users/envKeys.h"
#include "users/t_envEntryBase.h"

t_envRegistry& t_envRegistry::Instance() {
  return t_singleton<t_envRegistry>::Get([] { return new t_envRegistry(); });
}

t_envRegistry::t_envRegistry() {
  // Each table entry goes into both index sets, which treat duplicates differently. The exact
  // index keeps the last definition of a name. The case-insensitive index keeps the first key but
  // points it at the last definition.
  for (t_envEntryBase const* entry : EnvKeyTable()) {
    EnterExact(entry->GetKey().name, entry);
    RegisterEntry(entry->GetKey(), entry);
  }
}

void t_envRegistry::EnterExact(char16_t const* name, t_envEntryBase const* entry) {
  m_exact.insert_or_assign(std::u16string_view(name), entry);
}

void t_envRegistry::RegisterEntry(t_envEntryKey key, t_envEntryBase const* entry) {
  m_byId.insert_or_assign(key.id, entry);
  // A null name is filed under an empty literal. try_emplace leaves an existing node alone, so
  // when "Foo" is followed by "FOO" the node keeps key "Foo" and takes the second definition.
  auto [it, inserted] = m_byName.try_emplace(key.name != nullptr ? key.name : u"", t_nameNode{key, entry});
  if (!inserted) it->second.entry = entry;
}

t_envEntryBase const* t_envRegistry::FindEntry(t_envEntryKey const& key) const {
  // Id 0 means the key has no id. An id that is not found falls back to the name.
  if (key.id != 0) {
    auto it = m_byId.find(key.id);
    if (it != m_byId.end()) return it->second;
  }
  if (key.name == nullptr) return nullptr;
  auto it = m_byName.find(key.name);
  return it == m_byName.end() ? nullptr : it->second.entry;
}

t_envEntryKey const* t_envRegistry::FindKeyByName(char16_t const* name) const {
  if (name == nullptr) return nullptr;
  auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : &it->second.key;
}

t_envEntryBase const* t_envRegistry::FindExact(char16_t const* name) const {
  if (name == nullptr) return nullptr;
  auto it = m_exact.find(std::u16string_view(name));
  return it == m_exact.end() ? nullptr : it->second;
}
