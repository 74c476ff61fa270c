#include "base/ZVUtf8.h"

std::optional<size_t> ZVUtf8Units(std::string_view bytes) {
  size_t units = 0;
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++units;
      ++at;
      continue;
    }
    // The length of the sequence and the range of its second byte, which
    // rules out the overlong forms, the surrogates and what lies above
    // U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    if (bytes.size() - at < length) return std::nullopt;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (second < low || second > high) return std::nullopt;
    for (size_t k = 2; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[at + k]) & 0xC0) != 0x80) return std::nullopt;
    units += length == 4 ? 2 : 1;
    at += length;
  }
  return units;
}
