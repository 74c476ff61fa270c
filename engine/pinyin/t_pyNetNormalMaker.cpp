#include "pinyin/t_pyNetNormalMaker.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "dict/t_sysCopusPy.h"
#include "pinyin/t_keyMap.h"

namespace {

constexpr char16_t kSeparator = u'\'';
constexpr double kStepDamping = 0.999;

// An lstring of the count keys at keys.
void MakeKey(unsigned char* out, const char16_t* keys, int count) {
  const auto bytes = static_cast<uint16_t>(2 * count);
  std::memcpy(out, &bytes, sizeof(bytes));
  std::memcpy(out + 2, keys, bytes);
}

}  // namespace

t_pyNetNormalMaker::t_pyNetNormalMaker(t_error& err, t_heap& heap, t_lockerMemSharable& lock, const char16_t* keys,
                                       int keyCount, bool bTolerant, bool bHopUnreached)
    : m_net(heap, lock, keys, keyCount), m_bTolerant(bTolerant) {
  if (keys == nullptr) return;
  DoParse(err, lock, keys, keyCount == 1, bHopUnreached);
  if (m_bTolerant) m_net.InsertEngPyArc(keys, m_net.CountNode());
}

void t_pyNetNormalMaker::DoParse(t_error& err, t_lockerMemSharable& lock, const char16_t* keys, bool bSingleKey,
                                 bool bHopUnreached) {
  CreatePyNetworkHopCoverable(err, lock, keys, bSingleKey, bHopUnreached);
  m_net.CalcPrBack(m_bTolerant);
  RemoveDeleted();
  if (!m_bTolerant) {
    PurgeUnusedArc();
    RemoveDeleted();
  }
}

void t_pyNetNormalMaker::InitPrFore() {
  const int n = m_net.CountNode();
  if (n < 1) return;
  m_net.SetPrFore(0, 1.0);
  for (int i = 1; i <= n; ++i) m_net.SetPrFore(i, 0);
}

void t_pyNetNormalMaker::CreatePyNetworkHopCoverable(t_error& err, const t_lockerMemSharable& lock,
                                                     const char16_t* keys, bool bSingleKey, bool bHopUnreached) {
  const int n = m_net.CountNode();
  InitPrFore();
  const t_keyMap& map = t_keyMap::GetInstance();
  int16_t ids[c_maxReadings];
  float weights[c_maxReadings];
  bool cover[c_maxReadings];
  unsigned char key[2 + 2 * c_maxKeyLen];
  int reach = 0;
  int fullEnd = 0;

  // Raises forward(end) by the step from pos with weight w.
  auto raise = [&](int pos, int end, float w) {
    const double candidate = m_net.GetPrFore(pos) * static_cast<double>(w) * kStepDamping;
    if (candidate <= m_net.GetPrFore(end)) return false;
    m_net.SetPrFore(end, candidate);
    return true;
  };

  for (int pos = 0; pos < n; ++pos) {
    if (keys[pos] == kSeparator) continue;
    bool hop = false;
    if (m_net.GetPrFore(pos) == 0) {
      if (!m_bTolerant) continue;
      if (pos < reach) {
        if (!bHopUnreached) continue;
        hop = true;
      }
    }

    // prefixIndex[j]: the key record of the j keys from pos, kept only where
    // that prefix reached beyond every full reading so far.
    int prefixIndex[c_maxKeyLen + 2];
    std::fill(std::begin(prefixIndex), std::end(prefixIndex), -1);
    int end = pos + 1;
    int skipped = 0;
    bool separatorSeen = false;
    for (int j = 1; end <= n && j <= c_maxKeyLen; ++j, ++end) {
      while (end < n && keys[end] == kSeparator) {
        separatorSeen = true;
        ++skipped;
        ++end;
      }
      if (j == 1 && keys[pos] >= u'A' && keys[pos] <= u'Z') {
        m_net.AddArc(pos, end, 1, t_sysCopusPy::IdEng(keys[pos]), 1.0f, false);
        break;
      }
      MakeKey(key, keys + pos, j);
      bool hasLonger = false;
      bool allCover = false;
      const int index = map.MatchPrefix(lock, key, hasLonger, allCover);
      if (index != -1) {
        if (!allCover) {
          const int count = map.GetPy(err, lock, index, ids, weights, cover, c_maxReadings);
          float best = 0;
          for (int r = 0; r < count; ++r) {
            if (cover[r]) continue;
            if (!hop && end > fullEnd && (j > 1 || bSingleKey)) fullEnd = end;
            m_net.AddArc(pos, end, j, ids[r], weights[r], false);
            best = std::max(best, weights[r]);
          }
          if (raise(pos, end, best) && end > reach && !hop) reach = end;
        }
        if (end > fullEnd) prefixIndex[j] = index;
      }
      if (!hasLonger || separatorSeen) break;
    }
    end = skipped == 0 ? std::min(end, n) : end - skipped;

    // Abbreviated readings only where no full reading reaches.
    for (int e = std::max(pos, fullEnd) + 1; e <= end; ++e) {
      const int length = e - pos;
      if (length > c_maxKeyLen || prefixIndex[length] == -1) continue;
      int arcEnd = e;
      if (skipped != 0 && e == end) arcEnd = e + skipped;
      const int count = map.GetPy(err, lock, prefixIndex[length], ids, weights, cover, c_maxReadings);
      float best = 0;
      for (int r = 0; r < count; ++r) {
        if (!cover[r]) continue;
        m_net.AddArc(pos, arcEnd, length, ids[r], weights[r], true);
        best = std::max(best, weights[r]);
      }
      if (raise(pos, arcEnd, best) && arcEnd > reach) reach = arcEnd;
      if (arcEnd != e) break;
    }
  }
}

void t_pyNetNormalMaker::PurgeUnusedArc() {
  const int n = m_net.CountNode();
  const int effect = m_net.CountEffectNode();
  for (int j = 0; j < n; ++j) {
    if (m_net.GetPrFore(j) > 0 || (m_bTolerant && j > effect)) continue;
    for (auto pos = m_net.GetHeadArcOutPos(j); *pos != nullptr; pos = m_net.GetNextArcOutPos(j, pos))
      m_net.GetArcOut(j, pos)->SetRemove();
  }
  for (int i = n; i >= 1; --i) {
    if (m_net.GetPrBack(i) > 0) continue;
    for (auto pos = m_net.GetHeadArcInPos(i); *pos != nullptr; pos = m_net.GetNextArcInPos(i, pos))
      m_net.GetArcIn(i, pos)->SetRemove();
  }
}

void t_pyNetNormalMaker::RemoveDeleted() {
  const int n = m_net.CountNode();
  for (int j = 0; j < n; ++j) {
    for (auto pos = m_net.GetHeadArcOutPos(j); *pos != nullptr;) {
      if (m_net.GetArcOut(j, pos)->IsRemoved())
        m_net.RemoveArcOut(j, pos);
      else
        pos = m_net.GetNextArcOutPos(j, pos);
    }
  }
  for (int i = n; i >= 1; --i) {
    for (auto pos = m_net.GetHeadArcInPos(i); *pos != nullptr;) {
      if (m_net.GetArcIn(i, pos)->IsRemoved())
        m_net.RemoveArcIn(i, pos);
      else
        pos = m_net.GetNextArcInPos(i, pos);
    }
  }
}
