// The English translation dictionary: English word -> two texts (the first
// shown beside an English candidate). The system folder's
// "ruzu_engtra.bin", read whole into a private named block and reloaded when
// the English translation serial moves. One process-wide instance
// (GetInstance); lookups run under the caller's shared-memory lock.
//
// File (little-endian): magic 0x01332C00 at 16; offsets of the letter
// index, the word table and the record area at 32, 36 and 40. Letter index:
// 6 bytes per first UTF-16 unit (int32 first word number, int16 count).
// Word table: int32 record offset per word, words of one first unit
// consecutive and in lstring order. Record: word, first text, second text,
// three lstrings. Every read is bounded by the file size; a shipped file
// that fails the check is refused but never deleted.
#pragma once

#include <cstdint>

#include "base/t_filemapAsync.h"
#include "base/t_heap.h"
#include "base/t_path.h"

class t_engtraDict_ng : public t_filemapAsync {
 public:
  static constexpr uint32_t c_magic = 0x01332C00;
  static constexpr uint32_t c_headerSize = 44;

  static t_engtraDict_ng* GetInstance();

  t_engtraDict_ng();
  ~t_engtraDict_ng() override = default;

  // The system's translation file; the user's folder plays no part.
  bool GetCurrentFileName(t_error& err);
  bool IsDictExist();
  bool CBAsyncLoad(t_error& err) override;
  bool ReBindMem(t_error&, const unsigned char*, uint32_t) { return true; }
  // The two texts of word as lstrings allocated (zeroed, and followed by a
  // zero unit) from heap; false when the word is not there.
  bool GetWordData(t_error& err, t_lockerMemSharable& lock, t_heap& heap, const unsigned char* word,
                   unsigned char*& first, unsigned char*& second);

  // A file image passes the header check.
  static bool CheckImage(const unsigned char* image, uint64_t size);

 private:
  t_path m_fileName;
};
