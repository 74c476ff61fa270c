// The two small codes of a setting definition: its value type and the way it
// takes part in merging a user's settings with a network copy, each with its
// text form as written in env.ini. Constant data and pure functions; any
// thread.
#pragma once

#include <cstdint>
#include <iterator>

#include "base/crt.h"

namespace n_envConst {

// One row of a text table: the text (null for a code that has no text form)
// and its code.
template <typename TCode>
struct t_mapSz {
  char16_t const* sz;
  TCode code;
};

// The code of the first row whose text equals `text` ignoring case (A-Z
// only); a null text, or one that no row matches, gives `def`. Rows without
// text match nothing.
template <typename TCode>
TCode _FromSz(char16_t const* text, t_mapSz<TCode> const* table, int rows, TCode def) {
  if (text == nullptr) return def;
  for (int i = 0; i < rows; ++i) {
    if (table[i].sz != nullptr && crt_wcsicmp(table[i].sz, text) == 0) return table[i].code;
  }
  return def;
}

// The text of the first row holding `code`; null when the row has no text or
// no row holds the code.
template <typename TCode>
constexpr char16_t const* _ToSz(TCode code, t_mapSz<TCode> const* table, int rows) {
  for (int i = 0; i < rows; ++i) {
    if (table[i].code == code) return table[i].sz;
  }
  return nullptr;
}

// The value type of a setting.
class Type {
 public:
  enum T : std::int32_t {
    None = 0,  // a stored item without definition; its value is text
    Bool = 1,
    Int = 2,
    Dword = 3,
    Str = 4,
  };

  static constexpr t_mapSz<T> m_aMap[] = {{u"b", Bool}, {u"n", Int}, {u"u", Dword}, {u"s", Str}, {nullptr, None}};
  static constexpr char16_t c_szName[] = u"type";

  constexpr Type(T code = None) : m_code(code) {}
  explicit Type(char16_t const* text) : m_code(_FromSz(text, m_aMap, kRows, None)) {}

  constexpr operator char16_t const*() const { return _ToSz(m_code, m_aMap, kRows); }
  constexpr T GetCode() const { return m_code; }
  constexpr bool operator==(Type const&) const = default;

 private:
  static constexpr int kRows = static_cast<int>(std::size(m_aMap));
  T m_code;
};

// How a setting takes part in a network merge. Only Remote, Max and Min are
// merged, and only they are written to the [SyncMode] section of env.ini.
class ModeSync {
 public:
  enum T : std::int32_t {
    NotGiven = 0,  // read without a mode text: the definition's mode applies
    Unnamed = 1,   // not merged, and without a text form
    Local = 2,     // not merged: the value stays on this machine
    Remote = 3,    // a merge takes the network copy's value
    Max = 4,
    Min = 5,
  };

  static constexpr t_mapSz<T> m_aMap[] = {{u"remote", Remote}, {u"local", Local}, {u"min", Min}, {u"max", Max}};
  static constexpr char16_t c_szName[] = u"net";

  constexpr ModeSync(T code = NotGiven) : m_code(code) {}
  explicit ModeSync(char16_t const* text) : m_code(_FromSz(text, m_aMap, kRows, NotGiven)) {}

  constexpr operator char16_t const*() const { return _ToSz(m_code, m_aMap, kRows); }
  constexpr T GetCode() const { return m_code; }
  constexpr bool operator==(ModeSync const&) const = default;

 private:
  static constexpr int kRows = static_cast<int>(std::size(m_aMap));
  T m_code;
};

}  // namespace n_envConst
