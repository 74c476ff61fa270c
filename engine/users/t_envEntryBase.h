// The typed definition of one setting: id, key name, value type, network
// sync mode and the version-register serial bumped when a changed value is
// passed on. The definitions of the key table are constant objects with
// static storage; the static look-ups find them by id or by key name and may
// be called from any thread once the process runs.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/t_str.h"
#include "base/t_versionReg.h"
#include "users/n_envConst.h"
#include "users/t_envEntryKey.h"

class t_envEntryBase {
 public:
  // The version-register counter bumped for the setting, or c_noSerial.
  using t_serial = t_versionReg::t_serial;
  static constexpr t_serial c_noSerial = static_cast<t_serial>(-1);

  // A definition made while the program runs (not one of the table's constant
  // objects) enters itself in the exact-name index here; its typed subclass
  // then registers it by id and by name. Such a definition must have static
  // storage: nothing is ever unregistered.
  constexpr t_envEntryBase(std::int32_t id, char16_t const* name, n_envConst::Type type, n_envConst::ModeSync mode,
                           t_serial serial)
      : m_key{id, name}, m_type(type), m_mode(mode), m_serial(serial) {
    if (!std::is_constant_evaluated()) EnterTotalMap();
  }
  virtual ~t_envEntryBase() = default;

  t_envEntryBase(t_envEntryBase const&) = delete;
  t_envEntryBase& operator=(t_envEntryBase const&) = delete;

  t_envEntryKey const& GetKey() const { return m_key; }
  n_envConst::Type GetType() const { return m_type; }
  n_envConst::ModeSync GetModeSync() const { return m_mode; }
  t_serial GetSerial() const { return m_serial; }

  // The attributes of the definition found for `key` (by id first, then by
  // name ignoring case). Without one: type None, mode Remote, c_noSerial.
  static n_envConst::Type GetType(t_envEntryKey const& key);
  static n_envConst::ModeSync GetModeSync(t_envEntryKey const& key);
  static t_serial GetSerial(t_envEntryKey const& key);

  // The id registered first under `name`, compared ignoring case; 0 for a
  // null or unknown name.
  static std::int32_t GetId(char16_t const* name);

  // Enters {id, name} -> entry in the id index and the name index. A key that
  // is already present keeps the key it was first entered with and takes the
  // new entry. Called during start-up only, before other threads exist.
  static void RegisterEntry(std::int32_t id, char16_t const* name, t_envEntryBase const* entry);

  // The key name without lower-case vowels, 'y' and '_', and without a
  // character equal to the last one kept: "CodePage" gives "CdPg".
  t_str GetNameCompress() const;

 private:
  void EnterTotalMap() const;

  t_envEntryKey m_key;
  n_envConst::Type m_type;
  n_envConst::ModeSync m_mode;
  t_serial m_serial;
};
