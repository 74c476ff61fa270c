// One user dictionary as the engine holds it: its data file in the current
// user's folder, an image of it in a private named block rebuilt whenever
// the version register's counter of its serial moves, a named process mutex
// serialising file work, and a frequency normaliser. Owned by the facade
// t_usrDict (main and per-application dictionaries; t_addressDictEntity for
// addresses); used on the engine's thread. Lock order: the entity mutex
// first, then the global shared-memory lock, which every query and learning
// call receives held by its caller.
//
// Changes learned here are also kept in a journal until a save writes them;
// when another process's save makes this one reload, the journal is played
// onto the fresh image so that nothing learned here is lost.
//
// The load reads the data file or, when there is none, the side copy an
// interrupted save left; either is judged before it is read whole
// (t_UDFFormatter::t_reader). A file found invalid at load (the data file,
// its side copy or the old-format file) is moved into the "Backup" folder
// and replaced by the newest readable copy the engine keeps of it (see
// RecoverFromCopies); the outcome is logged either way. A side copy found
// beside a data file that loads is moved into "Backup" before a save writes
// through its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/t_filemapAsync.h"
#include "base/t_heap.h"
#include "base/t_mutex.h"
#include "base/t_path.h"
#include "dict/t_UDFFormatter.h"
#include "dict/t_UDHeaderMgr.h"
#include "dict/t_majorUsrDict.h"
#include "dict/t_usrFreqer.h"

// Importer mode: while g_bJXPath is set, every user-dictionary entity except
// the address dictionary reads and writes g_szUsrDictPathFromJX instead of
// its usual file. Set by the importer of the predecessor's user dictionary
// around the entity it builds for itself, on the engine's thread.
extern bool g_bJXPath;
extern char16_t g_szUsrDictPathFromJX[t_path::c_nameUnits];

class t_usrDictEntity : public t_filemapAsync {
 public:
  // Bits of a load's outcome, also ORed into the engine's kernel-result
  // word, which the conversion clears before it converts.
  enum : uint32_t {
    e_loadNoFileOpened = 1,
    e_loadInvalidFile = 2,
    e_loadNoDataFile = 4,
  };
  enum e_backupResult { e_notBackedUp = 0, e_backedUp = 1, e_noDataFile = 2 };
  // Unsaved changes kept before the facade's version check saves them.
  static constexpr size_t c_maxUnsaved = 256;
  // Copies of a damaged data file looked at, newest first.
  static constexpr size_t c_maxRecoveryCandidates = 20;
  // Writes the merge of the data file and another file to the output path.
  using t_mergeCallback = bool (*)(t_error& err, const t_path& data, const t_path& other, const t_path& out);

  // appName null: the main (or address) dictionary; otherwise a
  // per-application dictionary, its name kept lower-cased.
  t_usrDictEntity(const char16_t* blockName, const char16_t* appName, t_versionReg::t_serial serial);
  ~t_usrDictEntity() override;

  // Opens the base's and the entity's process mutex. Nothing is read: the
  // first CheckVersion loads.
  bool Create(t_error& err, t_lockerMemSharable& lock);

  // --- naming, loading and saving ---
  // Reloads; when the replay of unsaved changes filled the minor block area
  // and saved what fitted, reloads that file and plays the rest.
  bool CBUpdate(t_error& err, int32_t version, bool flag) override;
  bool CBAsyncLoad(t_error& err) override;
  virtual const char16_t* GetFileNameNoExt() const;
  virtual t_versionReg::t_serial GetSerialForVersion() const;
  // The data file's full path (empty: the entity has no data file).
  virtual bool GetCurrentFileName(t_error& err, const char16_t*& name, bool refresh);
  // Writes a dirty image to the data file (minor words combined into the
  // major part). A failed write fails and keeps the image dirty. Changes
  // that a reload had no room for are kept, and the serial is announced so
  // that the next check plays them.
  bool Save(t_error& err);
  // Saves and announces the serial when more than c_maxUnsaved changes wait
  // for a save. Called without the shared-memory lock.
  bool SaveWhenManyUnsaved(t_error& err);
  bool WriteBack(t_error& err, const unsigned char* combined);
  // Deletes the data file, forgets unsaved changes, announces and reloads.
  bool CleanAllUnderLock(t_error& err);
  bool Clean(t_error& err);
  bool FoundBadDataFile() const { return m_badData; }
  // Told, on the loading thread, the report of a data file found invalid at
  // load and set aside: the copy loaded in its place, that none was readable
  // and what of the file was kept. Told as well, on the loading or saving
  // thread and once per cause, that what is learned cannot be kept: the
  // data file cannot be opened or written, the user's folder leaves no room
  // for its name. The text also goes to the log. Null: nobody is told.
  using t_recoveryListener = void (*)(const char16_t* report);
  static void SetRecoveryListener(t_recoveryListener listener);
  void ClearBadDataFalg() { m_badData = false; }
  // The result bits of the last load.
  uint32_t GetLoadResult() const { return m_loadResult; }
  bool IsDirty(t_lockerMemSharable& lock);

  // --- queries and learning (caller holds the shared-memory lock) ---
  // Positions and word ids below the image's gateway are in the major
  // part, the others in the minor block area; valid until the next reload.
  int32_t MatchPrefix(t_lockerMemSharable& lock, const unsigned char* pys, bool& longer);
  const unsigned char* GetPysLstr(t_lockerMemSharable& lock, int32_t pos);
  int GetWord(t_lockerMemSharable& lock, const t_usrFreqer& caller, int32_t pos, int32_t* ids, uint16_t* flags,
              int32_t* freqs, int max);
  const unsigned char* GetWordLstr(t_lockerMemSharable& lock, int32_t id);
  int GetLongPys(t_lockerMemSharable& lock, const unsigned char* pys, int32_t* ids, const unsigned char** pyLstrs,
                 int max);
  bool WordExists(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word, bool& exists,
                  int32_t& id);
  // Learns a word (1 to 64 legal units) under a pinyin (1 to 64 ids).
  // When the minor block area has no room the word is not learned: false,
  // with full set when given.
  bool Add(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word, uint16_t flags,
           bool* full = nullptr);
  bool AddFromiCloud(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word,
                     bool* full = nullptr);
  // Removes the word from both halves; true when either held it.
  bool Delete(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word);
  bool DeleteOneAddress(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word);
  bool BeFull(t_lockerMemSharable& lock);
  int32_t GetWordNum(t_lockerMemSharable& lock);
  int32_t GetWordNumNoAuto(t_lockerMemSharable& lock);
  uint32_t FreqSum(t_lockerMemSharable& lock);
  uint32_t PseudoTime(t_lockerMemSharable& lock);
  int32_t GetAvgFreq(t_lockerMemSharable& lock);
  int32_t GetMaxFreq(t_lockerMemSharable& lock) { return 17 * GetAvgFreq(lock); }
  void InitFreqer(t_lockerMemSharable& lock, uint8_t ratio);
  void ClearUserFreq() { m_freqer.Clear(); }
  // A word may hold ASCII letters and Chinese characters only.
  static bool bIsLegalChar(char16_t c);

  // --- whole-dictionary operations ---
  bool RemoveFat(t_error& err, uint32_t triggerSize, uint32_t targetSize, uint32_t keep, bool pruneSingleUse);
  bool Bakup(t_error& err, const t_path& dest, e_backupResult& result);
  // Replaces the data file with a converted copy of source and reloads.
  // What was learned since the last save is dropped, or, with keepUnsaved,
  // played onto the restored dictionary.
  bool Restore(t_error& err, const t_path& source, bool keepUnsaved = false);
  // Restore's swap alone, for a caller that converted the source before
  // (t_UDFFormatter::ConvertFile) into `prepared`, a file in the data file's
  // folder: moves it over the data file and reloads. The slow conversion
  // then happens apart from whatever lock the caller holds for the swap.
  bool RestorePrepared(t_error& err, const t_path& prepared, bool keepUnsaved);
  bool Import(t_error& err, const t_path& source, t_mergeCallback merge, int32_t& count);
  bool CombineUDF(t_error& err, const t_path& data, const t_path& other, t_mergeCallback merge);
  bool Export(t_error& err, const t_path& dest, bool withPys, bool withCount, bool withDetails);
  bool GetNUsrWords(t_error& err, t_heap& heap, t_usrEntry*& entries, int32_t& count);

 protected:
  // Reads the current user's folder for the file-name builders; unchanged
  // when the name built before belongs to the same user. False when no
  // folder is known.
  bool RefreshUserFolder(t_error& err, bool& unchanged);
  void SetFileName(const char16_t* name);

  char16_t m_userDir[t_path::c_nameUnits] = {};
  char16_t m_fileName[t_path::c_nameUnits] = {};
  bool m_nameReady = false;
  uint32_t m_userId = UINT32_MAX;

 private:
  enum class e_op : uint8_t { add, addCloud, remove, removeOne };
  struct t_change {
    e_op op;
    uint16_t flags;
    std::basic_string<unsigned char> pys;  // lstring bytes
    std::u16string word;
    // Applied to the live image. A change the image had no room for at a
    // reload waits for the next one and is not cleared by a save.
    bool inImage = true;
  };
  enum class e_applied : uint8_t { done, nothing, full };

  // The live image, null when none is loaded.
  unsigned char* Image(t_lockerMemSharable& lock) { return GetBasePtr(lock); }
  // Applies one change to an image: done, nothing (a deletion of a word the
  // image lacks) or full (an add the minor block area has no room for).
  static e_applied Apply(t_UDHeaderMgr& mgr, const t_change& change);
  bool LearnChecked(t_error& err, t_lockerMemSharable& lock, e_op op, const unsigned char* pys, const char16_t* word,
                    uint16_t flags, bool* full);
  bool Forget(t_lockerMemSharable& lock, e_op op, const unsigned char* pys, const unsigned char* word);
  // Plays the journal onto a freshly loaded image (see CBUpdate).
  void Replay(t_UDHeaderMgr& mgr);
  bool SaveImpl(t_error& err, bool& wrote);
  // Combines an image and writes it to the data file, when the engine's
  // version is the registered one. Caller holds the entity's mutex.
  bool WriteImage(t_error& err, const unsigned char* image, int32_t total);
  // Moves a file found invalid into the "Backup" folder beside it and sets
  // the bad-data flag, when this build is the registered one; true when it
  // was moved aside.
  bool SetAside(const t_path& path);
  // After the file `damaged` was moved aside: converts the best readable
  // copy into the data file's place (path). Logs what was loaded, or that
  // nothing was, naming the file that was moved aside. A side copy of the
  // data file that cannot be read, or that is there when a copy is put in
  // place, is moved aside too.
  // keptWords: the words read from `damaged` before its damage, which stay
  // loaded when no copy is readable (the report then says so).
  bool RecoverFromCopies(const t_path& path, const t_path& damaged, int32_t keptWords = 0);
  // The one handling of a file found invalid at load (the data file, its
  // side copy, the old-format file): moves it aside, tries the copies and
  // opens the copy now in the data file's place. True when reader holds it;
  // emptyInstead is set when the file was moved aside and no copy was
  // readable.
  bool ReplaceDamaged(const t_path& path, const t_path& damaged, t_UDFFormatter::t_reader& reader, bool& emptyInstead,
                      int32_t keptWords = 0);
  // Logs the outcome of a recovery and tells the listener.
  static void ReportRecovery(const std::u16string& report);
  // Tells the user (log and listener) why what is learned cannot be kept,
  // once: a report equal to the last one told is not repeated until a save
  // lands again.
  // Several dictionaries that stop for one cause tell it once.
  void TellUnsaved(const std::u16string& report);
  // A save landed (or the entity ends): its cause is no longer told.
  void ForgetTold();
  // After a failed save of the data file: tells what stands in the way.
  void TellSaveFailed(const t_path& path);
  // Tells why a per-application dictionary has no folder: the user's
  // folder cannot be written, or "usrapp" cannot be made or used there.
  void TellAppFolderUnusable();
  // Tells that the user's folder leaves no room for the data file's name, or,
  // past the user manager's bound, that the folder is refused and nothing of
  // the user's can be kept.
  void TellFolderTooLong();
  // Tells, once per user folder, that the folder leaves no room for the
  // per-application data file's name (file: the name that did not fit).
  void TellAppFolderTooLong(const t_path& file);
  // A side copy found beside a data file that loads is moved into "Backup"
  // before the next save writes through its name; the user is told when it
  // held anything. When it cannot be moved it stays, and the next save
  // says so.
  void KeepSideCopy(const t_path& path);
  void DropJournal();
  bool LockProc(t_error& err, t_mutex::t_locker& locker);
  // Announces the serial and reloads.
  bool NotifyAndReload(t_error& err);

  char16_t m_appName[t_path::c_nameUnits] = {};
  bool m_hasApp = false;
  t_usrFreqer m_freqer;
  bool m_badData = false;
  uint32_t m_loadResult = 0;
  t_mutex m_procMutex{2};
  std::vector<t_change> m_journal;
  // Set by a replay that saved to make room; CBUpdate loads again.
  bool m_replayAgain = false;
  // The last report of TellUnsaved; emptied when a save lands.
  std::u16string m_told;
};
