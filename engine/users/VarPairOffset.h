// One entry of the property directory of user.dat: a property index and the
// offset of its value from the start of the payload, two 4-byte ints. Lives
// in the heap of the file that loads or writes the directory.
#pragma once

#include "users/VarSimple.h"

class VarPairOffset {
 public:
  int GetIndex() const { return m_index.Get(); }
  int GetOffset() const { return m_offset.Get(); }
  void Set(int index, int offset) {
    m_index.SetValue(index);
    m_offset.SetValue(offset);
  }

  int Load(const void* data, unsigned long length, t_heap* heap) {
    const int a = m_index.Load(data, length, heap);
    if (a < 0) return -1;
    const int b =
        m_offset.Load(static_cast<const unsigned char*>(data) + a, length - static_cast<unsigned long>(a), heap);
    return b < 0 ? -1 : a + b;
  }
  int Save(void* out) const {
    const int a = m_index.Save(out);
    return a + m_offset.Save(out != nullptr ? static_cast<unsigned char*>(out) + a : nullptr);
  }

 private:
  VarSimple<int, 0> m_index;
  VarSimple<int, 0> m_offset;
};
