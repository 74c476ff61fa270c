// The pool through which the syllable-string list and the word lattice obtain
// their records: objects are handed out uninitialised and all taken back at
// once by Clear. Owned by the conversion driver; one conversion thread.
#pragma once

template <typename T>
class i_objectBuffer {
 public:
  virtual void Clear() = 0;
  // Room for one new, uninitialised object; null when exhausted.
  virtual T* ConsumeNew() = 0;
  // Objects handed out since the last Clear.
  virtual unsigned Used() const = 0;

 protected:
  ~i_objectBuffer() = default;
};
