// A syllable network that takes over the nodes of another by copying the
// node records; the arc lists are then shared with the source, so the copy
// must not outlive the heap holding the arcs. Conversion thread only.
#pragma once

#include "pinyin/t_pyNetwork.h"

class t_pyNetByCopy {
 public:
  explicit t_pyNetByCopy(t_heap& heap) : m_net(heap) {}

  // False when src has no keys or no nodes.
  bool CopyPointerFrom(const t_pyNetwork& src) { return m_net.CopyPointerFrom(src); }
  t_pyNetwork& GetNetwork() { return m_net; }
  const t_pyNetwork& GetNetwork() const { return m_net; }

 private:
  t_pyNetwork m_net;
};
