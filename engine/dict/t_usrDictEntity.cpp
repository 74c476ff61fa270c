#include "dict/t_usrDictEntity.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ZVos.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/n_crypto.h"
#include "base/t_fileBuffer.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "dict/UDFHeader_V0V1.h"
#include "dict/t_UDFFormatter.h"
#include "dict/t_kernelResult.h"
#include "dict/t_minorUsrDict.h"
#include "users/t_env.h"
#include "users/t_runtime.h"

using namespace n_usrDict;

bool g_bJXPath = false;
char16_t g_szUsrDictPathFromJX[t_path::c_nameUnits] = {};

t_usrDictEntity::t_usrDictEntity(const char16_t* blockName, const char16_t* appName, t_versionReg::t_serial serial)
    : t_filemapAsync(blockName, serial) {
  if (appName != nullptr) {
    m_hasApp = true;
    crt_wcscpy_s(m_appName, t_path::c_nameUnits, appName);
    crt__wcslwr_s(m_appName, t_path::c_nameUnits);
  }
}

t_usrDictEntity::~t_usrDictEntity() { ForgetTold(); }

bool t_usrDictEntity::Create(t_error& err, t_lockerMemSharable& lock) {
  if (!t_filemapAsync::Create(err, lock)) return false;
  char16_t mutexName[c_nameUnits];
  crt_wcscpy_s(mutexName, c_nameUnits, GetName());
  if (crt_wcscat_s(mutexName, c_nameUnits, n_crossProcessNames::c_mutexSuffix) != 0) return err << u"用户词库创建失败";
  return m_procMutex.Create(err, mutexName);
}

const char16_t* t_usrDictEntity::GetFileNameNoExt() const { return u"ruzu_usr_v1"; }

t_versionReg::t_serial t_usrDictEntity::GetSerialForVersion() const { return GetSerial(); }

bool t_usrDictEntity::RefreshUserFolder(t_error& err, bool& unchanged) {
  unchanged = false;
  const uint32_t id = t_userHooks::GetCurrentUserId();
  if (m_nameReady && id == m_userId) {
    unchanged = true;
    return true;
  }
  m_userId = id;
  const std::u16string folder = t_userHooks::GetUserFolder();
  if (!t_path::Fits(folder.c_str())) return err << u"获取用户目录失败";
  crt_wcscpy_s(m_userDir, t_path::c_nameUnits, folder.c_str());
  return true;
}

void t_usrDictEntity::SetFileName(const char16_t* name) {
  if (!t_path::Fits(name)) {
    m_fileName[0] = 0;
    return;
  }
  crt_wcscpy_s(m_fileName, t_path::c_nameUnits, name);
  m_nameReady = true;
}

namespace {

// The number of words a partly read image holds: those of the pinyins read
// whole, as a save writes them.
int32_t KeptWords(t_UDHeaderMgr& mgr) {
  const t_majorUsrDict major(&mgr);
  const UDMMajPy* entries = major.GetPyBlockStart();
  const UDMMajWord* records = major.GetWordBlockStart();
  int32_t kept = 0;
  for (int32_t p = 0; p < major.GetPysCounter(); ++p)
    for (uint32_t i = 0; i < entries[p].wordCount; ++i)
      if (records[entries[p].firstWord + static_cast<int32_t>(i)].count != 0) ++kept;
  return kept;
}

// The report of a folder standing where the data file belongs, the same
// whether a load or a save finds it, so that it is told once.
std::u16string FolderInPlace(const t_path& path) {
  return u"用户词库文件" + std::u16string(path.sz()) +
         u"的位置上是一个文件夹，无法打开，学到的词无法保存；请移走或改名这个文件夹";
}

std::u16string DecimalText(int32_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

bool EnsureFolder(t_error& err, const t_path& folder) {
  if (folder.FolderExists()) return true;
  if (!folder.CreateFolder(err, false)) return err << u"用户目录创建失败";
  return true;
}

// The part of a per-application file name that stands for the application:
// its five-bit encoding, or, for a name that is empty or too long to
// encode, "_" and the MD5 of its units in hexadecimal, which no encoding
// produces (encodings use a-z and 0-5 in groups of four).
void AppFilePart(const char16_t* app, char16_t* out, int units) {
  if (app[0] != 0 && n_commonFunc::FiveBitEncrypt(out, units, app) >= 0) return;
  unsigned char digest[16];
  n_crypto::Hash(digest, app, static_cast<unsigned long>(2 * crt_wcslen(app)));
  static const char16_t hex[] = u"0123456789abcdef";
  out[0] = u'_';
  for (int i = 0; i < 16; ++i) {
    out[1 + 2 * i] = hex[digest[i] >> 4];
    out[2 + 2 * i] = hex[digest[i] & 15];
  }
  out[33] = 0;
}

}  // namespace

bool t_usrDictEntity::GetCurrentFileName(t_error& err, const char16_t*& name, bool refresh) {
  name = m_fileName;
  if (g_bJXPath) {
    // The importer's file, whatever the current user. The name is not kept
    // as ready, so the user's own file is named again once the import ends.
    const char16_t* end = g_szUsrDictPathFromJX + t_path::c_nameUnits;
    const bool terminated = std::find(static_cast<const char16_t*>(g_szUsrDictPathFromJX), end, u'\0') != end;
    SetFileName(terminated ? g_szUsrDictPathFromJX : nullptr);
    m_nameReady = false;
    return true;
  }
  if (m_nameReady && !refresh) return true;
  bool unchanged = false;
  if (!RefreshUserFolder(err, unchanged)) {
    if (!m_hasApp) TellFolderTooLong();
    return false;
  }
  if (unchanged) return true;
  m_nameReady = false;
  m_fileName[0] = 0;
  if (!m_hasApp) {
    if (!EnsureFolder(err, t_path(m_userDir))) return false;
    SetFileName(t_userHooks::UserFileIn(m_userDir, u"ruzu_usr_v1.bin").sz());
    if (m_fileName[0] == 0) TellFolderTooLong();
    return true;
  }
  const t_path folder(m_userDir, u"usrapp");
  if (!EnsureFolder(err, folder)) return false;
  char16_t part[t_path::c_nameUnits];
  AppFilePart(m_appName, part, t_path::c_nameUnits);
  char16_t shortName[2 * t_path::c_nameUnits];
  const bool whole = crt_wcscpy_s(shortName, 2 * t_path::c_nameUnits, u"ruzu_usr_v1.") == 0 &&
                     crt_wcscat_s(shortName, 2 * t_path::c_nameUnits, part) == 0 &&
                     crt_wcscat_s(shortName, 2 * t_path::c_nameUnits, u".bin") == 0;
  // A path that does not fit leaves the entity without a data file, and
  // the user is told: the main dictionary may still be kept.
  SetFileName(whole ? t_userHooks::UserFileIn(m_userDir, u"usrapp", shortName).sz() : nullptr);
  if (m_fileName[0] == 0) TellAppFolderTooLong(t_path(folder, shortName));
  return true;
}

void t_usrDictEntity::TellAppFolderTooLong(const t_path& file) {
  // Where the main dictionary's name does not fit either, its own report
  // already says that nothing learned can be kept: one report is enough.
  if (t_userHooks::UserFileIn(m_userDir, u"ruzu_usr_v1.bin").IsEmpty()) return;
  // One report for every application: the folder is what is too long.
  static std::mutex toldLock;
  static std::u16string toldFolder;
  {
    std::lock_guard<std::mutex> hold(toldLock);
    if (toldFolder == m_userDir) return;
    toldFolder = m_userDir;
  }
  ReportRecovery(u"用户目录" + std::u16string(m_userDir) + u"路径过长，放不下分应用的用户词库文件（如" +
                 std::u16string(file.sz()) + u"，完整路径须少于" + DecimalText(t_path::c_nameUnits) +
                 u"个字符），按应用分别学到的词无法保存；请改用路径较短的数据目录（XDG_DATA_HOME）");
}

void t_usrDictEntity::TellFolderTooLong() {
  const std::u16string folder = t_userHooks::GetUserFolder();
  if (folder.empty()) {
    // A folder past the user manager's bound is no user folder at all:
    // nothing of the user's is kept, neither words nor settings.
    const std::u16string refused = t_userHooks::GetRefusedUserFolder();
    if (refused.empty()) return;
    TellUnsaved(u"用户目录" + refused + u"路径过长（须少于" + DecimalText(t_path::c_nameUnits) +
                u"个字符），学到的词和更改的设置都无法保存；请改用路径较短的数据目录（XDG_DATA_HOME）");
    return;
  }
  // Where the settings' name does not fit either, the one report says that
  // they cannot be kept.
  const bool settingsKept = !t_userHooks::UserFileIn(folder.c_str(), t_env::c_fileName).IsEmpty();
  TellUnsaved(u"用户目录" + folder + u"路径过长，放不下用户词库文件ruzu_usr_v1.bin" +
              (settingsKept ? u"" : u"和设置文件" + std::u16string(t_env::c_fileName)) + u"（完整路径须少于" +
              DecimalText(t_path::c_nameUnits) + u"个字符），" +
              (settingsKept ? u"学到的词无法保存" : u"学到的词和更改的设置都无法保存") +
              u"；请改用路径较短的数据目录（XDG_DATA_HOME）");
}

bool t_usrDictEntity::SetAside(const t_path& path) {
  t_error err;
  bool same = false;
  if (!GetRuntime()->IsImeVersionSameToReg(err, same) || !same || !path.DeleteAndBackup(err)) return false;
  m_badData = true;
  return true;
}

namespace {

namespace fs = std::filesystem;

struct t_copy {
  fs::file_time_type time;
  std::u16string path;
};

// A regular file (not a link) with its modification time.
void AddCopy(const std::string& file, std::vector<t_copy>& out) {
  std::error_code ec;
  if (file.empty() || fs::symlink_status(file, ec).type() != fs::file_type::regular) return;
  const fs::file_time_type time = fs::last_write_time(file, ec);
  if (!ec) out.push_back({time, ZVFromUtf8(file)});
}

// The files of a folder whose names start with prefix and end with suffix.
void AddCopies(const t_path& folder, std::string_view prefix, std::string_view suffix, std::vector<t_copy>& out) {
  const std::string dir = ZVToUtf8(folder.sz());
  if (dir.empty()) return;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix))
      AddCopy(it->path().string(), out);
  }
}

void NewestFirst(std::vector<t_copy>& copies) {
  std::stable_sort(copies.begin(), copies.end(), [](const t_copy& a, const t_copy& b) { return a.time > b.time; });
}

}  // namespace

// The copies, best first: the copies of this very file (the side copy of an
// interrupted save, the synchronisation's ".bak" and ".combin" backups,
// earlier files moved into "Backup"), newest first; then, for the main
// dictionary, the per-application dictionaries, newest first. A
// per-application dictionary holds only the words learned in its
// application, so any readable copy of the whole file is preferred to it.
bool t_usrDictEntity::RecoverFromCopies(const t_path& path, const t_path& damaged, int32_t keptWords) {
  t_path folder;
  t_str stem;
  const char16_t* type = path.GetDotType();
  const t_path side(path, u".zvbak");
  std::vector<t_copy> copies;
  if (path.GetParent(folder) && path.GetShortNameWithoutType(stem)) {
    for (const char16_t* suffix : {u".zvbak", u".bak", u".combin"})
      AddCopy(ZVToUtf8(t_path(path, suffix).sz()), copies);
    AddCopies(t_path(folder, u"Backup"), ZVToUtf8(stem.sz()) + "_", type != nullptr ? ZVToUtf8(type) : "", copies);
    NewestFirst(copies);
    if (!m_hasApp && !g_bJXPath && crt_wcscmp(GetFileNameNoExt(), u"ruzu_usr_v1") == 0) {
      std::vector<t_copy> apps;
      AddCopies(t_path(folder, u"usrapp"), "ruzu_usr_v1.", ".bin", apps);
      NewestFirst(apps);
      copies.insert(copies.end(), apps.begin(), apps.end());
    }
  }
  if (copies.size() > c_maxRecoveryCandidates) copies.resize(c_maxRecoveryCandidates);
  const std::u16string setAside = u"用户词库文件" + std::u16string(damaged.sz()) + u"无效，已移入Backup目录；";
  const std::u16string sideName(side.sz());
  for (const t_copy& copy : copies) {
    const bool isSide = copy.path == sideName;
    // Read as a load reads; the data file is written only when the whole
    // copy was read.
    t_error err;
    std::unique_ptr<unsigned char[]> combined;
    bool unreadable = false;
    if (!t_UDFFormatter::ReadCombined(err, t_path(copy.path.c_str()), combined, &unreadable)) {
      // Left in place, it would be read by a load that finds no data file.
      if (isSide && unreadable) SetAside(side);
      continue;
    }
    // The data file is written through its side copy: a side copy there,
    // the one just read included, is kept in Backup rather than
    // overwritten (or removed by a write that fails).
    if (side.FileExists()) SetAside(side);
    t_UDHeaderMgr mgr(combined.get());
    if (!t_majorUsrDict(&mgr).WriteBack(err, path)) continue;
    ReportRecovery(setAside + u"已载入备份" + copy.path);
    return true;
  }
  if (keptWords > 0) {
    ReportRecovery(setAside + u"没有可读的备份，已保留该文件损坏处之前读出的" + DecimalText(keptWords) + u"个词");
  } else {
    ReportRecovery(setAside + u"没有可读的备份，词库从空开始");
  }
  return false;
}

namespace {
std::atomic<t_usrDictEntity::t_recoveryListener> g_recoveryListener{nullptr};
}  // namespace

void t_usrDictEntity::SetRecoveryListener(t_recoveryListener listener) { g_recoveryListener.store(listener); }

void t_usrDictEntity::ReportRecovery(const std::u16string& report) {
  crt_log(u"%s", report.c_str());
  if (t_recoveryListener listener = g_recoveryListener.load()) listener(report.c_str());
}

namespace {

// The reports of TellUnsaved standing for this process, each with the
// number of entities whose last report it is: a cause that stops the saves
// of several dictionaries (a data folder the user cannot write) is told
// once, not once per dictionary.
std::mutex g_toldLock;
std::map<std::u16string, int>& ToldReports() {
  static std::map<std::u16string, int> reports;
  return reports;
}

void ReleaseTold(std::u16string& told) {
  if (told.empty()) return;
  const auto it = ToldReports().find(told);
  if (it != ToldReports().end() && --it->second <= 0) ToldReports().erase(it);
  told.clear();
}

// Whether this process may make and rename files in folder.
bool FolderWritable(const t_path& folder) {
  const std::string narrow = ZVToUtf8(folder.sz());
  return !narrow.empty() && ::faccessat(AT_FDCWD, narrow.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The report of a user folder in which nothing can be written, the same
// for every dictionary kept there, so that it is told once.
std::u16string FolderNotWritable(const char16_t* userDir) {
  return u"用户目录" + std::u16string(userDir) + u"当前用户无法写入，学到的词无法保存；" +
         u"请让当前用户拥有这个目录并可以写入它，或用XDG_DATA_HOME改用可写的数据目录";
}

}  // namespace

void t_usrDictEntity::TellUnsaved(const std::u16string& report) {
  {
    std::lock_guard<std::mutex> hold(g_toldLock);
    if (m_told == report) return;
    ReleaseTold(m_told);
    m_told = report;
    if (ToldReports()[report]++ > 0) return;
  }
  ReportRecovery(report);
}

void t_usrDictEntity::ForgetTold() {
  std::lock_guard<std::mutex> hold(g_toldLock);
  ReleaseTold(m_told);
}

void t_usrDictEntity::TellSaveFailed(const t_path& path) {
  const std::u16string file(path.sz());
  struct stat st {};
  const std::string narrow = ZVToUtf8(path.sz());
  if (!narrow.empty() && ::lstat(narrow.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    TellUnsaved(S_ISDIR(st.st_mode)
                    ? FolderInPlace(path)
                    : u"用户词库文件" + file + u"的位置上不是普通文件，学到的词无法保存；请移走或改名它");
    return;
  }
  // A save moves whatever stands under the side name into "Backup"; what
  // is still there could not be moved.
  const t_path side(path, u".zvbak");
  const std::string sideNarrow = ZVToUtf8(side.sz());
  if (!sideNarrow.empty() && ::lstat(sideNarrow.c_str(), &st) == 0) {
    TellUnsaved(u"保存用户词库时无法移开" + std::u16string(side.sz()) + u"，学到的词无法保存；请移走或改名它");
    return;
  }
  t_path folder;
  if (m_userDir[0] != 0 && path.GetParent(folder) && !FolderWritable(folder)) {
    TellUnsaved(FolderNotWritable(m_userDir));
    return;
  }
  TellUnsaved(u"用户词库文件" + file + u"无法写入，学到的词暂未保存；请检查所在文件夹的权限和磁盘空间");
}

void t_usrDictEntity::TellAppFolderUnusable() {
  const t_path folder(m_userDir, u"usrapp");
  // A usable "usrapp" leaves the user folder's lookup as the cause, which
  // the main dictionary tells.
  if (m_userDir[0] == 0 || (folder.FolderExists() && FolderWritable(folder))) return;
  if (!FolderWritable(t_path(m_userDir))) {
    TellUnsaved(FolderNotWritable(m_userDir));
    return;
  }
  TellUnsaved(u"按应用保存的用户词库目录" + std::u16string(folder.sz()) +
              u"无法创建或无法写入，各应用单独学到的词无法保存（其余学到的词照常保存）；请移走或改名这个位置上的文件，"
              u"或让当前用户可以写入这个目录");
}

void t_usrDictEntity::KeepSideCopy(const t_path& path) {
  const t_path side(path, u".zvbak");
  struct stat st {};
  const std::string narrow = ZVToUtf8(side.sz());
  if (narrow.empty() || ::lstat(narrow.c_str(), &st) != 0) return;
  t_error err;
  bool same = false;
  // When it cannot be moved, it stays as it is: the next save, which would
  // write through its name, is not made and says so.
  if (!GetRuntime()->IsImeVersionSameToReg(err, same) || !same || !side.DeleteAndBackup(err)) return;
  t_path folder;
  path.GetParent(folder);
  const std::u16string report =
      u"用户词库文件" + std::u16string(path.sz()) + u"旁有一次未完成的保存留下的副本，已原样移入" +
      std::u16string(t_path(folder, u"Backup").sz()) + u"目录；其中的词没有载入，需要时可以从那里恢复";
  // A side copy that holds something is told as a damaged file is; an
  // empty file, a folder, a link or a FIFO is only logged.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    ReportRecovery(report);
  } else {
    crt_log(u"%s", report.c_str());
  }
}

bool t_usrDictEntity::ReplaceDamaged(const t_path& path, const t_path& damaged, t_UDFFormatter::t_reader& reader,
                                     bool& emptyInstead, int32_t keptWords) {
  if (!SetAside(damaged)) return false;
  if (!RecoverFromCopies(path, damaged, keptWords)) {
    // As for a file whose content proves bad: the next save writes the
    // empty dictionary in its place.
    emptyInstead = true;
    return false;
  }
  return reader.Open(path) == t_UDFFormatter::e_mayLoad;
}

bool t_usrDictEntity::CBAsyncLoad(t_error& err) {
  uint32_t bits = 0;
  const t_path previous(m_fileName);
  const char16_t* name = nullptr;
  if (!GetCurrentFileName(err, name, true)) {
    // The main dictionary tells of a user folder it cannot use.
    if (m_hasApp) TellAppFolderUnusable();
    return false;
  }
  const t_path path(name);
  // Changes learned for another user's file are not carried over.
  if (!previous.IsEmpty() && crt_wcscmp(previous.sz(), path.sz()) != 0) DropJournal();
  t_UDFFormatter::t_reader reader;
  bool opened = false;
  bool emptyInstead = false;
  // The file read: the data file, or, when there is none, the side copy an
  // interrupted save left (whole when the save stopped before its move; cut
  // short when the system stopped while writing it).
  t_path source = path;
  bool fromSide = false;
  if (!path.IsEmpty()) {
    const auto present = [](const t_path& p) { return p.FileExists() || p.FolderExists(); };
    const t_path side(path, u".zvbak");
    fromSide = !present(path) && present(side);
    if (fromSide) source = side;
    // Judged before it is read: a file that can never be read (a FIFO, a
    // file no image holds, a bad header, more bytes than its counts can
    // describe) is set aside without reading it whole.
    switch (reader.Open(source)) {
      case t_UDFFormatter::e_mayLoad:
        opened = true;
        break;
      case t_UDFFormatter::e_damaged:
        bits |= e_loadInvalidFile;
        opened = ReplaceDamaged(path, source, reader, emptyInstead);
        source = path;
        break;
      case t_UDFFormatter::e_notJudged: {
        if (present(path)) {
          // Present but unreadable (permissions, a passing fault): left where
          // it is, and the previous image stays until a later check
          // succeeds. The user is told once that nothing learned is kept.
          struct stat st {};
          const std::string narrow = ZVToUtf8(path.sz());
          const bool folder = ::lstat(narrow.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
          TellUnsaved(folder ? FolderInPlace(path)
                             : u"用户词库文件" + std::u16string(path.sz()) +
                                   u"无法打开，学到的词无法保存；请检查这个文件的权限，让当前用户可以读写它");
          m_loadResult = e_loadNoFileOpened;
          t_kernelResult::GetInstance()->SetResult(static_cast<int>(m_loadResult));
          return err << u"用户词库文件无法打开";
        }
        bits |= e_loadNoFileOpened | e_loadNoDataFile;
        const t_path folder = m_hasApp ? t_path(m_userDir, u"usrapp") : t_path(m_userDir);
        bool found = false;
        bool unreadable = false;
        const char16_t* app = m_hasApp ? m_appName : nullptr;
        t_path damaged;
        uint32_t version = 0;
        if (t_UDFFormatter::ConvertFolder(err, folder, app, false, found, &unreadable) && found) {
          switch (reader.Open(path)) {
            case t_UDFFormatter::e_mayLoad:
              opened = true;
              break;
            case t_UDFFormatter::e_damaged:
              bits |= e_loadInvalidFile;
              opened = ReplaceDamaged(path, path, reader, emptyInstead);
              break;
            case t_UDFFormatter::e_notJudged:
              break;
          }
        } else if (found && unreadable && t_UDFFormatter::FindLatestFile(folder, app, false, damaged, version)) {
          // An old-format file that cannot be read is set aside as a damaged
          // data file is, and the copies of the data file are tried.
          bits |= e_loadInvalidFile;
          opened = ReplaceDamaged(path, damaged, reader, emptyInstead);
        }
        err.Reset();
        break;
      }
    }
  }

  const uint32_t size = CalcFilemapSize_V0V1(reader.GetHeader(), opened ? reader.GetFileSize() : 0x400000);
  unsigned char* image = AllocateBuffer(err, static_cast<int>(size));
  if (image == nullptr) return err << u"加载用户词库失败：申请内存失败";
  t_UDHeaderMgr mgr(image, static_cast<int32_t>(size));
  if (emptyInstead) mgr.SetDirty();
  bool marked = false;
  if (opened && !t_majorUsrDict::ReadUDF_V0V1(err, reader, mgr, marked)) {
    // Its body proved bad: handled as one judged damaged, and the copy now
    // in place is read into this image when it fits; otherwise the next
    // check loads it into one sized for it.
    bits |= e_loadInvalidFile;
    t_UDFFormatter::t_reader copy;
    bool empty = false;
    if (ReplaceDamaged(path, source, copy, empty, KeptWords(mgr))) {
      std::memset(image, 0, size);
      mgr = t_UDHeaderMgr(image, static_cast<int32_t>(size));
      if (CalcFilemapSize_V0V1(copy.GetHeader(), copy.GetFileSize()) > size ||
          !t_majorUsrDict::ReadUDF_V0V1(err, copy, mgr, marked)) {
        std::memset(image, 0, size);
        mgr = t_UDHeaderMgr(image, static_cast<int32_t>(size));
        t_versionReg::Notify(GetSerialForVersion());
      }
    } else {
      mgr.SetDirty();
    }
  } else if (opened && !fromSide) {
    // The next save writes through the side name: a side copy an
    // interrupted save left beside a data file that loads is kept.
    KeepSideCopy(path);
  }
  Replay(mgr);
  m_loadResult = bits;
  // ORed in, not set: a bad main file must still show after the
  // per-application entity, loaded next, found its own file missing.
  t_kernelResult::GetInstance()->SetResult(static_cast<int>(bits));
  err.Reset();
  return true;
}

bool t_usrDictEntity::LockProc(t_error& err, t_mutex::t_locker& locker) { return locker.Lock(err, m_procMutex); }

bool t_usrDictEntity::IsDirty(t_lockerMemSharable& lock) {
  unsigned char* image = Image(lock);
  return image != nullptr && t_UDHeaderMgr(image).IsDirty();
}

bool t_usrDictEntity::Save(t_error& err) {
  bool wrote = false;
  return SaveImpl(err, wrote);
}

bool t_usrDictEntity::SaveWhenManyUnsaved(t_error& err) {
  size_t unsaved = 0;
  {
    t_lockerMemSharable mem;
    if (!mem.Lock(err)) return false;
    unsaved = m_journal.size();
  }
  if (unsaved <= c_maxUnsaved) return true;
  bool wrote = false;
  if (!SaveImpl(err, wrote)) return false;
  // As after saving a full minor block area: other processes load what was
  // written, and this one starts with an empty area.
  if (wrote) t_versionReg::Notify(GetSerialForVersion());
  return true;
}

bool t_usrDictEntity::SaveImpl(t_error& err, bool& wrote) {
  wrote = false;
  bool same = false;
  if (!GetRuntime()->IsImeVersionSameToReg(err, same)) return err << u"比较输入法版本号失败";
  if (!same) return true;
  t_mutex::t_locker proc(nullptr, 100);
  if (!LockProc(err, proc)) return err << u"用户词库写回磁盘前不断加过程锁失败";
  while (!IsVersionUpToDate()) {
    proc.Unlock();
    if (!CheckVersion(err, false)) return err << u"试图用户词库写回磁盘前更新数据失败";
    if (!LockProc(err, proc)) return err << u"用户词库写回磁盘前不断加过程锁失败";
  }
  const char16_t* name = nullptr;
  if (!GetCurrentFileName(err, name, false)) return err << u"获取文件名失败";
  if (name[0] == 0) return true;

  t_lockerMemSharable mem;
  if (!mem.Lock(err)) return err << u"保存文件失败 - 加锁失败";
  unsigned char* image = Image(mem);
  if (image == nullptr) return err << u"保存文件失败，词库文件无效";
  t_UDHeaderMgr live(image);
  if (!live.IsDirty()) return true;
  const int32_t total = live.GetTotalSize();
  if (total < t_UDHeaderMgr::c_minImageSize || static_cast<uint32_t>(total) > GetSize()) return false;
  std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[static_cast<size_t>(total)]);
  if (copy == nullptr) return false;
  std::memcpy(copy.get(), image, static_cast<size_t>(total));
  const size_t written = m_journal.size();
  mem.Unlock();

  if (!WriteImage(err, copy.get(), total)) {
    TellSaveFailed(t_path(name));
    return false;
  }
  wrote = true;
  ForgetTold();

  // What was learned after the copy stays unsaved, and so do changes that
  // a reload found no room for: they were not in the image written.
  if (!mem.Lock(err)) return true;
  bool waiting = false;
  if (unsigned char* now = Image(mem)) {
    const bool later = m_journal.size() > written;
    const auto end = m_journal.begin() + static_cast<std::ptrdiff_t>(std::min(written, m_journal.size()));
    m_journal.erase(std::remove_if(m_journal.begin(), end, [](const t_change& c) { return c.inImage; }), end);
    waiting = std::any_of(m_journal.begin(), m_journal.end(), [](const t_change& c) { return !c.inImage; });
    if (!later) t_UDHeaderMgr(now).UnsetDirty();
  }
  mem.Unlock();
  // The reload this announces starts with an empty minor block area and
  // plays the waiting changes into it.
  if (waiting) t_versionReg::Notify(GetSerialForVersion());
  return true;
}

bool t_usrDictEntity::WriteImage(t_error& err, const unsigned char* image, int32_t total) {
  std::unique_ptr<unsigned char[]> combined(new (std::nothrow) unsigned char[static_cast<size_t>(total)]());
  if (combined == nullptr) return false;
  if (!t_minorUsrDict::CombineMemDict(image, combined.get())) return err << u"用户词库主副结构合并失败";
  return WriteBack(err, combined.get());
}

bool t_usrDictEntity::WriteBack(t_error& err, const unsigned char* combined) {
  const char16_t* name = nullptr;
  if (!GetCurrentFileName(err, name, false) || name[0] == 0) return false;
  t_UDHeaderMgr mgr(const_cast<unsigned char*>(combined));
  return t_majorUsrDict(&mgr).WriteBack(err, t_path(name));
}

void t_usrDictEntity::DropJournal() {
  t_error err;
  t_lockerMemSharable mem;
  if (mem.Lock(err)) m_journal.clear();
}

bool t_usrDictEntity::NotifyAndReload(t_error& err) {
  t_versionReg::Notify(GetSerialForVersion());
  return CheckVersion(err, false);
}

bool t_usrDictEntity::CleanAllUnderLock(t_error& err) {
  {
    t_mutex::t_locker proc(nullptr, 100);
    if (!LockProc(err, proc)) return err << u"清除用户词库加锁失败";
    const char16_t* name = nullptr;
    if (!GetCurrentFileName(err, name, true)) return err << u"清除用户词库获取文件名失败";
    if (name[0] == 0) return true;
    if (!t_path(name).DeleteFile(err, false)) return err << u"删除主用户词库文件失败";
    DropJournal();
  }
  return NotifyAndReload(err);
}

bool t_usrDictEntity::Clean(t_error& err) {
  {
    t_mutex::t_locker proc(nullptr, 100);
    if (!LockProc(err, proc)) return err << u"清除用户词库加锁失败";
    const char16_t* name = nullptr;
    if (!GetCurrentFileName(err, name, true)) return err << u"清除用户词库获取文件名失败";
    if (name[0] == 0) return true;
    if (!t_path(name).DeleteFile(err, false)) return err << u"无法删除用户词库";
    DropJournal();
  }
  t_versionReg::Notify(t_versionReg::vrUserDict);
  return CheckVersion(err, false);
}

// --- the journal of unsaved changes ---

t_usrDictEntity::e_applied t_usrDictEntity::Apply(t_UDHeaderMgr& mgr, const t_change& change) {
  t_majorUsrDict major(&mgr);
  t_minorUsrDict minor(&mgr);
  t_UDImageHeader* h = mgr.GetHeader();
  const unsigned char* pys = change.pys.data();
  switch (change.op) {
    case e_op::add: {
      int32_t pos = 0;
      if (major.Add(pos, pys, change.word.c_str(), change.flags) != 0) {
        if (minor.Full()) return e_applied::full;
        minor.Add(pys, change.word.c_str(), change.flags);
      }
      ++h->activity;
      return e_applied::done;
    }
    case e_op::addCloud:
      if (minor.Full()) return e_applied::full;
      minor.AddFromiCloud(pys, change.word.c_str());
      ++h->activity;
      return e_applied::done;
    case e_op::remove:
    case e_op::removeOne: {
      unsigned char word[c_lstrRoom];
      n_lstring::Make(word, sizeof word, change.word.data(), static_cast<int>(change.word.size()));
      bool removed = false;
      if (change.op == e_op::remove) {
        const bool inMajor = major.Delete(pys, word);
        const bool inMinor = minor.Delete(pys, word);
        removed = inMajor || inMinor;
      } else {
        removed = major.DeleteOneAddress(pys, word) || minor.DeleteOneAddress(pys, word);
      }
      if (!removed) return e_applied::nothing;
      --h->activity;
      return e_applied::done;
    }
  }
  return e_applied::nothing;
}

bool t_usrDictEntity::CBUpdate(t_error& err, int32_t version, bool flag) {
  m_replayAgain = false;
  if (!t_filemapAsync::CBUpdate(err, version, flag)) return false;
  // Each round's replay fills a minor block area (about 500 new words).
  constexpr int c_rounds = 8;
  for (int round = 0; m_replayAgain && round < c_rounds; ++round) {
    m_replayAgain = false;
    const int32_t now = t_versionReg::GetVersion(GetSerial());
    t_error again;
    if (!t_filemapAsync::CBUpdate(again, now, flag)) break;
    SetToVersoin(now);
  }
  // Changes still waiting are played by the load that the last save
  // announced.
  m_replayAgain = false;
  return true;
}

// Runs in the load, with the entity's mutex held. Deletions of words the
// fresh image lacks are done already and are forgotten; every other change
// is kept until a save writes it. When the minor block area fills, the image
// is saved, as learning does when it finds the area full, and CBUpdate loads
// the saved file and plays the rest onto it; when the image cannot be saved,
// the rest waits in the journal for a later reload.
void t_usrDictEntity::Replay(t_UDHeaderMgr& mgr) {
  t_error err;
  bool same = false;
  const bool writable = GetRuntime()->IsImeVersionSameToReg(err, same) && same;
  t_lockerMemSharable lock;
  if (!lock.Lock(err) || m_journal.empty()) return;
  std::vector<t_change> kept;
  kept.reserve(m_journal.size());
  size_t applied = 0;
  bool full = false;
  for (t_change& change : m_journal) {
    change.inImage = false;
    if (!full) {
      const e_applied result = Apply(mgr, change);
      if (result == e_applied::nothing) continue;
      full = result == e_applied::full;
      change.inImage = !full;
      if (change.inImage) ++applied;
    }
    kept.push_back(std::move(change));
  }
  m_journal.swap(kept);
  if (applied > 0) mgr.SetDirty();
  if (!full || !writable || applied == 0) return;
  // The fresh image is still private to this load; the lock guards the
  // journal, whose first entries are the ones the image holds.
  if (!WriteImage(err, mgr.GetBase(), mgr.GetTotalSize())) {
    if (m_fileName[0] != 0) TellSaveFailed(t_path(m_fileName));
    return;
  }
  m_journal.erase(m_journal.begin(), m_journal.begin() + static_cast<std::ptrdiff_t>(applied));
  mgr.UnsetDirty();
  t_versionReg::Notify(GetSerialForVersion());
  m_replayAgain = true;
}
