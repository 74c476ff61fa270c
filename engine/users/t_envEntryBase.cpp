/*
 * Implements the definitions' registration and static look-ups by passing them to the process-wide
 * t_envRegistry. Each look-up falls back to a neutral value when no definition matches: type None,
 * mode Remote, c_noSerial, or id 0.
 */
#include "users/t_envEntryBase.h"

#include "base/crt.h"
#include "users/t_envRegistry.h"

void t_envEntryBase::EnterTotalMap() const { t_envRegistry::Instance().EnterExact(m_key.name, this); }

void t_envEntryBase::RegisterEntry(std::int32_t id, char16_t const* name, t_envEntryBase const* entry) {
  t_envRegistry::Instance().RegisterEntry(t_envEntryKey{id, name}, entry);
}

n_envConst::Type t_envEntryBase::GetType(t_envEntryKey const& key) {
  t_envEntryBase const* entry = t_envRegistry::Instance().FindEntry(key);
  return entry != nullptr ? entry->m_type : n_envConst::Type(n_envConst::Type::None);
}

n_envConst::ModeSync t_envEntryBase::GetModeSync(t_envEntryKey const& key) {
  t_envEntryBase const* entry = t_envRegistry::Instance().FindEntry(key);
  return entry != nullptr ? entry->m_mode : n_envConst::ModeSync(n_envConst::ModeSync::Remote);
}

t_envEntryBase::t_serial t_envEntryBase::GetSerial(t_envEntryKey const& key) {
  t_envEntryBase const* entry = t_envRegistry::Instance().FindEntry(key);
  return entry != nullptr ? entry->m_serial : c_noSerial;
}

std::int32_t t_envEntryBase::GetId(char16_t const* name) {
  t_envEntryKey const* key = t_envRegistry::Instance().FindKeyByName(name);
  return key != nullptr ? key->id : 0;
}

t_str t_envEntryBase::GetNameCompress() const {
  t_str out;
  char16_t last = 0;
  // last changes only when a character is kept, so a repeat counts even across skipped vowels.
  // "Apply" gives "Apl", and "pap" gives "p", because the second p equals the kept p.
  for (char16_t const* p = m_key.name; p != nullptr && *p != 0; ++p) {
    if (*p == last || crt_wcschr(u"aeiouy_", *p) != nullptr) continue;
    out.Cat(*p);
    last = *p;
  }
  return out;
}
