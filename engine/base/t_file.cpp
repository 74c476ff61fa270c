#include "base/t_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ZVos.h"
#include "base/crt.h"

const char16_t* const t_file::c_aModeList[4] = {u"rb", u"wb", u"wb+", u"ab+"};
const char16_t* const t_fileBakWrite::c_szTempFileSuffix = u".wtm";

// ---- t_file ---------------------------------------------------------------

t_file::~t_file() { Close(); }

bool t_file::Open(t_error& err, const t_path& path, t_mode mode) {
  Close();
  const bool known = mode >= e_modeRead && mode <= e_modeAppend;
  if (known) m_fp = crt__wfopen(path.sz(), c_aModeList[mode]);
  if (m_fp == nullptr) return err.FileError(u"打开文件失败", path);
  m_path = path;
  return t_error::SUCCEED();
}

bool t_file::Read(t_error& err, unsigned char* buf, unsigned long n, unsigned int* got) {
  if (n == 0) {
    if (got != nullptr) *got = 0;
    return t_error::SUCCEED();
  }
  size_t count = m_fp != nullptr ? fread(buf, 1, n, m_fp) : 0;
  if (got != nullptr) *got = static_cast<unsigned int>(count);
  if (count == 0) return err << u"读文件错误[文件已经结束]：" << m_path.sz();
  return t_error::SUCCEED();
}

bool t_file::Write(t_error&, const unsigned char* data, unsigned long n, unsigned int* put) {
  size_t count = (m_fp != nullptr && n != 0) ? fwrite(data, 1, n, m_fp) : 0;
  if (put != nullptr) *put = static_cast<unsigned int>(count);
  return t_error::SUCCEED();
}

bool t_file::Flush(t_error&) {
  if (m_fp != nullptr) fflush(m_fp);
  return t_error::SUCCEED();
}

bool t_file::Sync(t_error& err) {
  if (m_fp == nullptr || fflush(m_fp) != 0 || fsync(fileno(m_fp)) != 0) {
    return err.FileError(u"写文件失败", m_path);
  }
  return t_error::SUCCEED();
}

bool t_file::Seek(t_error& err, unsigned int offset) {
  if (m_fp == nullptr || fseeko(m_fp, static_cast<off_t>(offset), SEEK_SET) != 0) {
    return err(u"文件Seek错误[%u]：%s", static_cast<unsigned int>(ZVGetLastError()), m_path.sz());
  }
  return t_error::SUCCEED();
}

unsigned long t_file::GetFileSize() const {
  if (m_fp == nullptr) return 0;
  off_t here = ftello(m_fp);
  if (here < 0 || fseeko(m_fp, 0, SEEK_END) != 0) return 0;
  off_t end = ftello(m_fp);
  fseeko(m_fp, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<unsigned long>(end);
}

void t_file::Close() {
  if (m_fp != nullptr) {
    fclose(m_fp);
    m_fp = nullptr;
  }
}

// ---- t_fileRead -------------------------------------------------------------

bool t_fileRead::Open(t_error& err, const t_path& path) {
  m_size = 0;
  m_pos = 0;
  if (!t_file::Open(err, path, e_modeRead)) return t_error::FAIL();
  unsigned long size = GetFileSize();
  if (size > c_maxSize) {
    Close();
    return err.FileError(u"打开文件失败", path);
  }
  m_size = static_cast<unsigned int>(size);
  return t_error::SUCCEED();
}

bool t_fileRead::Read(t_error& err, unsigned char* buf, unsigned long n) {
  unsigned int got = 0;
  if (!t_file::Read(err, buf, n, &got)) return t_error::FAIL();
  if (got < n) {
    return err(u"数据不足[预期读取%u字节，实际读取%u字节]：%s", static_cast<unsigned int>(n), got, GetFilename());
  }
  m_pos += static_cast<unsigned int>(n);
  return t_error::SUCCEED();
}

bool t_fileRead::Seek(t_error& err, unsigned int offset) {
  if (offset > m_size) return err(u"Seek失败[超过文件尾]：%s", GetFilename());
  if (!t_file::Seek(err, offset)) return t_error::FAIL();
  m_pos = offset;
  return t_error::SUCCEED();
}

// ---- t_fileWrite ------------------------------------------------------------

bool t_fileWrite::Open(t_error& err, const t_path& path, t_mode mode) { return t_file::Open(err, path, mode); }

bool t_fileWrite::Write(t_error& err, const unsigned char* data, unsigned long n) {
  unsigned int put = 0;
  t_file::Write(err, data, n, &put);
  if (put < n) {
    return err << u"写数据不充分" << u"[预期写" << static_cast<unsigned int>(n) << u"字节，实际写" << put << u"字节]："
               << GetFilename();
  }
  return t_error::SUCCEED();
}

namespace {

// Clears the side name for a fresh file. Whatever stands there (a side
// copy an earlier save or another process left, a file put there, a
// folder, a link, a FIFO) was not made by this write: it is moved as it is
// into the "Backup" folder beside it, never removed, so that nothing that
// may hold data is lost; a link is moved itself, its target is never
// touched. False when the name could not be cleared.
bool ClearSideName(const t_path& side, const std::string& narrow) {
  struct stat st {};
  if (::lstat(narrow.c_str(), &st) != 0) return errno == ENOENT;
  t_error err;
  if (!side.DeleteAndBackup(err)) return false;
  crt_log(u"%s处已有文件，已原样移入Backup目录", side.sz());
  return true;
}

// Removes the side file this write made when it still stands under its
// name: what another process put there meanwhile is left alone.
void RemoveOwnSide(const std::string& narrow, const struct stat& made) {
  struct stat now {};
  if (::lstat(narrow.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
    ::unlink(narrow.c_str());
}

}  // namespace

bool t_fileWrite::WriteReplacing(t_error& err, const t_path& path,
                                 std::initializer_list<std::span<const unsigned char>> parts) {
  const t_path side(path, u".zvbak");
  const std::string narrow = ZVToUtf8(side.sz());
  if (narrow.empty()) return err << u"写文件失败";
  // The side file is always made new, never opened through a link or over
  // something else that stands under its name.
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
    if (!ClearSideName(side, narrow)) break;
    fd = ::open(narrow.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return err.FileError(u"写文件失败", side);
  // The side file's identity, by which it is known as the one made here.
  struct stat made {};
  if (::fstat(fd, &made) != 0) {
    ::close(fd);
    ::unlink(narrow.c_str());
    return err.FileError(u"写文件失败", side);
  }
  bool written = true;
  for (std::span<const unsigned char> part : parts) {
    if (!ZVWriteAll(fd, part.data(), part.size())) {
      written = false;
      break;
    }
  }
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written) {
    // An incomplete side file must never be taken for a good copy.
    RemoveOwnSide(narrow, made);
    return err << u"写文件失败 - 数据";
  }
  if (!side.MoveFileTo(err, path, false)) {
    // The move is a rename, which leaves the target as it was when it
    // fails: the file made here is removed, so that a later write does not
    // find it under the side name and take it for something to keep.
    RemoveOwnSide(narrow, made);
    return err << u"写文件失败";
  }
  return t_error::SUCCEED();
}

// ---- t_fileBufRead ----------------------------------------------------------

t_fileBufRead::~t_fileBufRead() { free(m_buf); }

bool t_fileBufRead::Open(t_error& err, const t_path& path) {
  free(m_buf);
  m_buf = nullptr;
  m_size = 0;
  m_pos = 0;
  t_fileRead file;
  if (!file.Open(err, path)) return err.FileError(u"打开文件失败", path);
  unsigned int size = file.GetSize();
  // One byte more than needed so that an empty file still gets a buffer.
  auto* buf = static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + 1));
  if (buf == nullptr || !file.Read(err, buf, size)) {
    free(buf);
    return err.FileError(u"打开文件失败", path);
  }
  m_buf = buf;
  m_size = size;
  return t_error::SUCCEED();
}

bool t_fileBufRead::Read(t_error& err, unsigned char* buf, unsigned long n) {
  unsigned long long end = static_cast<unsigned long long>(m_pos) + n;
  if (end > m_size) return err << u"读文件越界: " << static_cast<unsigned int>(end) << u"字节";
  if (n != 0) memcpy(buf, m_buf + m_pos, n);
  m_pos = static_cast<unsigned int>(end);
  return t_error::SUCCEED();
}

bool t_fileBufRead::Seek(t_error& err, unsigned int p) {
  if (p > m_size) return err << u"文件访问越界: " << p << u"字节";
  m_pos = p;
  return t_error::SUCCEED();
}

// ---- t_fileBufWrite ---------------------------------------------------------

t_fileBufWrite::t_fileBufWrite() : m_buf(static_cast<unsigned char*>(malloc(kInitialCapacity))) {
  m_capacity = m_buf != nullptr ? kInitialCapacity : 0;
}

t_fileBufWrite::~t_fileBufWrite() { free(m_buf); }

bool t_fileBufWrite::ReallocBuffer(t_error& err, unsigned long need) {
  if (need <= m_capacity) return t_error::SUCCEED();
  unsigned long long capacity = m_capacity != 0 ? m_capacity : kInitialCapacity;
  while (capacity < need) {
    capacity *= 2;
    if (capacity > kCapacityLimit) {
      unsigned long long wanted = static_cast<unsigned long long>(m_used) + need;
      return err << u"写文件失败：数据量太大: " << static_cast<unsigned int>(wanted) << u"字节";
    }
  }
  auto* buf = static_cast<unsigned char*>(realloc(m_buf, capacity));
  if (buf == nullptr) return err << u"写文件失败：内存不足";
  m_buf = buf;
  m_capacity = static_cast<unsigned int>(capacity);
  return t_error::SUCCEED();
}

bool t_fileBufWrite::Write(t_error& err, const unsigned char* data, unsigned long n) {
  unsigned long long end = static_cast<unsigned long long>(m_pos) + n;
  if (end > kCapacityLimit || !ReallocBuffer(err, static_cast<unsigned long>(end))) return err << u"写文件失败";
  if (n != 0) memcpy(m_buf + m_pos, data, n);
  m_pos = static_cast<unsigned int>(end);
  if (m_pos > m_used) m_used = m_pos;
  return t_error::SUCCEED();
}

bool t_fileBufWrite::Read(t_error& err, unsigned char* buf, unsigned long n) {
  unsigned long long end = static_cast<unsigned long long>(m_pos) + n;
  if (end > m_used) return err << u"读文件越界: " << static_cast<unsigned int>(end) << u"字节";
  if (n != 0) memcpy(buf, m_buf + m_pos, n);
  m_pos = static_cast<unsigned int>(end);
  return t_error::SUCCEED();
}

bool t_fileBufWrite::Seek(t_error& err, unsigned int p) {
  if (p > m_used) return err << u"文件访问越界: " << p << u"字节";
  m_pos = p;
  return t_error::SUCCEED();
}

bool t_fileBufWrite::Close(t_error& err, const t_path& path) {
  if (!t_fileWrite::WriteReplacing(err, path, {std::span<const unsigned char>(m_buf, m_used)})) {
    return t_error::FAIL();
  }
  free(m_buf);
  m_buf = nullptr;
  m_capacity = m_used = m_pos = 0;
  return t_error::SUCCEED();
}

// ---- t_fileBakWrite ---------------------------------------------------------

bool t_fileBakWrite::Close(t_error& err, const t_path& path) {
  t_path wtm(path, c_szTempFileSuffix);
  if (!t_fileBufWrite::Close(err, wtm)) return err.FileError(u"备份写失败:", path);
  if (!wtm.MoveFileTo(err, path, false)) return err.FileError(u"备份写失败:", path);
  return t_error::SUCCEED();
}
