#include "dict/t_UDFFormatter.h"

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "base/ZVos.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/t_file.h"
#include "base/t_fileBuffer.h"
#include "dict/UDFHeader_V0V1.h"
#include "dict/t_UDHeaderMgr.h"
#include "dict/t_majorUsrDict.h"
#include "dict/t_minorUsrDict.h"
#include "dict/t_usrDictLayout.h"

const uint32_t t_UDFFormatter::s_aVersion[c_versionCount] = {n_usrDict::c_magicV0, n_usrDict::c_magicV1};
const char16_t* const t_UDFFormatter::s_aszFilePrefixForVersion[c_versionCount] = {u"ruzu_usr", u"ruzu_usr_v1"};

bool t_UDFFormatter::MakeFileName(int k, const char16_t* appName, t_path& out) {
  char16_t name[2 * 260];
  crt_wcscpy_s(name, 2 * 260, s_aszFilePrefixForVersion[k]);
  if (appName != nullptr && appName[0] != 0) {
    char16_t encoded[260];
    if (n_commonFunc::FiveBitEncrypt(encoded, 260, appName) < 0) return false;
    crt_wcscat_s(name, 2 * 260, u".");
    crt_wcscat_s(name, 2 * 260, encoded);
  }
  crt_wcscat_s(name, 2 * 260, u".bin");
  out = t_path(name);
  return true;
}

bool t_UDFFormatter::FindLatestFile(const t_path& folder, const char16_t* appName, bool deleteOlder, t_path& found,
                                    uint32_t& version) {
  bool any = false;
  for (int k = c_versionCount - 1; k >= 0; --k) {
    t_path name;
    if (!MakeFileName(k, appName, name)) return false;
    const t_path path(folder, name.sz());
    if (!path.FileExists()) continue;
    if (!any) {
      any = true;
      found = path;
      version = s_aVersion[k];
      if (!deleteOlder) break;
    } else {
      path.DeleteFile_IgnoreError();
    }
  }
  return any;
}

bool t_UDFFormatter::ConvertFolder(t_error& err, const t_path& folder, const char16_t* appName, bool deleteOlder,
                                   bool& found, bool* unreadable) {
  if (unreadable != nullptr) *unreadable = false;
  t_path latest;
  uint32_t version = 0;
  found = FindLatestFile(folder, appName, deleteOlder, latest, version);
  if (!found || version == n_usrDict::c_magicV1) return true;
  t_path name;
  if (!MakeFileName(c_versionCount - 1, appName, name)) return err << u"转换失败：设置分应用词库文件名失败";
  const bool ok = ConvertFile(err, latest, t_path(folder, name.sz()), unreadable);
  if (deleteOlder) latest.DeleteFile_IgnoreError();
  return ok;
}

// A file of up to 4 GiB would otherwise be read into memory whole before
// its header is looked at: a damaged file of gigabytes took half a minute
// and gigabytes of memory to refuse.
t_UDFFormatter::e_judgement t_UDFFormatter::JudgeFile(const t_path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string name = ZVToUtf8(path.sz());
  if (name.empty() || !fs::is_regular_file(fs::status(name, ec)) || ec) return e_notJudged;
  const std::uintmax_t size = fs::file_size(name, ec);
  if (ec) return e_notJudged;
  if (size > c_maxUserDictImageSize) return e_damaged;
  t_error err;
  t_fileRead file;
  if (!file.Open(err, path)) return e_notJudged;
  if (size < static_cast<std::uintmax_t>(n_usrDict::c_fileHeaderSize)) return e_damaged;
  UDFHeader_V0V1 header;
  if (!header.Read(err, file)) return e_notJudged;
  return header.Fits(size) && size <= header.MostFileBytes() ? e_mayLoad : e_damaged;
}

bool t_UDFFormatter::ConvertFile(t_error& err, const t_path& source, const t_path& dest, bool* unreadable) {
  bool unused = false;
  if (unreadable == nullptr) unreadable = &unused;
  *unreadable = true;
  if (JudgeFile(source) == e_damaged) return err << u"用户词库文件读取失败";
  t_fileBufferRead reader;
  unsigned int magic = 0;
  if (!reader.Open(err, source, nullptr, t_fileBufferRead::e_wholeFile) || !reader.ReadDword(err, magic) ||
      !reader.Seek(err, 0))
    return err << u"用户词库格式转换失败";
  if (magic != n_usrDict::c_magicV0 && magic != n_usrDict::c_magicV1) return err << u"不可处理的版本号";
  return ConvertV0V1toCurrent(err, source, dest, unreadable);
}

bool t_UDFFormatter::ConvertV0V1toCurrent(t_error& err, const t_path& source, const t_path& dest, bool* unreadable) {
  bool unused = false;
  if (unreadable == nullptr) unreadable = &unused;
  *unreadable = true;
  if (JudgeFile(source) == e_damaged) return err << u"用户词库文件读取失败";
  t_fileBufferRead reader;
  if (!reader.Open(err, source, nullptr, t_fileBufferRead::e_wholeFile)) return err << u"用户词库格式转换失败";
  if (!reader.Seek(err, 0)) return err << u"操作用户词库失败";
  UDFHeader_V0V1 header;
  if (!header.Read(err, reader) || !header.Fits(reader.GetFileSize())) return err << u"用户词库文件读取失败";
  const uint32_t size = CalcFilemapSize_V0V1(header, reader.GetFileSize());
  if (!reader.Seek(err, 0)) return err << u"操作用户词库失败";
  std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]());
  std::unique_ptr<unsigned char[]> combined(new (std::nothrow) unsigned char[size]());
  if (image == nullptr || combined == nullptr) {
    *unreadable = false;
    return err << u"合并主副结构失败";
  }
  t_UDHeaderMgr mgr(image.get(), static_cast<int32_t>(size));
  bool marked = false;
  if (!t_majorUsrDict::ReadUDF_V0V1(err, reader, mgr, marked)) return err << u"读取0版词库出错";
  // The whole source was read: what fails from here is not its fault.
  *unreadable = false;
  if (!t_minorUsrDict::CombineMemDict(image.get(), combined.get())) return err << u"合并主副结构失败";
  t_UDHeaderMgr out(combined.get());
  return t_majorUsrDict(&out).WriteBack(err, dest);
}

bool t_UDFFormatter::DeleteAllUsrDict(t_error& err, const t_path& folder) {
  bool ok = true;
  for (int k = c_versionCount - 1; k >= 0; --k) {
    t_path name;
    MakeFileName(k, nullptr, name);
    const t_path path(folder, name.sz());
    if (path.FileExists() && !path.DeleteFile(err, false)) ok = err << u"删除主用户词库文件失败";
  }
  const t_path apps(folder, u"usrapp");
  if (apps.FolderExists() && !apps.DeleteFolder(err, true)) ok = err << u"删除分应用词库目录失败";
  return ok;
}

bool t_UDFFormatter::DeleteAddressDict(t_error& err, const t_path& folder) {
  const t_path path(folder, u"ruzu_address.bin");
  if (path.FileExists() && !path.DeleteFile(err, false)) return err << u"删除主用户词库文件失败";
  return true;
}
