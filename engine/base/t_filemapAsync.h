// A dictionary image that its subclass builds itself (CBAsyncLoad, writing
// into a block from AllocateBuffer), rebuilt whenever the version register's
// counter of its kind moves. The block is private to the process: every
// process builds its own image from its own files. Owned by one dictionary;
// called on the dictionary's thread. Locks: the dictionary mutex first, then
// the global shared-memory lock, which CBAsyncLoad runs without.
#pragma once

#include <cstdint>

#include "base/t_dictMemory.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

class t_filemapAsync : public t_versionReg::t_interface {
 public:
  static constexpr int c_nameUnits = 260;

  // The name is kept lower-cased with its first letter upper-cased
  // ("mem_user_dict" becomes "Mem_user_dict").
  t_filemapAsync(const char16_t* name, t_versionReg::t_serial serial);
  virtual ~t_filemapAsync();
  t_filemapAsync(const t_filemapAsync&) = delete;
  t_filemapAsync& operator=(const t_filemapAsync&) = delete;

  // Opens the dictionary mutex "<name>.mutex.zevraime".
  bool Create(t_error& err, t_lockerMemSharable& lock);
  bool CBUpdate(t_error& err, int32_t version, bool flag) override;
  // Rebuilds the image for counter value version in the calling thread. A
  // failed load keeps the previous image.
  bool ThisThread(t_error& err, int32_t version);

  // Builds the image: reads the data and fills the buffer of AllocateBuffer.
  // Runs with the dictionary mutex held and the shared-memory lock released.
  // Succeeding without a buffer keeps the current image.
  virtual bool CBAsyncLoad(t_error& err) = 0;
  // A zero-filled buffer of size bytes for the image being built; null
  // outside CBAsyncLoad or when no block can be made.
  unsigned char* AllocateBuffer(t_error& err, int size);

  // The image under the shared-memory lock; the constant form is null when
  // no image is mapped.
  const unsigned char* GetBasePtr(const t_lockerMemSharable& lock) const;
  unsigned char* GetBasePtr(const t_lockerMemSharable& lock);
  // The image's size in bytes, 0 when none is mapped.
  uint32_t GetSize() const { return m_block.IsValid() ? m_block.GetSize() : 0; }
  bool IsValid() const { return m_block.IsValid(); }
  bool IsInited(t_lockerMemSharable& lock) const;
  void Destroy();

  const char16_t* GetName() const { return m_name; }

 private:
  // Forgets the block being built.
  void DropPending(t_shareMem_t<t_lockerMemSharable>& fresh);

  t_mutex m_mutex{2};
  char16_t m_name[c_nameUnits] = {};
  t_shareMem_t<t_lockerMemSharable> m_block;
  char16_t m_blockName[c_nameUnits] = {};
  uint32_t m_allocatedSize = 0;
  // The block and the released memory lock of the load in progress; set
  // only while CBAsyncLoad runs.
  t_shareMem_t<t_lockerMemSharable>* m_pendingBlock = nullptr;
  t_lockerMemSharable* m_pendingLock = nullptr;
};
