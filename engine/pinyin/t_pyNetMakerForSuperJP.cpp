/*
 * Builds the super-jianpin network: each non-separator key gets one arc per key-map reading of
 * that single key, with weights damped by 0.9. Each arc ends after the key and any separators that
 * follow it; for "w'z" these are 0→2 and 2→3. A forward pass then gives each arc's end the start's
 * probability times the best weight, and backward probabilities follow.
 */
#include "pinyin/t_pyNetMakerForSuperJP.h"

#include <algorithm>
#include <cstring>

#include "pinyin/t_keyMap.h"

namespace {

constexpr char16_t kSeparator = u'\'';
constexpr int kMaxReadings = 80;
constexpr float kJianpinDamping = 0.9f;

}  // namespace

t_pyNetMakerForSuperJP::t_pyNetMakerForSuperJP(t_error& err, t_heap& heap, const t_lockerMemSharable& lock,
                                               const char16_t* keys, int keyCount)
    : m_net(heap, lock, keys, keyCount) {
  // Null keys leave the network as the member constructor made it.
  if (keys == nullptr) return;
  CreatePyNetwork(err, lock, keys);
  CalcPrForeBack();
}

void t_pyNetMakerForSuperJP::CreatePyNetwork(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys) {
  const int n = m_net.CountNode();
  const t_keyMap& map = t_keyMap::GetInstance();
  int16_t ids[kMaxReadings];
  float weights[kMaxReadings];
  bool cover[kMaxReadings];
  for (int pos = 0; pos < n;) {
    if (keys[pos] == kSeparator) {
      ++pos;
      continue;
    }
    int end = pos + 1;
    while (end < n && keys[end] == kSeparator) ++end;
    // An lstring key: a 2-byte length, then the single char16_t.
    unsigned char key[4] = {2, 0, 0, 0};
    std::memcpy(key + 2, keys + pos, sizeof(char16_t));
    bool hasLonger = false;
    bool allCover = false;
    const int index = map.MatchPrefix(lock, key, hasLonger, allCover);
    if (index >= 0) {
      const int count = map.GetPy(err, lock, index, ids, weights, cover, kMaxReadings);
      for (int r = 0; r < count; ++r) m_net.AddArc(pos, end, 1, ids[r], weights[r] * kJianpinDamping, cover[r]);
    }
    pos = end;
  }
}

void t_pyNetMakerForSuperJP::CalcPrForeBack() {
  const int n = m_net.CountNode();
  if (n > 0) {
    m_net.SetPrFore(0, 1.0);
    for (int i = 1; i <= n; ++i) m_net.SetPrFore(i, 0);
  }
  for (int i = 0; i < n; ++i) {
    if (m_net.GetPrFore(i) == 0) continue;
    const auto head = m_net.GetHeadArcOutPos(i);
    // Every arc out of a node ends at the same node, so the first arc's end serves for all.
    if (*head == nullptr) continue;
    const int end = m_net.GetArcOut(i, head)->GetNodeEnd();
    float best = 0;
    for (auto pos = head; *pos != nullptr; pos = m_net.GetNextArcOutPos(i, pos))
      best = std::max(best, m_net.GetArcOut(i, pos)->GetPr());
    m_net.SetPrFore(end, m_net.GetPrFore(i) * static_cast<double>(best));
  }
  m_net.CalcPrBack(false);
}
