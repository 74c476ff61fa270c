// The index of the setting definitions by exact, case-sensitive key name,
// reached through the global g_envTotalMap. The by-name accessors of the
// settings store use it. Read-only after start-up; any thread.
#pragma once

class t_envEntryBase;

class t_envTotalMap {
 public:
  // The definition whose key name equals `name` exactly, or null.
  t_envEntryBase const* Find(char16_t const* name) const;
};

extern t_envTotalMap const g_envTotalMap;
