// Shared helpers of the syllable-network tests: the process's key map built
// from the shipped rules over the 413 syllables, syllable ids by spelling,
// and the arcs of a node as plain records for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/t_shareMem.h"
#include "keymap_fixture.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_pyNetwork.h"

namespace pynettest {

inline int Id(const std::u16string& spelling) { return keymaptest::Syllables().FindId(spelling); }

// Builds the process's key map once with the default settings.
inline void UseDefaultKeyMap() {
  static const bool built = [] {
    static const t_keyMapSettings settings = keymaptest::DefaultSettings();
    t_keyMap& map = t_keyMap::GetInstance();
    map.SetSource(
        [](t_keyMapSettings& s) {
          s = settings;
          return true;
        },
        &keymaptest::Syllables());
    t_error err;
    return map.Create(err) && map.CheckVersion(err, false);
  }();
  ASSERT_TRUE(built);
}

struct t_arcView {
  int start, end, keys, py;
  bool covered;
  bool operator==(const t_arcView&) const = default;
  bool operator<(const t_arcView& o) const {
    return std::tie(start, end, py, keys, covered) < std::tie(o.start, o.end, o.py, o.keys, o.covered);
  }
};

inline void PrintTo(const t_arcView& a, std::ostream* os) {
  *os << a.start << "->" << a.end << " py " << a.py << " keys " << a.keys << (a.covered ? " covered" : "");
}

// The out-arcs of node i in list order.
inline std::vector<t_arcView> ArcsOut(const t_pyNetwork& net, int i) {
  std::vector<t_arcView> out;
  for (auto pos = net.GetHeadArcOutPos(i); *pos != nullptr; pos = net.GetNextArcOutPos(i, pos)) {
    const auto* a = net.GetArcOut(i, pos);
    out.push_back({a->GetNodeStart(), a->GetNodeEnd(), a->GetPyLen(), a->GetPy(), a->IsCovered()});
  }
  return out;
}

// Every arc of the network, sorted.
inline std::vector<t_arcView> AllArcs(const t_pyNetwork& net) {
  std::vector<t_arcView> out;
  for (int i = 0; i < net.CountNode(); ++i) {
    auto arcs = ArcsOut(net, i);
    out.insert(out.end(), arcs.begin(), arcs.end());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The hanzi-syllable arcs only, sorted.
inline std::vector<t_arcView> HanziArcs(const t_pyNetwork& net) {
  std::vector<t_arcView> out;
  for (const t_arcView& a : AllArcs(net))
    if (a.py >= 0 && a.py <= 412) out.push_back(a);
  return out;
}

}  // namespace pynettest
