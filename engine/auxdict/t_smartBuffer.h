// A scratch buffer from malloc, freed when the owner goes out of scope; the
// buffer is null when malloc failed. Owned by one scope on one thread.
#pragma once

#include <cstddef>
#include <cstdlib>

class t_smartBuffer {
 public:
  explicit t_smartBuffer(std::size_t size) : m_data(static_cast<unsigned char*>(std::malloc(size))) {}
  ~t_smartBuffer() { std::free(m_data); }
  t_smartBuffer(const t_smartBuffer&) = delete;
  t_smartBuffer& operator=(const t_smartBuffer&) = delete;

  unsigned char* Get() const { return m_data; }

 private:
  unsigned char* m_data;
};
