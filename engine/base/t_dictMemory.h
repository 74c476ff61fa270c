// The small interfaces through which a dictionary exposes what its memory
// image needs: its cross-process lock, its loader, and its save and upload
// operations. The dictionary owns the objects that implement them; the image
// classes (t_renewableMemory, t_filemapAsync, t_attacher) only borrow them
// and call them on the thread that uses the dictionary.
#pragma once

#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_path.h"

class t_lockerMemSharable;

class i_lockable {
 public:
  // The lock that serialises loading and saving of one dictionary's file
  // across every engine process of the user.
  virtual t_mutex* GetProcMutex() = 0;
  virtual ~i_lockable() = default;
};

class i_loadable {
 public:
  // Reads the image into a buffer from malloc (the caller frees it).
  virtual bool Load(t_error& err, unsigned char*& data, unsigned long& size) = 0;
  // Finds the file that the next Load reads.
  virtual bool PrepareLoadPath(t_error& err) = 0;
  virtual ~i_loadable() = default;
};

class i_renewable : public i_loadable, public i_lockable {
 public:
  // The image asks for a larger block.
  virtual bool IsFull(const unsigned char* image, unsigned long size) = 0;
  // Moves an image into a larger block.
  virtual bool ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                           unsigned long newSize) = 0;
};

class i_savable : public i_lockable {
 public:
  virtual bool Save(t_error& err, t_mutex::t_locker& locker, t_path& path) = 0;
  virtual const char16_t* GetDefaultFileName() = 0;
};

class i_uploadable : public i_savable {
 public:
  virtual bool Merge(t_error& err, t_mutex::t_locker& locker, t_path& a, t_path& b, t_path& c) = 0;
  virtual const char16_t* GetServerFileName() = 0;
  virtual int Notify() = 0;
  virtual const char16_t* GetNameAbbr() = 0;
};

// A dictionary image in a named block, used under the global shared-memory
// lock. Not deleted through this interface.
class i_memory {
 public:
  virtual bool GetBasePtr(t_error& err, t_lockerMemSharable& lock, unsigned char*& image, unsigned long minSize) = 0;
  virtual int GetSize() const = 0;
  virtual bool IsValid() const = 0;
  virtual void Destory() = 0;

 protected:
  ~i_memory() = default;
};
