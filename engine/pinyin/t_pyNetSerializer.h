// Packs the hanzi-syllable arcs of a finished syllable network, with the keys
// they came from, into the short checked byte string sent with a cloud
// request. A stack object over a network it does not change; conversion
// thread only.
#pragma once

#include <cstdint>

#include "pinyin/t_pyNetwork.h"

class t_pyNetSerializer {
 public:
  static constexpr uint8_t c_version = 3;

  // Keeps both; the keys are zero-terminated and not owned.
  t_pyNetSerializer(const t_pyNetwork& net, const char16_t* keys) : m_net(net), m_keys(keys) {}

  // Computes and keeps the length of the string; 0 when no node has a
  // serialisable arc. Must run before SerializeTo.
  int CalcSerializedLength();
  // Writes the string; false with nothing written when it does not fit, and
  // false when no node record was written.
  bool SerializeTo(uint8_t* dst, int capacity) const;

  static int MinSerilizedLength(const char16_t* keys);
  // Not removed and a hanzi syllable.
  static bool bSerilizableArc(const t_pyNetwork::t_arcPy* arc);
  // Weight to one byte: truncate(weight x 128), low 8 bits, AND 0xE0, 0 as 1.
  static uint8_t PureFloatToUChar(float weight);
  static float PureFloatByUChar(uint8_t byte);

 private:
  int KeyCount() const;

  const t_pyNetwork& m_net;
  const char16_t* m_keys;
  int32_t m_length = 0;
};
