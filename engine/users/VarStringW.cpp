/*
 * Reads and writes the text byte by byte, low byte first, so the byte form may sit at any address.
 * Load copies it into the heap and adds a terminator; SetValue copies only when given a heap.
 */
#include "users/VarStringW.h"

#include "base/crt.h"

int VarStringW::Load(const void* data, unsigned long length, t_heap* heap) {
  if (data == nullptr || heap == nullptr || length < n_varBytes::c_leader) return -1;
  const std::uint32_t bytes = n_varBytes::GetU32(data);
  // An odd count cannot hold whole units and is malformed; for example, a count of 6 gives three
  // units and Load returns 10.
  if (bytes % 2 != 0 || bytes > length - n_varBytes::c_leader) return -1;
  const auto* src = static_cast<const unsigned char*>(data) + n_varBytes::c_leader;
  const std::uint32_t units = bytes / 2;
  // One extra unit holds the terminator that the byte form leaves out.
  auto* text = static_cast<char16_t*>(heap->Malloc((units + 1UL) * sizeof(char16_t)));
  if (text == nullptr) return -1;
  for (std::uint32_t i = 0; i < units; ++i) {
    text[i] = static_cast<char16_t>(src[2 * i] | src[2 * i + 1] << 8);
  }
  text[units] = 0;
  m_text = text;
  return static_cast<int>(n_varBytes::c_leader + bytes);
}

int VarStringW::Save(void* out) const {
  const std::size_t units = crt_wcslen(m_text);
  // The size is the prefix plus two bytes per unit, so three units give 10; with a null out it is
  // returned without writing.
  const int size = static_cast<int>(n_varBytes::c_leader + 2 * units);
  if (out == nullptr) return size;
  auto* dst = static_cast<unsigned char*>(out);
  n_varBytes::PutU32(dst, static_cast<std::uint32_t>(2 * units));
  for (std::size_t i = 0; i < units; ++i) {
    dst[n_varBytes::c_leader + 2 * i] = static_cast<unsigned char>(m_text[i]);
    dst[n_varBytes::c_leader + 2 * i + 1] = static_cast<unsigned char>(m_text[i] >> 8);
  }
  return size;
}

void VarStringW::SetValue(const char16_t* const& text, t_heap* heap) {
  m_text = heap != nullptr ? heap->SzDup(text) : text;
}

const char16_t* const* VarStringW::GetValue(int* length) const {
  if (length != nullptr) *length = static_cast<int>(crt_wcslen(m_text));
  return &m_text;
}
