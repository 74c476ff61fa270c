// Access to the three headers of a user-dictionary image (image header,
// major header, minor block area). It borrows the image and owns nothing;
// the caller holds the global shared-memory lock while it reads or changes a
// live image. The layout is in t_usrDictLayout.h.
#pragma once

#include <cstdint>

#include "dict/t_usrDictLayout.h"

class t_UDHeaderMgr {
 public:
  // Lays out an empty image of totalSize bytes (a multiple of 8, at least
  // the headers and the minor block area) over a zeroed or dirty area.
  t_UDHeaderMgr(unsigned char* area, int32_t totalSize);
  // Attaches to an image laid out before.
  explicit t_UDHeaderMgr(unsigned char* area);

  // The smallest image: both headers and the minor block area.
  static constexpr int32_t c_minImageSize =
      n_usrDict::c_imageHeaderSize + n_usrDict::c_majHeaderSize + n_usrDict::c_minorSize;

  bool beValid() const;

  unsigned char* GetBase() const { return m_base; }
  t_UDImageHeader* GetHeader() const { return reinterpret_cast<t_UDImageHeader*>(m_base); }
  t_UDMajHeader* GetMajHeader() const {
    return reinterpret_cast<t_UDMajHeader*>(m_base + n_usrDict::c_imageHeaderSize);
  }
  unsigned char* GetMinHeader() const { return m_minor; }

  int32_t GetTotalSize() const { return GetHeader()->totalSize; }
  int32_t GetGateWay() const { return GetHeader()->gateway; }
  uint32_t GetPseudoTime() const { return GetHeader()->pseudoTime; }
  uint32_t GetFreqSum() const { return GetHeader()->freqSum; }
  void SetDirty() { GetHeader()->dirty = 1; }
  void UnsetDirty() { GetHeader()->dirty = 0; }
  bool IsDirty() const { return (GetHeader()->dirty & 0xFF) != 0; }
  bool IsForbidAdd() const { return GetHeader()->minorSize == 0; }

 private:
  unsigned char* m_base;
  unsigned char* m_minor;
};
