// The quick-input system table: ready-made texts (symbols, emoticons,
// character art, date and time templates) offered along with the candidate
// words that trigger them. The system folder's "ruzu_quick.bin" is mapped
// read-only and checked whole when attached, so queries need no lock. One
// process-wide instance; Attach runs under the shared-memory lock, queries
// on the engine's thread. Results live on the caller's heap.
#pragma once

#include "auxdict/t_quickFileHeader.h"
#include "auxdict/t_quickInputEntry.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_shareMem.h"

class t_quickInputDict {
 public:
  static t_quickInputDict* Instance();
  static void DestroyInstance();

  t_quickInputDict() = default;
  t_quickInputDict(const t_quickInputDict&) = delete;
  t_quickInputDict& operator=(const t_quickInputDict&) = delete;

  // Maps the file, replacing an earlier mapping; a file that fails its
  // checks is not kept.
  bool Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path);
  const unsigned char* GetBasePtr() const { return m_image; }

  // Entries whose texts contain text (type 3 left out), in file order.
  bool MatchByString(t_error& err, t_heap& heap, const char16_t* text, t_quickInputEntry**& out, int& count) const;
  // Entries of a type (0 to 4); a negative second- or third-level type
  // matches every value.
  bool MatchByType(t_error& err, t_heap& heap, int type, int typeL2, int typeL3, t_quickInputEntry**& out,
                   int& count) const;
  // Entries triggered by word, in trigger order.
  bool MatchByCand(t_error& err, t_heap& heap, const unsigned char* word, t_quickInputEntry**& out, int& count) const;
  // Data item index as an entry whose texts point into the mapping.
  bool GetByDataIndex(t_error& err, int index, t_quickInputEntry& entry) const;

  // The data indexes of the triggers equal to word: [first, end) of the
  // trigger index; empty when none (or nothing is mapped).
  void FindTriggers(const unsigned char* word, int& first, int& end) const;
  int TriggerData(int trigger) const { return Triggers()[trigger].m_data; }
  // The content of an entry of this table to commit now: a date and time
  // template ("#" and macros) expanded on the heap, else the content itself.
  static const unsigned char* ContentNow(t_heap& heap, const t_quickInputEntry& entry);

 private:
  const t_quickFileHeader* Header() const { return reinterpret_cast<const t_quickFileHeader*>(m_image); }
  const t_quickTrigerIndex* Triggers() const {
    return reinterpret_cast<const t_quickTrigerIndex*>(m_image + Header()->m_trigerOffset);
  }
  const t_quickDataInFile* Data() const {
    return reinterpret_cast<const t_quickDataInFile*>(m_image + Header()->m_dataOffset);
  }
  const unsigned char* Str(int32_t offset) const;
  // Every offset, count and order of a mapped image of size bytes.
  static bool CheckImage(const unsigned char* image, unsigned long size);
  void CopyEntry(int index, t_quickInputEntry& entry) const;
  // The entries of the data indexes, on the heap (time templates expanded).
  t_quickInputEntry** Load(t_heap& heap, const int* indexes, int n, int& count) const;

  t_fileMapping_t<t_lockerMemSharable> m_map;
  const unsigned char* m_image = nullptr;
};
