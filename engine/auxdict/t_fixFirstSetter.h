// Pins and unpins words in a fix-first image (t_fixFirstDataHeader.h) whose
// items the loader has checked. Made afresh for each change, over the
// caller's image; the caller holds the lock that guards it.
#pragma once

#include "auxdict/t_fixFirstDataHeader.h"

class t_fixFirstSetter {
 public:
  explicit t_fixFirstSetter(t_fixFirstDataHeader& image) : m_image(image) {}

  // Pins word (with its pinyin and segmentation) for key, replacing an
  // earlier pin of key. The table is changed only when the whole pin fits:
  // false, with nothing changed, when it does not.
  bool SetFix(const char16_t* key, const unsigned char* word, const unsigned char* pys, const unsigned char* segs);
  // Removes the pin of key when it pins exactly word; true when removed.
  bool DeleteFix(const char16_t* key, const unsigned char* word);
  // No free item, or the string store has no room left.
  bool IsFull() const;

 private:
  // Byte count of the stored lstring at offset.
  int StoredLen(int32_t offset) const;

  t_fixFirstDataHeader& m_image;
  bool m_lastFitted = true;
};
