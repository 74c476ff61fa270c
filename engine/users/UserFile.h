// The encrypted envelope of the account files (acc.dat, user.dat): a plain
// image of the file kept in memory, moved to and from disk as
//   16 random bytes (the CBC initialisation vector, in clear),
//   a 16-byte header ("User", image length mod 16, checksum bit),
//   the MD5 of the image when the checksum bit is set,
//   the image, zero-padded to whole blocks,
// all in one AES-128-CBC chain under the 16-byte key the owner sets. A
// derived class fills the image from its properties before a save
// (Property2Data) and parses it after a load (Data2Property). The file is
// replaced through side files and a move. Owned by the user manager; used
// only under its user locks, whose held locker Load and Save receive.
#pragma once

#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_path.h"

class UserFile {
 public:
  static constexpr int c_keySize = 16;
  static constexpr int c_block = 16;

  UserFile() = default;
  UserFile(const UserFile&) = delete;
  UserFile& operator=(const UserFile&) = delete;
  virtual ~UserFile();

  virtual bool Load(t_error& err, t_mutex::t_locker& locker);
  virtual bool Save(t_error& err, t_mutex::t_locker& locker);
  // Builds the plain image (through SetData) from the properties.
  virtual void Property2Data() {}
  // Parses the plain image into the properties; false when it is malformed.
  virtual bool Data2Property() { return true; }
  virtual void DestroyProperty() {}

  void SetPasswd(const unsigned char* key);
  void SetFileName(const t_path& path) { m_path = path; }
  void Init(const t_path& path, const unsigned char* key);
  const t_path& GetFileName() const { return m_path; }

  const unsigned char* GetData(int* length) const;
  // Copies length bytes into a fresh zero-filled image of whole blocks.
  void SetData(const void* data, int length);
  void DestroyData();

  void SetCheckSum(bool on) { m_checkSum = on; }
  bool UseCheckSum() const { return m_checkSum; }
  void SetInited(bool on) { m_inited = on; }
  bool IsInited() const { return m_inited; }

  // Envelope of length image bytes into out; the envelope's size, or -1 when
  // capacity is too small. A null out only returns the size.
  int EncMem(unsigned char* out, int capacity, const unsigned char* in, int length);
  // The image of a size-byte envelope into out; its length, or -1 when the
  // envelope is damaged, was made under another key or does not fit. A null
  // out returns the buffer size the caller must supply.
  int DecMem(unsigned char* out, int capacity, const unsigned char* in, int size);

  static constexpr int Ceil(int n, int m) { return m * ((n + m - 1) / m); }

 private:
  t_path m_path;
  unsigned char m_key[c_keySize] = {};
  unsigned char* m_data = nullptr;
  int m_length = 0;
  bool m_checkSum = false;
  bool m_inited = false;
};
