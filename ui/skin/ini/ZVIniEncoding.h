// Text and file helpers of the INI readers: bounded whole-file reads, UTF-8
// checks, conversions through iconv and the atomic replacement of a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/limits/JXIniLimits.h"

namespace zvini {

// The largest INI file the readers take whole into memory
// (limits/JXIniLimits.h); a larger file reads as unreadable.
inline constexpr size_t kMaxIniFileBytes = static_cast<size_t>(jxlimits::kMaxIniFileBytes);

// Reads the regular file at `path` whole, opened without blocking; false
// when it cannot be opened, is not a regular file (a FIFO or a device), or
// is larger than `limit` bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit = kMaxIniFileBytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The number of UTF-16 units of well-formed UTF-8 text.
size_t Utf16Length(std::string_view utf8);

// Converts `bytes` from the iconv encoding `from` to `to`; false on any
// invalid or incomplete sequence (nothing is replaced or skipped).
bool Convert(std::string_view bytes, const char* from, const char* to, std::string& out);

// UTF-16 bytes to UTF-8: a leading byte-order mark decides the byte order
// and is dropped; without one the text is big-endian.
bool DecodeUtf16(std::string_view bytes, std::string& utf8);

// GB18030 bytes to UTF-8.
bool DecodeGb18030(std::string_view bytes, std::string& utf8);

// `path` with a leading "~" or "~user" replaced by that home folder.
std::string ExpandTilde(const std::string& path);

// Creates `folder` and its missing parents (mode 0700); true when it exists
// as a folder afterwards.
bool MakeFolders(const std::string& folder);

// Replaces the file at `path` with `bytes`: a side file in the same folder
// (mode 0600), flushed to disk, renamed over the target. On failure the
// target is untouched, the side file is removed and `error` (when given)
// says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace zvini
