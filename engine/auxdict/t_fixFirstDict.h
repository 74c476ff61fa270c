// The fix-first words: per input string, the word the user pinned as its
// first candidate. The table (t_fixFirstDataHeader.h) lives in a renewable
// block built from the current engine user's "ruzu_fixFirst.bin" (else the
// system folder's read-only copy), grown when it fills up and rebuilt when
// the fix-first serial moves. One process-wide instance, used on the
// engine's thread. Get, Set and Delete run under the caller's shared-memory
// lock; Save and PrintAll take the locks themselves (process mutex, then
// shared memory).
#pragma once

#include "base/t_dictProcMutex.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_renewableMemory.h"
#include "base/t_renewerLoadAdp.h"
#include "base/t_shareMem.h"

class t_candEntry;

// Loads, checks and grows the table for the block.
class t_fixFirstRenewer : public t_renewerLoadAdp {
 public:
  t_fixFirstRenewer();

  // As the base, except that a damaged system copy is left where it is
  // and the table starts empty.
  bool Load(t_error& err, unsigned char*& data, unsigned long& size) override;
  // The file at path; a missing file gives the empty table of 32 items.
  bool Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) override;
  bool IsFull(const unsigned char* image, unsigned long size) override;
  bool ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                   unsigned long newSize) override;
  t_mutex* GetProcMutex() override { return m_mutex.GetProcMutex(); }

 private:
  t_dictProcMutex m_mutex;
};

class t_fixFirstDict : public t_renewableMemory {
 public:
  static t_fixFirstDict* Instance();
  static void DestroyInstance();

  t_fixFirstDict();
  ~t_fixFirstDict() override = default;

  // The pinned candidate of exactly this input, on the heap with its own
  // copies of the strings; null when there is none.
  bool Get(t_error& err, t_lockerMemSharable& lock, t_heap& heap, const char16_t* input, t_candEntry*& entry);
  // Pins word for input, replacing an earlier pin of input.
  bool Set(t_error& err, t_lockerMemSharable& lock, const char16_t* input, const unsigned char* word,
           const unsigned char* pys, const unsigned char* segs);
  // Removes the pin of input when it pins exactly word.
  bool Delete(t_error& err, t_lockerMemSharable& lock, const char16_t* input, const unsigned char* word, bool& deleted);
  // Writes the table to the current user's file; the caller holds no lock.
  bool Save(t_error& err);
  // Prints every pin to standard output.
  bool PrintAll(t_error& err);
  void setScript(bool on) { m_script = on; }

 private:
  bool m_script = false;

  // The renewer all tables of the process share.
  static t_fixFirstRenewer& Renewer();
};
