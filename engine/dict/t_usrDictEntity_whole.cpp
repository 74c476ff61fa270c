// Whole-dictionary operations of t_usrDictEntity: pruning, backup, restore,
// import, export and listing.
#include <string>

#include "base/t_fileBuffer.h"
#include "base/t_fileText.h"
#include "base/t_shareMem.h"
#include "dict/UDFHeader_V0V1.h"
#include "dict/t_UDFFormatter.h"
#include "dict/t_usrDictEntity.h"

bool t_usrDictEntity::RemoveFat(t_error& err, uint32_t triggerSize, uint32_t targetSize, uint32_t keep,
                                bool pruneSingleUse) {
  // Takes the global shared-memory lock itself and holds it while only the major part is pruned.
  t_lockerMemSharable mem;
  if (!mem.Lock(err)) return err << u"保存文件失败 - 加锁失败";
  unsigned char* image = Image(mem);
  if (image == nullptr) return err << u"major库数据出错";
  t_UDHeaderMgr mgr(image);
  return t_majorUsrDict(&mgr).RemoveFat(err, triggerSize, targetSize, keep, pruneSingleUse, nullptr);
}

bool t_usrDictEntity::Bakup(t_error& err, const t_path& dest, e_backupResult& result) {
  result = e_notBackedUp;
  // Loads the registered version, then saves, so that the copied file includes what was learned
  // here.
  if (!CheckVersion(err, false)) return err << u"备份用户词库失败";
  if (!Save(err)) return err << u"备份用户词库失败2";
  t_mutex::t_locker proc(nullptr, 100);
  // The entity mutex keeps other file work out while the data file is copied.
  if (!LockProc(err, proc)) return err << u"备份用户词库失败3";
  const char16_t* name = nullptr;
  if (!GetCurrentFileName(err, name, false)) return err << u"备份用户词库失败";
  const t_path data(name);
  if (data.IsEmpty() || !data.FileExists()) {
    // No data file is success, reported through result.
    result = e_noDataFile;
    return true;
  }
  if (!data.CopyFileTo(err, dest, false)) return err << u"备份用户词库失败4";
  result = e_backedUp;
  return true;
}

bool t_usrDictEntity::Restore(t_error& err, const t_path& source, bool keepUnsaved) {
  const char16_t* name = nullptr;
  // The name is refreshed for the current user. An empty name means the entity has no data file,
  // and the restore fails.
  if (!GetCurrentFileName(err, name, true)) return err << u"恢复用户词库失败1";
  if (name[0] == 0) return err << u"恢复用户词库失败";
  if (source.IsEmpty()) return err << u"恢复用户词库失败2";
  {
    t_mutex::t_locker proc(nullptr, 100);
    if (!LockProc(err, proc)) return err << u"恢复用户词库失败3";
    // The conversion writes straight over the data file. The journal is dropped inside the same
    // mutex section.
    if (!t_UDFFormatter::ConvertFile(err, source, t_path(name))) return err << u"恢复用户词库失败：转换失败";
    // The restored file replaces what was learned since the last save,
    // unless the caller keeps it: the reload then plays it onto the file.
    if (!keepUnsaved) DropJournal();
  }
  // Announces and reloads outside the mutex, so that other processes reload the restored file too.
  if (!NotifyAndReload(err)) return err << u"恢复用户词库失败4";
  return true;
}

bool t_usrDictEntity::RestorePrepared(t_error& err, const t_path& prepared, bool keepUnsaved) {
  const char16_t* name = nullptr;
  if (!GetCurrentFileName(err, name, true)) return err << u"恢复用户词库失败1";
  if (name[0] == 0 || prepared.IsEmpty()) return err << u"恢复用户词库失败";
  {
    t_mutex::t_locker proc(nullptr, 100);
    if (!LockProc(err, proc)) return err << u"恢复用户词库失败3";
    // Moving the prepared file is the whole swap, so the mutex is held only briefly.
    if (!prepared.MoveFileTo(err, t_path(name), false)) return err << u"恢复用户词库失败：替换失败";
    if (!keepUnsaved) DropJournal();
  }
  if (!NotifyAndReload(err)) return err << u"恢复用户词库失败4";
  return true;
}

namespace {

bool ReadWordCount(t_error& err, const t_path& path, int32_t& count) {
  t_fileBufferRead reader;
  if (!reader.Open(err, path, nullptr, t_fileBufferRead::e_wholeFile)) return err << u"打开文件失败";
  UDFHeader_V0V1 header;
  if (!header.Read(err, reader)) return err << u"读取文件失败";
  // The count comes from the converted file's header.
  count = header.wordCount;
  return true;
}

}  // namespace

bool t_usrDictEntity::Import(t_error& err, const t_path& source, t_mergeCallback merge, int32_t& count) {
  count = 0;
  // Saves first so that the merge starts from a data file holding everything learned here.
  if (!CheckVersion(err, false) || !Save(err)) return err << u"导入用户词库失败";
  // The source is converted into a temporary file beside it. count is the converted file's word
  // total, not the number of words the merge adds.
  t_pathTemp temp(source, u".tempImport");
  if (!t_UDFFormatter::ConvertFile(err, source, temp)) return err << u"导入用户词库失败：转换失败";
  if (!ReadWordCount(err, temp, count)) return err << u"导入用户词库失败：获取词库词语计数失败";
  const char16_t* name = nullptr;
  if (!GetCurrentFileName(err, name, false) || name[0] == 0) return err << u"导入用户词库失败";
  if (!CombineUDF(err, t_path(name), temp, merge)) return err(u"合并文件(%s, %s)失败", name, temp.sz());
  if (!NotifyAndReload(err)) return err << u"导入用户词库失败2";
  return true;
}

// With a data file present, merge writes to the data file's name with "~" appended, and that
// output is then moved over the data file. Without one, other is copied in and merge is not
// called. A failing merge returns its own error with nothing added.
bool t_usrDictEntity::CombineUDF(t_error& err, const t_path& data, const t_path& other, t_mergeCallback merge) {
  t_mutex::t_locker proc(nullptr, 100);
  if (!LockProc(err, proc)) return err << u"合并用户词库失败";
  if (data.FileExists()) {
    if (merge == nullptr) return err << u"合并用户词库失败";
    const std::u16string outName = std::u16string(data.sz()) + u"~";
    t_pathTemp output(outName.c_str());
    if (!merge(err, data, other, output)) return false;
    if (!output.MoveFileTo(err, data, false)) return err << u"合并用户词库失败";
    return true;
  }
  if (!other.CopyFileTo(err, data, false)) return err << u"合并用户词库失败";
  return true;
}

bool t_usrDictEntity::Export(t_error& err, const t_path& dest, bool withPys, bool withCount, bool withDetails) {
  // Saving combines the minor words into the file, and the reload brings them into the major part.
  // Export reads only the major part, so both steps must come first.
  if (!Save(err)) return err << u"导出用户词库失败";
  if (!NotifyAndReload(err)) return err << u"导出用户词库失败2";
  t_fileTextWrite out;
  {
    t_lockerMemSharable mem;
    if (!mem.Lock(err)) return err << u"导出用户词库失败3";
    unsigned char* image = Image(mem);
    if (image == nullptr) return err << u"导出用户词库失败";
    t_UDHeaderMgr mgr(image);
    if (!t_majorUsrDict(&mgr).Export(err, out, withPys, withCount, withDetails)) return err << u"导出用户词库失败";
  }
  // The text is written to dest only after the shared-memory lock is released.
  return out.Close(err, dest, nullptr);
}

bool t_usrDictEntity::GetNUsrWords(t_error& err, t_heap& heap, t_usrEntry*& entries, int32_t& count) {
  entries = nullptr;
  count = 0;
  if (!Save(err)) return err << u"导出用户词库失败";
  // Uses the same save-and-reload as Export, so the listing covers what was learned. The
  // shared-memory lock is then held until return.
  if (!NotifyAndReload(err)) return err << u"导出用户词库失败2";
  t_lockerMemSharable mem;
  if (!mem.Lock(err)) return err << u"导出用户词库失败3";
  unsigned char* image = Image(mem);
  if (image == nullptr) return err << u"get用户词库失败";
  t_UDHeaderMgr mgr(image);
  if (!t_majorUsrDict(&mgr).GetNUsrWords(err, heap, entries, count)) return err << u"get用户词库失败";
  return true;
}
