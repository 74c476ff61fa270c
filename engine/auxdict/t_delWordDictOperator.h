// The operations on one deleted-word image (layout in t_delWordDictHeader.h):
// add, delete, look up, empty, compact and save. A view over the caller's
// memory; the caller holds whatever lock guards that memory.
#pragma once

#include "auxdict/t_delWordDictHeader.h"
#include "base/t_error.h"
#include "base/t_path.h"

class t_delWordDictOperator {
 public:
  explicit t_delWordDictOperator(t_delWordDictHeader* image) : m_image(image) {}

  // Puts the word in its place. False for a missing word, and when the
  // image has no slot or no data room for it (the word is then not stored).
  bool Add(t_error& err, const unsigned char* word);
  // Takes the word out; its bytes stay until the next compaction.
  bool Delete(t_error& err, const unsigned char* word);
  // A single character other than an ASCII letter is never reported.
  bool QueryCand(const unsigned char* word, bool& found) const;
  // Empties the image in place: one slot and a 512-byte data area.
  bool Reset(t_error& err, unsigned long memSize);
  // Copies the entries in slot order into a fresh data area.
  bool CompressDelWordDict(t_error& err);
  // Compacts (when words were deleted) and writes the text file.
  bool Save(t_error& err, unsigned long memSize, const t_path& path);

  // The room a word of this many bytes needs: its slot and its bytes.
  static bool Fits(const t_delWordDictHeader& h, int bytes) {
    return h.count < h.capacity && static_cast<long long>(h.used) + 2 + bytes <= h.dataSize;
  }
  static bool IsDeletableSingleChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

 private:
  t_delWordDictHeader* m_image;
};
