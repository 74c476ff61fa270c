/*
 * Rebuilds a syllable network from a byte string laid out as a 16-bit length header, a version
 * byte, the key count n, n key bytes, a record count, then records of a start node and an arc
 * count followed by 5-byte arcs, and a final byte that makes the XOR of all bytes zero. Each arc
 * is added while the forward probability of its end node is raised along it. Backward
 * probabilities follow once every record is read. Any failed check resets the network and passes
 * its message to err.
 */
#include "pinyin/t_pyNetByUnSerilize.h"

#include "base/n_byteCoding.h"
#include "pinyin/t_pyNetSerializer.h"

namespace {

constexpr double kStepDamping = 0.999;
// Length (2), version, key count, record count, checksum.
constexpr unsigned long kFixedBytes = 6;
constexpr unsigned long kArcBytes = 5;

}  // namespace

bool t_pyNetByUnSerilize::Fail(t_error& err, const char16_t* message) {
  Reset();
  return err << message;
}

void t_pyNetByUnSerilize::Reset() {
  m_net.ResetNodes(-1);
  m_keys = nullptr;
}

const uint8_t* t_pyNetByUnSerilize::GetInputString(const uint8_t* data, unsigned long len, uint8_t& keyCount) {
  if (data == nullptr || len < 4) return nullptr;
  keyCount = data[3];
  return data + 4;
}

bool t_pyNetByUnSerilize::Unserilize(t_error& err, const uint8_t* data, unsigned long len) {
  Reset();
  if (data == nullptr) return Fail(err, u"数据长度和长度头不匹配");
  uint8_t check = 0;
  // XOR over every byte, checksum included, is zero only when the checksum matches.
  for (unsigned long i = 0; i < len; ++i) check ^= data[i];
  if (check != 0) return Fail(err, u"校验码检验失败");
  // The header, as a signed 16-bit value, must give the real length, and
  // that length must hold at least the fixed fields.
  if (len < kFixedBytes) return Fail(err, u"数据长度和长度头不匹配");
  const auto header = n_byteCoding::GetS16(data);
  if (header < 0 || static_cast<unsigned long>(header) != len) return Fail(err, u"数据长度和长度头不匹配");
  if (data[2] != c_version) return Fail(err, u"格式版本号不匹配");
  const int n = data[3];
  if (n > c_maxKeys) return Fail(err, u"输入串长度超过合理值");
  if (kFixedBytes + static_cast<unsigned long>(n) > len) return Fail(err, u"buffer不足，非完整数据");
  const int records = data[4 + n];
  if (records > n) return Fail(err, u"拼音节点数量超过合理值");

  // Sizes the network for n keys; node 0 starts with forward probability 1, the others at 0.
  m_net.ResetNodes(n);
  m_net.SetPrFore(0, 1.0);
  const uint8_t* keys = data + 4;
  // Records stop before the checksum byte.
  const unsigned long limit = len - 1;
  unsigned long o = 5 + static_cast<unsigned long>(n);
  for (int r = 0; r < records; ++r) {
    if (o + 2 > limit) return Fail(err, u"buffer不足，非完整数据");
    const int start = data[o];
    const unsigned long arcs = data[o + 1];
    if (start > n) return Fail(err, u"音节起始位置超过输入串总长");
    o += 2;
    if (o + kArcBytes * arcs > limit) return Fail(err, u"buffer不足，非完整数据");
    for (unsigned long a = 0; a < arcs; ++a, o += kArcBytes) {
      // The pinyin id is a little-endian signed 16-bit value in the arc's first two bytes.
      const auto py = static_cast<int16_t>(static_cast<uint16_t>(data[o] | data[o + 1] << 8));
      const int end = data[o + 2];
      if (end <= start || end > n) return Fail(err, u"音节结束位置超过输入串总长");
      int keyCount = end - start;
      // Separators closing the syllable are not counted as keys: for keys "xi'", an arc from 0 to
      // 3 gets keyCount 2.
      for (int k = end - 1; k > 0 && keys[k] == '\''; --k) --keyCount;
      const float weight = t_pyNetSerializer::PureFloatByUChar(data[o + 4]);
      m_net.AddArc(start, end, keyCount, py, weight, (data[o + 3] & 1) != 0);
      // The end node keeps the best product over the arcs read so far; an arc from a node still at
      // 0 raises nothing.
      const double candidate = m_net.GetPrFore(start) * static_cast<double>(weight) * kStepDamping;
      if (candidate > m_net.GetPrFore(end)) m_net.SetPrFore(end, candidate);
    }
  }
  m_keys = keys;
  m_net.CalcPrBack(false);
  return true;
}
