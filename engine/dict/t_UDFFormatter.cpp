/*
 * Picks the newest user-dictionary file of a folder by trying each version's name from the current
 * V1 back to V0, and rewrites an older one as a V1 file. Every read goes through t_reader, whose
 * Judge checks the file's type, its size and its 44-byte header before the whole file is read into
 * memory. ReadCombined sizes an image with CalcFilemapSize_V0V1 for the judged file, lets
 * ReadUDF_V0V1 fill it and CombineMemDict fold it into a second buffer, which ConvertFile writes
 * out through t_majorUsrDict::WriteBack. The delete functions remove the main file of each
 * version, the per-application folder and the address file.
 */
#include "dict/t_UDFFormatter.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "base/ZVos.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/t_file.h"
#include "dict/t_UDHeaderMgr.h"
#include "dict/t_majorUsrDict.h"
#include "dict/t_minorUsrDict.h"
#include "dict/t_usrDictLayout.h"

// Both arrays share the version index, oldest first, so index c_versionCount - 1 is always the
// current V1.
const uint32_t t_UDFFormatter::s_aVersion[c_versionCount] = {n_usrDict::c_magicV0, n_usrDict::c_magicV1};
const char16_t* const t_UDFFormatter::s_aszFilePrefixForVersion[c_versionCount] = {u"ruzu_usr", u"ruzu_usr_v1"};

// The name is the version's prefix, then a dot and the five-bit encoding of the application name
// when one is given, then .bin; for k = 1 and no application that is ruzu_usr_v1.bin. Any copy or
// append that does not fit the buffer returns false.
bool t_UDFFormatter::MakeFileName(int k, const char16_t* appName, t_path& out) {
  constexpr int c_units = 2 * t_path::c_nameUnits;
  char16_t name[c_units];
  if (crt_wcscpy_s(name, c_units, s_aszFilePrefixForVersion[k]) != 0) return false;
  if (appName != nullptr && appName[0] != 0) {
    char16_t encoded[t_path::c_nameUnits];
    if (n_commonFunc::FiveBitEncrypt(encoded, t_path::c_nameUnits, appName) < 0) return false;
    if (crt_wcscat_s(name, c_units, u".") != 0 || crt_wcscat_s(name, c_units, encoded) != 0) return false;
  }
  // A cut name is another file's: it is refused.
  if (crt_wcscat_s(name, c_units, u".bin") != 0) return false;
  out = t_path(name);
  return true;
}

bool t_UDFFormatter::FindLatestFile(const t_path& folder, const char16_t* appName, bool deleteOlder, t_path& found,
                                    uint32_t& version) {
  bool any = false;
  // Newest version first, so the first file found wins; with deleteOlder the loop goes on and
  // deletes every older file it meets, otherwise it stops at that first file.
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
  // No file, or the newest is already V1: there is nothing to convert and the call succeeds.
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
t_UDFFormatter::e_judgement t_UDFFormatter::t_reader::Open(const t_path& path) {
  m_content.reset();
  m_size = 0;
  m_pos = 0;
  // Judge keeps the content only when the file may load.
  const e_judgement judgement = Judge(path);
  if (judgement != e_mayLoad) m_header.Reset();
  return judgement;
}

t_UDFFormatter::e_judgement t_UDFFormatter::t_reader::Judge(const t_path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string name = ZVToUtf8(path.sz());
  // A path that cannot be looked at, or names nothing, is not judged rather than taken as damaged.
  if (name.empty()) return e_notJudged;
  const fs::file_status status = fs::status(name, ec);
  if (ec || !fs::exists(status) || fs::is_directory(status)) return e_notJudged;
  // A FIFO, socket or device never holds a dictionary, and opening one
  // could wait forever.
  if (!fs::is_regular_file(status)) return e_damaged;
  // Judged before it is opened: the file reader refuses 4 GiB and more.
  const auto tooLarge = [](uint64_t size) { return size > c_maxUserDictImageSize; };
  const std::uintmax_t size = fs::file_size(name, ec);
  if (ec) return e_notJudged;
  if (tooLarge(size)) return e_damaged;
  t_error err;
  t_fileRead file;
  if (!file.Open(err, path)) return e_notJudged;
  // From here on the stream that is read is judged: the file may have
  // changed since it was looked at.
  const unsigned int opened = file.GetSize();
  // Example: a 40-byte file is shorter than the 44-byte header and is judged damaged before any
  // header byte is read.
  if (tooLarge(opened) || opened < static_cast<unsigned int>(n_usrDict::c_fileHeaderSize)) return e_damaged;
  if (!m_header.Read(err, file)) return e_notJudged;
  // A header whose counts need more bytes than the file holds, or a file longer than its counts
  // could ever fill, is damaged.
  if (!m_header.Fits(opened) || opened > m_header.MostFileBytes()) return e_damaged;
  std::unique_ptr<unsigned char[]> content(new (std::nothrow) unsigned char[opened]);
  // Reading the header moved the stream, so it goes back to 0: the held content starts with the
  // header, and Read serves it from offset 0.
  if (content == nullptr || !file.Seek(err, 0) || !file.Read(err, content.get(), opened)) return e_notJudged;
  m_content = std::move(content);
  m_size = opened;
  return e_mayLoad;
}

bool t_UDFFormatter::t_reader::Read(t_error& err, unsigned char* dst, unsigned long n) {
  // Comparing n with the bytes left, not m_pos + n with m_size, cannot overflow, and m_pos never
  // passes m_size. Example: size 100, position 90, n 20 is refused and the message reports 110.
  if (n > m_size - m_pos) return err << u"读文件越界: " << static_cast<unsigned int>(m_pos + n) << u"字节";
  if (n > 0) std::memcpy(dst, m_content.get() + m_pos, n);
  m_pos += static_cast<unsigned int>(n);
  return true;
}

bool t_UDFFormatter::ConvertFile(t_error& err, const t_path& source, const t_path& dest, bool* unreadable) {
  std::unique_ptr<unsigned char[]> combined;
  if (!ReadCombined(err, source, combined, unreadable)) return false;
  t_UDHeaderMgr out(combined.get());
  return t_majorUsrDict(&out).WriteBack(err, dest);
}

bool t_UDFFormatter::ReadCombined(t_error& err, const t_path& source, std::unique_ptr<unsigned char[]>& combined,
                                  bool* unreadable) {
  bool unused = false;
  if (unreadable == nullptr) unreadable = &unused;
  *unreadable = true;
  combined.reset();
  t_reader reader;
  if (reader.Open(source) != e_mayLoad) return err << u"用户词库文件读取失败";
  const uint32_t size = CalcFilemapSize_V0V1(reader.GetHeader(), reader.GetFileSize());
  // Both buffers are zeroed and take the same size: the image is filled from the file, and
  // CombineMemDict writes the combined result into the second.
  std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]());
  std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[size]());
  if (image == nullptr || out == nullptr) {
    *unreadable = false;
    return err << u"合并主副结构失败";
  }
  t_UDHeaderMgr mgr(image.get(), static_cast<int32_t>(size));
  bool marked = false;
  if (!t_majorUsrDict::ReadUDF_V0V1(err, reader, mgr, marked)) return err << u"读取0版词库出错";
  // The whole source was read: what fails from here is not its fault.
  *unreadable = false;
  if (!t_minorUsrDict::CombineMemDict(image.get(), out.get())) return err << u"合并主副结构失败";
  combined = std::move(out);
  return true;
}

bool t_UDFFormatter::DeleteAllUsrDict(t_error& err, const t_path& folder) {
  bool ok = true;
  for (int k = c_versionCount - 1; k >= 0; --k) {
    t_path name;
    if (!MakeFileName(k, nullptr, name)) continue;
    const t_path path(folder, name.sz());
    // A failure is recorded and the loop goes on, so each version's main file is tried; ok ends
    // false if any deletion failed.
    if (path.FileExists() && !path.DeleteFile(err, false)) ok = err << u"删除主用户词库文件失败";
  }
  const t_path apps(folder, u"usrapp");
  // The per-application folder goes with all it contains.
  if (apps.FolderExists() && !apps.DeleteFolder(err, true)) ok = err << u"删除分应用词库目录失败";
  return ok;
}

bool t_UDFFormatter::DeleteAddressDict(t_error& err, const t_path& folder) {
  const t_path path(folder, u"ruzu_address.bin");
  // A missing address file counts as success.
  if (path.FileExists() && !path.DeleteFile(err, false)) return err << u"删除主用户词库文件失败";
  return true;
}
