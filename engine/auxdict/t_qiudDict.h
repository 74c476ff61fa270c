// The quick-input usage records: which quick-input texts the current engine
// user chose and when, so that the latest can be offered first. The image
// (t_qiudHeader.h) lives in a renewable block built from the user's
// "ruzu_qiud.bin" (no system copy), grown when it fills up and rebuilt when
// the usage-record serial moves. One process-wide instance, used on the
// engine's thread. Add, AddBySysDict and GetLastUsed run under the caller's
// shared-memory lock; Save takes the locks itself (process mutex, then
// shared memory).
#pragma once

#include <cstdint>

#include "auxdict/t_quickInputEntry.h"
#include "base/t_dictProcMutex.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_renewableMemory.h"
#include "base/t_renewerLoadAdp.h"
#include "base/t_shareMem.h"

// Loads, checks and grows the image for the block.
class t_qiudRenewer : public t_renewerLoadAdp {
 public:
  t_qiudRenewer();
  using t_renewerLoadAdp::Load;
  // The file at path; a missing file gives the empty table of 32 records.
  bool Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) override;
  bool IsFull(const unsigned char* image, unsigned long size) override;
  bool ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                   unsigned long newSize) override;
  t_mutex* GetProcMutex() override { return m_mutex.GetProcMutex(); }
  void ForceFull() { m_forceFull = true; }

 private:
  bool m_forceFull = false;
  t_dictProcMutex m_mutex;
};

class t_qiudDict : public t_renewableMemory {
 public:
  static t_qiudDict* Instance();
  static void DestroyInstance();

  t_qiudDict();
  ~t_qiudDict() override = default;

  // Records a use at time (seconds since 1970) of a content with its two
  // descriptive texts (lstrings, the texts may be null). Type 3 (date and
  // time templates) is not recorded.
  bool Add(t_error& err, t_lockerMemSharable& lock, int32_t type, int32_t value, const unsigned char* text1,
           const unsigned char* text2, const unsigned char* content, int32_t time);
  // Records a use of the system table's entry index; a negative index
  // records nothing.
  bool AddBySysDict(t_error& err, t_lockerMemSharable& lock, int index, int32_t time);
  // The latest uses, newest first (see t_qiudDictOperator::GetLastUsed).
  bool GetLastUsed(t_error& err, t_lockerMemSharable& lock, t_heap& heap, bool onlyArt, t_quickInputEntry**& out,
                   int max, int& count);
  // Writes the records to the current user's file when a use was added
  // since they were loaded; the caller holds no lock.
  bool Save(t_error& err);

 private:
  // The renewer all tables of the process share.
  static t_qiudRenewer& Renewer();
};
