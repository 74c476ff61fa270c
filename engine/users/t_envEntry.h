// A setting definition with its default value, for one of the four value
// types: bool, int, unsigned int and a 16-bit string (the default then points
// to a static literal, or is null). Constant objects; any thread.
#pragma once

#include <type_traits>

#include "users/t_envEntryBase.h"

template <typename TValue>
class t_envEntry : public t_envEntryBase {
  static_assert(std::is_same_v<TValue, bool> || std::is_same_v<TValue, int> || std::is_same_v<TValue, unsigned int> ||
                    std::is_same_v<TValue, char16_t const*>,
                "a setting holds a bool, an int, an unsigned int or a 16-bit string");

 public:
  static constexpr n_envConst::Type::T c_type = std::is_same_v<TValue, bool>           ? n_envConst::Type::Bool
                                                : std::is_same_v<TValue, int>          ? n_envConst::Type::Int
                                                : std::is_same_v<TValue, unsigned int> ? n_envConst::Type::Dword
                                                                                       : n_envConst::Type::Str;

  constexpr t_envEntry(std::int32_t id, char16_t const* name, TValue const& def, n_envConst::ModeSync mode,
                       t_serial serial)
      : t_envEntryBase(id, name, c_type, mode, serial), m_default(def) {
    if (!std::is_constant_evaluated()) RegisterEntry(id, name, this);
  }

  TValue const& GetValueDefault() const { return m_default; }

 private:
  TValue m_default;
};
