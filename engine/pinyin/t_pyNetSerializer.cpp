/*
 * Packs the hanzi-syllable arcs of a network into a byte string laid out as: a two-byte
 * little-endian length, the version byte, the key count, one byte per key, the record count, then
 * one record per node with serialisable arcs, and a final XOR check byte. CalcSerializedLength
 * walks the network once to size the string and keeps the size, and SerializeTo then fills a
 * buffer of at least that size by walking the same lists in the same order.
 */
#include "pinyin/t_pyNetSerializer.h"

#include "base/crt.h"

namespace {

// One arc entry: pinyin id (2), end node, covered, weight.
constexpr int kSerialArcBytes = 5;
// Node index and arc count before a node's entries.
constexpr int kNodeHeadBytes = 2;
// Length (2), version, key count, record count, checksum.
constexpr int kSerialFixedBytes = 6;
// Node indexes and the key count travel as single bytes.
constexpr int kMaxNodes = 255;

}  // namespace

bool t_pyNetSerializer::bSerilizableArc(const t_pyNetwork::t_arcPy* arc) {
  return arc != nullptr && !arc->IsRemoved() && arc->IsHzPy();
}

// Keeps only the top three bits of the low byte of the scaled weight. For example 0.5 becomes 64,
// whose top bits stay 64, and 64 reads back as 0.5. A weight of 0.1 becomes 12, whose top bits are
// all clear, so it is sent as 1 rather than 0.
uint8_t t_pyNetSerializer::PureFloatToUChar(float weight) {
  const auto scaled = static_cast<int64_t>(weight * 128.0f);
  const auto byte = static_cast<uint8_t>(static_cast<uint8_t>(scaled & 0xFF) & 0xE0);
  return byte == 0 ? 1 : byte;
}

float t_pyNetSerializer::PureFloatByUChar(uint8_t byte) { return static_cast<float>(byte) / 128.0f; }

// The count of keys up to the terminator plus seven; a null pointer counts as no keys.
int t_pyNetSerializer::MinSerilizedLength(const char16_t* keys) {
  return static_cast<int>(keys != nullptr ? crt_wcslen(keys) : 0) + 7;
}

int t_pyNetSerializer::KeyCount() const { return m_net.CountNode(); }

int t_pyNetSerializer::CalcSerializedLength() {
  m_length = 0;
  const int n = KeyCount();
  // A longer input cannot be written in the byte-wide fields.
  if (n > kMaxNodes) return 0;
  // For example, three keys and one node with two arcs give 3 + 6 + 2 + 2 x 5 = 21 bytes.
  int length = n + kSerialFixedBytes;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    int arcs = 0;
    for (auto pos = m_net.GetHeadArcOutPos(i); *pos != nullptr; pos = m_net.GetNextArcOutPos(i, pos))
      if (bSerilizableArc(m_net.GetArcOut(i, pos))) ++arcs;
    if (arcs == 0) continue;
    any = true;
    length += kNodeHeadBytes + kSerialArcBytes * arcs;
  }
  if (!any) return 0;
  m_length = length;
  return m_length;
}

bool t_pyNetSerializer::SerializeTo(uint8_t* dst, int capacity) const {
  if (dst == nullptr || m_length == 0 || capacity < m_length) return false;
  const int n = KeyCount();
  int o = 2;
  dst[o++] = c_version;
  dst[o++] = static_cast<uint8_t>(n & 0xFF);
  // Once a zero key is met, or when there are no keys, every remaining key byte is written as 0.
  bool ended = m_keys == nullptr;
  for (int i = 0; i < n; ++i) {
    ended = ended || m_keys[i] == 0;
    dst[o++] = ended ? 0 : static_cast<uint8_t>(m_keys[i] & 0xFF);
  }
  // The record count is known only after the walk, so its byte is reserved here and filled in
  // afterwards.
  const int countAt = o++;
  int records = 0;
  for (int i = 0; i < n; ++i) {
    int head = -1;
    for (auto pos = m_net.GetHeadArcOutPos(i); *pos != nullptr; pos = m_net.GetNextArcOutPos(i, pos)) {
      const t_pyNetwork::t_arcPy* arc = m_net.GetArcOut(i, pos);
      if (!bSerilizableArc(arc)) continue;
      // A node's head is written only at its first serialisable arc, so nodes without one take no
      // bytes, matching the sizing walk.
      if (head < 0) {
        head = o;
        dst[o++] = static_cast<uint8_t>(i);
        dst[o++] = 0;
        ++records;
      }
      ++dst[head + 1];
      const auto py = static_cast<uint16_t>(static_cast<int16_t>(arc->GetPy()));
      dst[o++] = static_cast<uint8_t>(py & 0xFF);
      dst[o++] = static_cast<uint8_t>(py >> 8);
      dst[o++] = static_cast<uint8_t>(arc->GetNodeEnd());
      dst[o++] = arc->IsCovered() ? 1 : 0;
      dst[o++] = PureFloatToUChar(arc->GetPr());
    }
  }
  dst[countAt] = static_cast<uint8_t>(records);
  const auto length = static_cast<uint16_t>(m_length);
  dst[0] = static_cast<uint8_t>(length & 0xFF);
  dst[1] = static_cast<uint8_t>(length >> 8);
  uint8_t check = 0;
  // The check byte is the XOR of every byte before it, length bytes included.
  for (int i = 0; i < m_length - 1; ++i) check ^= dst[i];
  dst[m_length - 1] = check;
  return records > 0;
}
