// Limits of the INI files the skin system reads (skin.ini of a PC skin, the
// INI documents of the preferences).
#pragma once

#include <cstdint>

namespace jxlimits {

// The largest INI file read: 16 MB. A skin.ini is a few kilobytes; the
// largest INI the programs write (env.ini with its lists) stays far below.
// Any larger file reads as unreadable, whatever its encoding.
inline constexpr std::int64_t kMaxIniFileBytes = 16 * 1024 * 1024;

}  // namespace jxlimits
