/*
 * Lays out a new user-dictionary image, or attaches to one already laid out. A new layout writes
 * the image header, zeroes the major header and places the minor header at the gateway.
 */
#include "dict/t_UDHeaderMgr.h"

#include <cstring>

using namespace n_usrDict;

t_UDHeaderMgr::t_UDHeaderMgr(unsigned char* area, int32_t totalSize) : m_base(area) {
  t_UDImageHeader* h = GetHeader();
  h->totalSize = totalSize;
  // The minor block area takes the last c_minorSize bytes, so totalSize equals gateway plus
  // minorSize and beValid holds right after this constructor.
  h->gateway = totalSize - c_minorSize;
  h->minorSize = c_minorSize;
  h->pseudoTime = 1;
  h->freqSum = 0;
  h->dirty = 0;
  h->activity = 0;
  h->rubbish = 0;
  std::memset(GetMajHeader(), 0, sizeof(t_UDMajHeader));
  GetMajHeader()->pyBlockPos = c_majHeaderSize;
  m_minor = m_base + h->gateway;
  std::memset(m_minor, 0, c_minorHeaderSize);
}

// Attaching takes the gateway from the header in place, so area must already hold a laid-out
// image.
t_UDHeaderMgr::t_UDHeaderMgr(unsigned char* area) : m_base(area), m_minor(area + GetHeader()->gateway) {}

bool t_UDHeaderMgr::beValid() const { return GetHeader()->totalSize == GetHeader()->gateway + GetHeader()->minorSize; }
