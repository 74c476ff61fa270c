// Loader base for read-only dictionary data shipped in the system folder,
// which the current engine user may override with a copy in the user's
// folder. A static image never grows. A user copy that fails to load is
// deleted, so the next rebuild uses the system copy. Usually a static object
// of the dictionary; used on the dictionary's thread.
#pragma once

#include "base/t_dictMemory.h"

class t_renewerStaticMemAdp : public i_renewable {
 public:
  // fileName is kept, not copied (a literal of the subclass).
  t_renewerStaticMemAdp(const char16_t* fileName, bool preferAccountCopy);
  ~t_renewerStaticMemAdp() override = default;

  bool Load(t_error& err, unsigned char*& data, unsigned long& size) override;
  bool PrepareLoadPath(t_error& err) override;
  bool IsFull(const unsigned char* image, unsigned long size) override;
  bool ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize, unsigned char* newImage,
                   unsigned long newSize) override;
  // Reads the file at path into a buffer from malloc.
  virtual bool Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) = 0;

  // Deletes the user's copy when the image came from it.
  void DeleteFileIfFailFromUsr();
  const t_path& GetLoadPath() const { return m_loadPath; }
  bool IsLoadedFromAccount() const { return m_loadedFromAccount; }

 private:
  const char16_t* m_fileName;
  bool m_preferAccountCopy;
  bool m_loadedFromAccount = false;
  t_path m_loadPath;
};
