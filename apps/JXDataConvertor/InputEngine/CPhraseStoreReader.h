// Reads the custom phrases out of a phrase-store file's bytes through the
// kernel's function table, as the converter writes them into the engine's
// phrase file. Plain C++; any thread.
#pragma once

#include <optional>
#include <vector>

#include "ui/skin/ini/ZevraIniParser.h"

// The phrases in code order as "code,position" = phrase (UTF-8; a unit that
// is no valid UTF-16 becomes U+FFFD); a later phrase under the same key
// replaces the earlier one in its place. Phrases whose code is longer than
// 16 units or whose text is longer than 60 are left out. Nothing when the
// bytes are no valid store.
std::optional<ZVIniSection> ReadPhraseStore(std::vector<unsigned char> bytes);
