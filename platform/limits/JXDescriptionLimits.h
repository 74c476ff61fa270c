// Limits of a Mac-style skin description (the property list of a skin
// folder and what it lists).
#pragma once

#include <cstdint>

namespace jxlimits {

// The largest description file read: 16 MB (a description is a few
// kilobytes; the rest would be a list of thousands of entries).
inline constexpr std::int64_t kMaxDescriptionBytes = 16 * 1024 * 1024;
// At most 512 decorations on a candidate window: each is an image view laid
// out and drawn with every page (20,000 took 4.8 s). Skins use a handful;
// the limit stays well above the 265 that older skin tools could hold.
inline constexpr int kMaxSkinDecorations = 512;

}  // namespace jxlimits
