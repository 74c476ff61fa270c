// Limits of a JX skin package (jpys) and the skn image it unpacks to.
#pragma once

#include <cstdint>

namespace jxlimits {

// An skn image is at most 32 MB unpacked: a skin is a few megabytes of PNGs
// (a candidate window's background, buttons and decorations, at double
// density). A package that declares more, or inflates to more, is refused
// before anything of that size is held or written.
inline constexpr std::int64_t kMaxSkinImageBytes = 32 * 1024 * 1024;
// A jpys package is at most as large as the image it unpacks to (deflate
// does not grow data by more than a few bytes per block).
inline constexpr std::int64_t kMaxSkinPackageBytes = kMaxSkinImageBytes;

// Each of the two XML streams of a skin document (the control tree and the
// information) is at most 1 MB: a skin's are a few kilobytes, and the
// parsed tree takes several times its text. A longer stream reads as
// missing.
inline constexpr std::int64_t kMaxSkinXmlBytes = 1024 * 1024;

// All the image bytes read out of one skin document together, however many
// controls name the same stream: 4 times the document's size (each image
// named by the background, a button's states and a picture frame's parts),
// and never more than 64 MB.
inline constexpr std::int64_t kSkinImageBudgetFactor = 4;
inline constexpr std::int64_t kMaxSkinImageBudget = 64 * 1024 * 1024;

inline constexpr std::int64_t SkinImageBudget(std::int64_t documentBytes) {
  if (documentBytes <= 0) return 0;
  if (documentBytes >= kMaxSkinImageBudget / kSkinImageBudgetFactor) return kMaxSkinImageBudget;
  return documentBytes * kSkinImageBudgetFactor;
}

// The decoded pixels of one skin: every distinct image stream that its
// controls name counts once, by the size its header gives, before anything
// is decoded; each is then decoded once and shared by every control that
// names it. 8 million pixels (32 MB at 4 bytes a pixel): a candidate
// window's background, divider, page buttons and ten decorations at double
// density take a few hundred thousand. The encoded budget above does not
// bound this, as a 75 KB PNG of one colour decodes to 64 MB. A skin past it
// is refused whole, like a skin that cannot be read.
inline constexpr std::int64_t kMaxSkinImagePixels = 8 * 1024 * 1024;

}  // namespace jxlimits
