/*
 * Dumps the record area to a log file and empties it. DumpAndClear validates the header and
 * returns at once when nothing is stored. Otherwise it opens the file through OpenPrivateAppend
 * and takes the shared-memory lock. It then walks the records with ForEachRecord; each one is
 * packed by PackRecord, enciphered by t_cryptText::EncodeBin and written as one text line. The
 * area is reset even when writing fails, and the file is closed after the lock is released.
 */
#include "facade/t_UXmemData_PackedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ZVos.h"
#include "base/n_byteCoding.h"
#include "base/t_cryptText.h"

namespace {

// The units of a record text, aligned, zero-terminated.
std::u16string PackedSaveUnits(const unsigned char* bytes, uint32_t count) {
  // Record texts may lie at odd addresses, so the units are copied into an aligned string before
  // conversion.
  std::u16string text(count, u'\0');
  if (count != 0) std::memcpy(text.data(), bytes, 2 * static_cast<size_t>(count));
  return text;
}

// GBK bytes of the text with their zero byte appended; false when the
// conversion yields nothing or more than 2 bytes per unit plus one.
bool ToGbk(const std::u16string& text, std::vector<unsigned char>& out) {
  if (text.empty()) return false;
  // Room is 2 bytes per unit plus 2, and at most room - 1 bytes are accepted. For 3 units that is
  // room 8 and at most 7 bytes.
  const int room = static_cast<int>(2 * text.size() + 2);
  std::string bytes(static_cast<size_t>(room), '\0');
  const int n = ZVWideCharToMultiByte(ZV_CP_GBK, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), room,
                                      nullptr, nullptr);
  if (n <= 0 || n > room - 1) return false;
  out.insert(out.end(), bytes.begin(), bytes.begin() + n);
  out.push_back(0);
  return true;
}

// Opens the log for appending, made with mode 0600 when new and kept so.
FILE* OpenPrivateAppend(const char16_t* path) {
  const std::string narrow = ZVToUtf8(path);
  // O_NOFOLLOW refuses a symbolic link as the last path part. The S_ISREG check and fchmod that
  // follow refuse non-regular files and force 0600 on a file that already existed.
  const int fd = ::open(narrow.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "a");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace

std::vector<unsigned char> t_UXmemData_PackedSave::PackRecord(const t_record& record) const {
  const int64_t frequency = GetFrequency();
  const int64_t elapsedMs = frequency > 0 ? (record.counter - GetResetCounter()) * 1000 / frequency : 0;
  // Example: a reset time of 1000000100 and 2500 ms elapsed give 1000000100 + 2 - 1000000000 = 102
  // seconds.
  const auto seconds = static_cast<int32_t>(static_cast<int64_t>(GetResetTime()) + elapsedMs / 1000 - 1000000000);
  std::vector<unsigned char> out(5, 0);
  n_byteCoding::SetS32(out.data(), seconds);
  // Holds hundredths of a second, kept non-negative. 2500 ms gives 50; -250 ms gives (-250 + 1000)
  // % 1000 / 10 = 75.
  out[4] = static_cast<unsigned char>((elapsedMs % 1000 + 1000) % 1000 / 10);
  if (!ToGbk(PackedSaveUnits(record.text, record.textUnits), out)) return {};
  out.push_back(0);  // reserved
  if (!ToGbk(PackedSaveUnits(record.module, record.moduleUnits), out)) return {};
  return out;
}

bool t_UXmemData_PackedSave::DumpAndClear(t_error& err, const char16_t* path) {
  if (!IsMounted()) return err << u"日志内存未挂载";
  uint32_t end = 0;
  if (!CheckHeader(end)) return err << u"日志内存已损坏";
  if (end == c_headerSize) return t_error::SUCCEED();
  FILE* file = OpenPrivateAppend(path);
  if (file == nullptr) return err << u"打开日志文件失败";

  t_lockerMemSharable lock;
  lock.Lock(err);  // the dump goes on without the lock
  const t_cryptText crypt(false);
  bool writeFailed = false;
  int walked = 0;
  const bool intact = ForEachRecord([&](const t_record& record) {
    ++walked;
    const std::vector<unsigned char> packed = PackRecord(record);
    // A record whose text or module is empty or fails to convert is skipped, but the walk goes on
    // and the record is still counted.
    if (packed.empty()) return true;
    char* line = crypt.EncodeBin(packed.data(), packed.size());
    const bool ok = line != nullptr && std::fprintf(file, "%s\n", line) >= 0;
    std::free(line);
    writeFailed = !ok;
    return ok;
  });
  if (walked != GetRecordCount()) err << u"日志记录数不符";
  // The area is emptied with its capacity kept, whether or not the walk or the writes succeeded.
  Reset(GetCapacity());
  lock.Unlock();
  const bool closed = std::fclose(file) == 0;
  if (writeFailed) return err << u"写日志文件失败";
  if (!intact) return err << u"日志内存已损坏";
  return closed ? t_error::SUCCEED() : err << u"关闭日志文件失败";
}
