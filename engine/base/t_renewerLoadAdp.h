// Loader base for a dictionary image read from a data file of the current
// engine user (falling back, when asked, to the system folder's copy). A
// file that fails to load is moved aside into the "Backup" folder and the
// image is built from a second load of the now missing file. Usually a
// static object of the dictionary; used on the dictionary's thread.
#pragma once

#include "base/t_dictMemory.h"

class t_renewerLoadAdp : public i_renewable {
 public:
  // fileName is kept, not copied (a literal of the subclass).
  t_renewerLoadAdp(const char16_t* fileName, bool fallBackToSystem);
  ~t_renewerLoadAdp() override = default;

  bool Load(t_error& err, unsigned char*& data, unsigned long& size) override;
  bool PrepareLoadPath(t_error& err) override;
  // Reads the file at path into a buffer from malloc; a missing file gives
  // the dictionary's empty image.
  virtual bool Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) = 0;

  // The current user's copy of the file; with fallBackToSystem, the system
  // folder's when the user has none.
  bool GetFileNameOfCurrentAccount(t_error& err, t_path& path, bool fallBackToSystem);
  const t_path& GetLoadPath() const { return m_loadPath; }

 private:
  // Runs the subclass's Load; a failed one leaves no buffer behind.
  bool LoadOnce(t_error& err, unsigned char*& data, unsigned long& size);

  const char16_t* m_fileName;
  bool m_fallBackToSystem;
  t_path m_loadPath;
};
