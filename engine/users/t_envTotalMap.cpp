/*
 * Hands by-name look-ups to the registry's exact-name index, which is built on first use.
 */
#include "users/t_envTotalMap.h"

#include "users/t_envRegistry.h"

constinit t_envTotalMap const g_envTotalMap;

t_envEntryBase const* t_envTotalMap::Find(char16_t const* name) const {
  return t_envRegistry::Instance().FindExact(name);
}
