// A dictionary image in a named block that a loader (an i_renewable) fills
// from the dictionary's file, rebuilt whenever the version register's counter
// of its kind moves, and grown on demand. The payload is the image followed by
// a 64-byte zero guard. Owned by one dictionary; every call but the
// constructor is made on the dictionary's thread, and the image is used only
// while the caller holds the global shared-memory lock.
//
// Locks: the loader's process mutex first, then the shared-memory lock; a
// rebuild releases the caller's shared-memory lock, so callers fetch the
// image again with GetBasePtr after every release.
#pragma once

#include "base/t_dictMemory.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

class t_renewableMemory : public i_memory, public t_versionReg::t_interface {
 public:
  static constexpr unsigned long c_guardSize = 64;
  static constexpr int c_nameUnits = 260;

  // The block's base name: "???" for a null name, the name itself for the id
  // 0xFFFFFFFF, else the name followed by the id in lower-case hexadecimal.
  // Dictionary images live in blocks private to the process (each process
  // rebuilds its own from the file); an image that carries state between
  // processes asks for a shared block, which a second process adopts as it
  // finds it instead of rebuilding. Each version of a shared image has a
  // block file of its own; a version superseded by a newer one is removed
  // once no process maps it, by the process that moves past it or, when
  // another still maps it then, by the last one to leave it.
  t_renewableMemory(i_renewable* renewer, const char16_t* name, t_versionReg::t_serial serial, const unsigned int& id,
                    t_blockMode mode = t_blockMode::processPrivate);
  virtual ~t_renewableMemory();
  t_renewableMemory(const t_renewableMemory&) = delete;
  t_renewableMemory& operator=(const t_renewableMemory&) = delete;

  // With lock held: the current image, rebuilt first when its kind changed,
  // grown first when it is smaller than minSize or the loader finds it full.
  bool GetBasePtr(t_error& err, t_lockerMemSharable& lock, unsigned char*& image, unsigned long minSize) override;
  // The image's size in bytes, guard excluded.
  int GetSize() const override;
  bool IsValid() const override;
  void Destory() override;

  // Rebuilds the image from the file for counter value version.
  bool CBUpdate(t_error& err, int32_t version, bool flag) override;
  // With lock held: moves the image into a block of newSize bytes. The
  // counter of the kind moves, so other processes rebuild from the file;
  // this process keeps the image it grew.
  bool ReSize(t_error& err, t_lockerMemSharable& lock, unsigned long newSize, unsigned char** image);

  static void CreateMemoryName(char16_t* out, int units, const char16_t* name, int version);
  bool IsFull(t_lockerMemSharable&) { return false; }
  // Something wrote past the image into the guard.
  bool IsOutOfRange(t_lockerMemSharable& lock);
  // The image when a block is mapped and initialised; never rebuilds.
  unsigned char* GetCurrentBasePtr(t_lockerMemSharable& lock) const;

  // Moves the block's version word and the register's counter of the kind;
  // returns the counter's new value.
  int32_t Notify();
  // The block's init and version word: a change counter of the image.
  int32_t AddVer();
  int32_t GetVer(t_lockerMemSharable& lock);
  bool IsLocalNew(int32_t v);

  const char16_t* GetBaseName() const { return m_baseName; }

 private:
  unsigned char* Payload(const t_lockerMemSharable& lock) const;
  // Remembers the name of the shared block now mapped and removes the files
  // of its versions below `below` (0: below the newest one) that no process
  // maps.
  void RemoveSupersededBlocks(const char16_t* mappedName, int64_t below);

  i_renewable* m_renewer;  // not owned
  t_shareMem_t<t_lockerMemSharable> m_block;
  char16_t m_baseName[c_nameUnits] = {};
  char16_t m_blockName[c_nameUnits] = {};  // the shared block last mapped; empty for none
  t_blockMode m_mode;
};
