// Tone-marked pinyin: a pinyin id with a tone number written as its syllable
// with the tone mark (hao, 3: hǎo) and back. Stateless; both directions use
// the attached pinyin table (t_sysCopusPy::Instance) and may run on any
// thread once it is attached.
#pragma once

#include <cstdint>

class t_pyToneString {
 public:
  static constexpr int c_vowelCount = 6;
  // Row 0 the plain vowels a e i o u v, rows 1..4 the four marked tones.
  static const char16_t aaCharTone[5][c_vowelCount + 1];

  // Writes the syllable of id with the mark of tone (1..4; 0 and 7 and any
  // other value write no mark); out holds at least 8 units. False when the
  // id has no text.
  static bool pyToneToString(int16_t id, uint8_t tone, char16_t* out);
  // Parses a syllable with at most one marked vowel (ü may stand unmarked
  // for u); sets id (-1 when the spelling is no syllable) and tone (0 when
  // unmarked). True when the id is a syllable or letter of the table.
  static bool stringToPyTone(const char16_t* text, int16_t& id, uint8_t& tone);
};
