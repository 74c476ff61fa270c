// The deleted-word dictionary: the words the user removed from candidate
// lists, kept as the image of t_delWordDictHeader.h in a renewable block
// built from the current engine user's "ruzu_delWord.bin", grown when it
// fills up and rebuilt when the deleted-word serial moves. One process-wide
// instance (Instance), used on the engine's thread. Add, Delete,
// CheckVersion and Query run under the caller's shared-memory lock; Save and
// Reset take the locks themselves (process mutex, then shared memory).
//
// Query answers from the image kept by the last CheckVersion: the conversion
// core checks once per conversion and then asks for every candidate.
#pragma once

#include "auxdict/t_delWordDictHeader.h"
#include "base/t_dictProcMutex.h"
#include "base/t_error.h"
#include "base/t_renewableMemory.h"
#include "base/t_renewerLoadAdp.h"
#include "base/t_shareMem.h"

// Loads, checks and grows the image for the block.
class t_delWordRenewer : public t_renewerLoadAdp {
 public:
  t_delWordRenewer();
  using t_renewerLoadAdp::Load;
  // The text file, else a version 4.0 file converted.
  bool Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) override;
  bool IsFull(const unsigned char* image, unsigned long size) override;
  bool ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                   unsigned long newSize) override;
  t_mutex* GetProcMutex() override { return m_mutex.GetProcMutex(); }

 private:
  t_dictProcMutex m_mutex;
};

class t_delWordDict : public t_renewableMemory {
 public:
  static t_delWordDict* Instance();
  static void DestroyInstance();

  t_delWordDict();
  ~t_delWordDict() override = default;

  // The reading is not used. False when the word could not be stored.
  bool Add(t_error& err, t_lockerMemSharable& lock, const unsigned char* reading, const unsigned char* word);
  bool Delete(t_error& err, t_lockerMemSharable& lock, const unsigned char* reading, const unsigned char* word);
  bool Reset(t_error& err);
  bool Save(t_error& err);
  // Brings the image up to date and keeps it for Query; available tells
  // whether there is an image.
  bool CheckVersion(t_error& err, t_lockerMemSharable& lock, bool& available);
  bool Query(t_error& err, const unsigned char* word, bool& deleted) const;
  bool QueryAllCands(t_error&) const { return t_error::SUCCEED(); }

 private:
  // GetBasePtr, keeping the pointer that Query uses on the current image.
  bool Access(t_error& err, t_lockerMemSharable& lock, unsigned char*& image, unsigned long minSize);

  const t_delWordDictHeader* m_checked = nullptr;

  // The renewer all tables of the process share.
  static t_delWordRenewer& Renewer();
};
