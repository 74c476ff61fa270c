/*
 * Holds the two out-of-line helpers of the hash map: choosing a prime bin count from a fixed table
 * and hashing wide strings with ASCII letters folded to lower case.
 */
#include "base/ImmMap.h"

#include <algorithm>
#include <iterator>

namespace itl {

namespace {

// The bin counts a map may take, each prime roughly 1.25 times the one before.
constexpr std::uint32_t kPrimes[] = {
    17,      23,      29,      37,      41,      53,      67,      83,      103,     131,     163,      211,
    257,     331,     409,     521,     647,     821,     1031,    1291,    1627,    2053,    2591,     3251,
    4099,    5167,    6521,    8209,    10331,   13007,   16411,   20663,   26017,   32771,   41299,    52021,
    65537,   82571,   104033,  131101,  165161,  208067,  262147,  330287,  416147,  524309,  660563,   832291,
    1048583, 1321139, 1664543, 2097169, 2642257, 3329023, 4194319, 5284493, 6658049, 8388617, 10568993, 13316089,
};

}  // namespace

std::uint32_t PickPrimeBinCount(std::uint32_t target) {
  // lower_bound gives the first prime not below target, so 100 yields 103 and 17 stays 17; a
  // target above the last prime is returned unchanged.
  const auto* it = std::lower_bound(std::begin(kPrimes), std::end(kPrimes), target);
  return it != std::end(kPrimes) ? *it : target;
}

std::uint32_t NoCaseStringHash(const char16_t* s) {
  std::uint32_t h = 0;
  if (s == nullptr) return h;
  for (; *s != 0; ++s) {
    std::uint32_t c = *s;
    // Only A-Z are folded, so "ABC" and "abc" hash alike.
    if (c >= u'A' && c <= u'Z') c += 0x20;
    h = (h << 4) + c;
    // Bits 28-31 are XORed back into bits 4-7 and then cleared, keeping h below 2^28.
    const std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h = (h ^ (g >> 24)) ^ g;
  }
  return h;
}

}  // namespace itl
