// The storage of one string dictionary: maps the read-only system file, holds
// the current account's user data in a block private to the process (built
// from the user file, rebuilt whenever the dictionary's change serial moves)
// and writes it back. Owned by its t_strDict for the life of the process and
// called on the engine's thread. Locks: the dictionary's process mutex first,
// then the global shared-memory lock.
#pragma once

#include <cstdint>
#include <memory>

#include "auxdict/i_strDictConsts.h"
#include "auxdict/t_strFileData.h"
#include "auxdict/t_strMemData.h"
#include "base/t_mutex.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

// Importer mode (g_bJXPath, dict/t_usrDictEntity.h): while it is set and
// these folders are given, the English completion dictionary reads its user
// file from the first folder and its system file from the second. Set by the
// importer of the predecessor's English words, on the engine's thread.
extern char16_t g_szEngUsrDictPathFromJX[t_path::c_nameUnits];
extern char16_t g_szEngSysDictPathFromJX[t_path::c_nameUnits];

class t_strMemManager : public t_versionReg::t_interface {
 public:
  // The block payload: the path of the loaded file (any name the engine
  // keeps, with its terminator), then the user data.
  static constexpr uint32_t c_metadataSize = 2 * t_path::c_nameUnits;

  explicit t_strMemManager(i_strDictConsts& consts);
  virtual ~t_strMemManager();
  t_strMemManager(const t_strMemManager&) = delete;
  t_strMemManager& operator=(const t_strMemManager&) = delete;

  // Opens the dictionary's process mutex.
  bool Create(t_error& err);
  // Reloads the current account's data for the new counter value.
  bool CBUpdate(t_error& err, int32_t newVersion, bool flag) override;

  // Brings the data up to date and makes the user view available; with
  // checkFull, first makes room when the user data is full. Pair with
  // CloseData.
  bool PrepareData(t_error& err, bool checkFull);
  // Null unless prepared.
  t_strMemData* GetMemUserData(t_lockerMemSharable& lock);
  // Null unless the system file is mapped.
  t_strFileData* GetSysFileData();
  void CloseData(t_lockerMemSharable& lock);

  // Writes the user data back to the file it came from: nothing when
  // unchanged, and an emptied dictionary deletes its file. Fails when
  // changed words have no file to go to (none was loaded by name).
  bool SaveToPathOfLoad(t_error& err);
  bool HasLoadedUser();
  // Empties the current account's user data, saves and announces it.
  bool RemoveUserData(t_error& err, unsigned int accountId);

  bool LoadStrOfCurrentAccount(t_error& err, int version);
  // 0xFFFFFFFF names the current account. userFile is empty when the
  // account has no folder or the file's name does not fit.
  bool GetFileNameOfAccount(t_error& err, t_path& userFile, t_path& sysFile, unsigned int accountId);
  // Attaches the system file and loads the user data from userFile. Without
  // a user file (empty, or a name that does not fit) the user data starts
  // empty and lives for the session only: nothing is read, written or
  // deleted for it.
  bool LoadStrByPath(t_error& err, const t_path& userFile, const t_path& sysFile, int version);

  static bool MergeStrFile(t_error& err, const t_path& target, const t_path& first, const t_path& second);
  static bool CopyUserStrFile(t_error& err, const t_path& target, const t_path& source);
  bool CopySysStrToUserPath(t_error& err, const t_path& target);

  const i_strDictConsts& GetConsts() const { return m_consts; }

 private:
  bool AttachSys(t_error& err, t_lockerMemSharable& lock, const t_path& sysFile);
  // Reads the user file into a fresh image (header, capacity items, string
  // area); no file name, a missing or an ignorable file gives an empty
  // image. False when the file is damaged.
  bool ReadUserImage(t_error& err, const t_path& userFile, std::unique_ptr<unsigned char[]>& image,
                     uint32_t& imageSize);
  void MakeCurrentFilemapName(char16_t* out, int units, int version) const;

  t_mutex m_mutex{3};
  bool m_prepared = false;
  t_shareMem_t<t_lockerMemSharable> m_userBlock;
  t_fileMapping_t<t_lockerMemSharable> m_sysMap;
  std::unique_ptr<t_strMemData> m_userView;
  std::unique_ptr<t_strFileData> m_sysView;
  i_strDictConsts& m_consts;
};
