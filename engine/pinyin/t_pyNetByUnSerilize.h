// Rebuilds a syllable network from a serialised string (format version 1),
// checking the checksum, the length header and every record against the
// string's real length. Its network lives until Reset or destruction, its
// arcs in the heap given at construction. One thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "pinyin/t_pyNetwork.h"

class t_pyNetByUnSerilize {
 public:
  static constexpr uint8_t c_version = 1;
  static constexpr int c_maxKeys = 100;

  explicit t_pyNetByUnSerilize(t_heap& heap) : m_net(heap) {}

  // False, with an empty network, for a string that fails any check.
  bool Unserilize(t_error& err, const uint8_t* data, unsigned long len);
  void Reset();
  // The key bytes (offset 4) and their count; null for null data or data
  // too short to hold them.
  static const uint8_t* GetInputString(const uint8_t* data, unsigned long len, uint8_t& keyCount);

  t_pyNetwork& GetNetwork() { return m_net; }
  const t_pyNetwork& GetNetwork() const { return m_net; }
  const uint8_t* GetKeys() const { return m_keys; }

 private:
  bool Fail(t_error& err, const char16_t* message);

  t_pyNetwork m_net;
  const uint8_t* m_keys = nullptr;
};
