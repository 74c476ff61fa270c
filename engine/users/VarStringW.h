// A 16-bit text as an account-file value: a 32-bit byte count, then the
// UTF-16LE units without terminator. Texts loaded, or set with a heap, are
// copied into that heap and live as long as it; set without a heap, the
// caller's pointer is kept. Owned by its record; one thread at a time.
#pragma once

#include "users/VarBase.h"

class VarStringW final : public VarBase, public VarType<const char16_t*> {
 public:
  // Needs a heap for the copy: without one, a load is malformed (-1).
  int Load(const void* data, unsigned long length, t_heap* heap) override;
  int Save(void* out) const override;
  void Reset() override { m_text = nullptr; }
  void SetValue(const char16_t* const& text, t_heap* heap) override;
  // length receives the text's units (0 for none).
  const char16_t* const* GetValue(int* length) const override;
  const char16_t* Get() const { return m_text; }

 private:
  const char16_t* m_text = nullptr;
};
