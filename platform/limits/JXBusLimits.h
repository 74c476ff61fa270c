// Limits of what other processes send over the session bus: the payload of
// a distributed-object call or of a distributed notification, and the
// values a client of the input-method server sends with its calls.
#pragma once

#include <cstdint>

namespace jxlimits {

// The property-list bytes of one call's arguments or of one notice's user
// info: at most 1 MB. The largest real payloads are a cloud answer and a
// page of candidates, a few kilobytes. Larger ones are refused unparsed: a
// call gets a bus error, a notice is dropped.
inline constexpr std::int64_t kMaxBusPayloadBytes = 1024 * 1024;
// And at most 4096 values in it, keys counted, counted before parsing: the
// preference set is some seventy, a page of candidates or English words a
// few dozen. A megabyte of small values takes a few hundred milliseconds to
// parse and would hold the keys that long; 4096 take a few.
inline constexpr std::int64_t kMaxBusPayloadValues = 4096;

// A client's bundle identifier: at most 255 bytes of UTF-8, the longest
// file name and so the longest desktop id. The Fcitx 5 and IBus front doors
// send an empty identifier for a longer program name.
inline constexpr std::int64_t kMaxBundleIdentifierBytes = 255;

// The text of one key event (its characters, with and without modifiers):
// at most 64 UTF-16 units. A key types one character, a composed or
// dead-key sequence a few.
inline constexpr std::int64_t kMaxKeyEventTextUnits = 64;

}  // namespace jxlimits
