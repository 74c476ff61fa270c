/*
 * Decodes text files or memory blocks into UTF-16 text held in one allocation, and writes UTF-16LE
 * text files. t_fileTextRead loads the bytes into a buffer padded with four zero bytes. It matches
 * the start against the byte-order marks of c_aCPParser or else converts by code page, keeps
 * whichever allocation holds the text, and GetNextLineMutable then cuts lines in place while
 * advancing m_cursor. t_fileTextWrite appends UTF-16 units to a growing byte buffer, turning line
 * breaks into CR LF, and hands the text behind an FF FE mark to a file or to caller memory,
 * releasing the buffer afterwards. t_txtAsUnicode instead streams one line per call from an open
 * FILE after skipping its mark.
 */
#include "base/t_fileText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <span>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/t_file.h"

namespace {

// The UTF-16LE byte-order mark put before the text by both Close with a path and SaveToMem.
constexpr unsigned char kMarkUtf16Le[2] = {0xFF, 0xFE};

}  // namespace

// ---- t_fileTextRead -------------------------------------------------------------

const t_fileTextRead::t_cpParser t_fileTextRead::c_aCPParser[3] = {
    {{0xFF, 0xFE, 0x00}, 2, &t_fileTextRead::ConvertUnicode},
    {{0xFE, 0xFF, 0x00}, 2, &t_fileTextRead::ConvertUnicodeBig},
    {{0xEF, 0xBB, 0xBF}, 3, &t_fileTextRead::ConvertUtf8},
};

t_fileTextRead::~t_fileTextRead() { Release(); }

// m_start and m_cursor point into m_alloc, so all three are cleared together; freeing null does
// nothing, so a second Release is harmless.
void t_fileTextRead::Release() {
  free(m_alloc);
  m_alloc = nullptr;
  m_start = nullptr;
  m_cursor = nullptr;
}

bool t_fileTextRead::Open(t_error& err, const t_path& path, const void*, unsigned int codePage) {
  return Load(err, path, codePage, nullptr);
}

bool t_fileTextRead::Open(t_error& err, const t_path& path, t_codePageOf codePageOf) {
  return Load(err, path, 0, codePageOf);
}

// Release comes first so that a failed load leaves the reader empty rather than holding the
// previous text.
bool t_fileTextRead::Load(t_error& err, const t_path& path, unsigned int codePage, t_codePageOf codePageOf) {
  Release();
  t_fileRead file;
  if (!file.Open(err, path)) return t_error::FAIL();
  const unsigned int size = file.GetSize();
  // Four bytes beyond the content are reserved and zeroed below. They terminate UTF-16 text
  // decoded in place even after an odd last byte, and they let the three-byte mark comparison and
  // the four-byte error dump read past a short file.
  auto* data = static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + 4));
  if (data == nullptr) return err << u"打开文件失败：内存不足或者文件大小错误\n" << path.sz();
  if (!file.Read(err, data, size)) {
    free(data);
    return err << u"打开文件失败：" << path.sz();
  }
  file.Close();
  memset(data + size, 0, 4);
  // ParseCPData frees data itself on failure, so it is not freed here.
  if (!ParseCPData(err, data, size, codePage, codePageOf)) return err << u"打开文件失败：" << path.sz();
  return t_error::SUCCEED();
}

bool t_fileTextRead::LoadMem(t_error& err, const unsigned char* data, unsigned long n, unsigned int codePage) {
  Release();
  // Sizes above UINT_MAX are refused like a failed allocation; the copy gets the same four zero
  // bytes as a file load so ParseCPData treats both alike.
  auto* copy = n <= UINT_MAX ? static_cast<unsigned char*>(malloc(n + 4)) : nullptr;
  if (copy == nullptr) return err << u"加载内存文件失败：内存不足或者原始内存块大小错误";
  // With n zero, data is not read at all.
  if (n != 0) memcpy(copy, data, n);
  memset(copy + n, 0, 4);
  if (!ParseCPData(err, copy, n, codePage)) return err << u"加载内存文件失败";
  return t_error::SUCCEED();
}

bool t_fileTextRead::ParseCPData(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage,
                                 t_codePageOf codePageOf) {
  char16_t* text = nullptr;
  bool marked = false;
  // Every mark byte is non-zero, so a match can never come from the zero padding; a matched mark
  // therefore lies wholly within the n bytes and n - markLength does not wrap. A one-byte file
  // holding FF compares FF 00 against FF FE and falls through to the code page.
  for (const t_cpParser& row : c_aCPParser) {
    if (memcmp(data, row.mark, row.markLength) != 0) continue;
    marked = true;
    text = row.convert(err, data + row.markLength, n - row.markLength, codePage);
    break;
  }
  if (!marked) {
    // The picker sees the whole content, not only its start, and its choice replaces codePage.
    if (codePageOf != nullptr) codePage = codePageOf(std::string_view(reinterpret_cast<const char*>(data), n));
    text = ConvertAnsi(err, data, n, codePage);
  }
  if (text == nullptr) {
    // Only unmarked data gets this message, quoting the first four bytes, which include padding
    // zeros when n is below four; the mark decoders report their own failures.
    if (!marked) err(u"编码不识别[%02x%02x-%02x%02x]", data[0], data[1], data[2], data[3]);
    free(data);
    return t_error::FAIL();
  }
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  // A result inside the load allocation (the UTF-16 decoders return data plus the mark length)
  // means the text was decoded in place, so data, not text, is what must be freed later; any other
  // result is a fresh allocation, and the load is freed now.
  if (at >= data && at < data + n + 4) {
    m_alloc = data;  // decoded where it lay
  } else {
    free(data);
    m_alloc = text;
  }
  m_start = m_cursor = text;
  return t_error::SUCCEED();
}

char16_t* t_fileTextRead::ConvertUnicode(t_error&, unsigned char* data, unsigned long, unsigned int) {
  // The load allocation ends in four zero bytes, so an odd last byte pairs
  // with a zero byte and a zero unit follows in every case.
  return reinterpret_cast<char16_t*>(data);
}

// Each byte pair is swapped in place so the units read back in the order ConvertUnicode uses: 00
// 41 becomes 41 00, the little-endian 'A'. An odd length is refused first, as its last byte has no
// partner.
char16_t* t_fileTextRead::ConvertUnicodeBig(t_error& err, unsigned char* data, unsigned long n, unsigned int) {
  if (n % 2 != 0) {
    err(u"BigEndianUnicode解码错误：数据长度为奇数（len = %d）", static_cast<int>(n));
    return nullptr;
  }
  for (unsigned long i = 0; i < n; i += 2) std::swap(data[i], data[i + 1]);
  return reinterpret_cast<char16_t*>(data);
}

// The code page argument is ignored; the mark fixes UTF-8.
char16_t* t_fileTextRead::ConvertUtf8(t_error& err, unsigned char* data, unsigned long n, unsigned int) {
  return memToWide(err, ZV_CP_UTF8, data, n);
}

char16_t* t_fileTextRead::ConvertAnsi(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage) {
  return memToWide(err, codePage, data, n);
}

char16_t* t_fileTextRead::memToWide(t_error& err, unsigned int codePage, const unsigned char* data, unsigned long n) {
  // Empty input still yields a fresh single zero unit, so an empty file or a lone UTF-8 mark loads
  // as empty text rather than failing.
  if (n == 0) return static_cast<char16_t*>(calloc(1, sizeof(char16_t)));
  // The bound keeps n within the int length the conversion call takes; exceeding it fails without
  // a message, as does a failed allocation below.
  if (n > INT_MAX / 2 - 1) return nullptr;
  const auto* src = reinterpret_cast<const char*>(data);
  const int len = static_cast<int>(n);
  // The first call, with no output buffer, only measures the units needed; the second fills a
  // buffer one unit larger, leaving room for the terminator.
  const int size = ZVMultiByteToWideChar(codePage, 0, src, len, nullptr, 0);
  if (size <= 0) {
    err << u"ANSI转码失败";
    return nullptr;
  }
  auto* text = static_cast<char16_t*>(calloc(static_cast<size_t>(size) + 1, sizeof(char16_t)));
  if (text == nullptr) return nullptr;
  if (ZVMultiByteToWideChar(codePage, 0, src, len, text, size + 1) <= 0) {
    free(text);
    err << u"ANSI转码失败";
    return nullptr;
  }
  text[size] = 0;
  return text;
}

char16_t* t_fileTextRead::GetNextLineMutable(bool trim) {
  // A null cursor means the end was already passed; a zero unit under the cursor means the text is
  // used up, which is why text ending in a break gives no extra empty line.
  if (m_cursor == nullptr) return nullptr;
  if (*m_cursor == 0) {
    m_cursor = nullptr;
    return nullptr;
  }
  char16_t* start = m_cursor;
  char16_t* end = start;
  while (!IsEndChar(*end)) ++end;
  // The cursor moves past the break before the break is overwritten with zero below, since
  // afterwards CR LF could no longer be told from a lone CR. For "a\r\nb\n" the first call stops
  // at CR, sees LF next and resumes at b; the second resumes at the final zero; the third returns
  // null.
  if (*end == u'\n') {
    m_cursor = end + 1;
  } else if (*end == u'\r') {
    m_cursor = end[1] == u'\n' ? end + 2 : end + 1;
  } else {
    m_cursor = nullptr;
  }
  // Trimming only moves start and end inside this line; the cursor is already set, so units left
  // between the trimmed end and the break do not matter.
  if (trim) {
    while (start < end && IsSegChar(*start)) ++start;
    while (end > start && IsSegChar(end[-1])) --end;
  }
  *end = 0;
  return start;
}

int t_fileTextRead::GetNotNullLineCount() const {
  if (m_start == nullptr) return 0;
  int count = 0;
  bool content = false;
  // Each CR, LF or zero closes a line, counted only if it held a unit above 32; the second unit of
  // CR LF closes a line with no content and adds nothing. For "a\r\n \r\nb" the count is 2. The
  // scan stops at the first zero, which after line reading is the end of the first line read.
  for (const char16_t* p = m_start;; ++p) {
    if (IsEndChar(*p)) {
      if (content) ++count;
      content = false;
      if (*p == 0) break;
    } else if (*p > 32) {
      content = true;
    }
  }
  return count;
}

// ---- t_fileTextWrite ------------------------------------------------------------

const char16_t t_fileTextWrite::endl[3] = {u'\r', u'\n', 0};

// A failed malloc leaves capacity 0, and the first WriteRaw then grows from a null buffer through
// realloc.
t_fileTextWrite::t_fileTextWrite() : m_buf(static_cast<unsigned char*>(malloc(0x10000))) {
  m_capacity = m_buf != nullptr ? 0x10000 : 0;
}

t_fileTextWrite::~t_fileTextWrite() { free(m_buf); }

// Clearing m_lost lets the same writer collect and save a new text; appends after a release start
// again from a null buffer.
void t_fileTextWrite::ReleaseBuffer() {
  free(m_buf);
  m_buf = nullptr;
  m_capacity = 0;
  m_length = 0;
  m_lost = false;
}

void t_fileTextWrite::WriteRaw(const unsigned char* data, unsigned long n) {
  if (n == 0) return;
  // Growth doubles the length needed: with 65,534 bytes held in the 64 KiB buffer and 4 appended,
  // capacity becomes 131,076.
  if (m_length + n > m_capacity) {
    const unsigned long capacity = 2 * (m_length + n);
    auto* buf = static_cast<unsigned char*>(realloc(m_buf, capacity));
    // realloc leaves the old buffer in place on failure, so later appends can still succeed around
    // a gap; that is why one failure makes the whole text unwritable.
    if (buf == nullptr) {
      m_lost = true;  // reported by Close and SaveToMem
      return;
    }
    m_buf = buf;
    m_capacity = capacity;
  }
  memcpy(m_buf + m_length, data, n);
  m_length += n;
}

void t_fileTextWrite::AppendUnits(const char16_t* units, size_t count) {
  WriteRaw(reinterpret_cast<const unsigned char*>(units), count * sizeof(char16_t));
}

void t_fileTextWrite::AppendAscii(const char* text, size_t count) {
  char16_t units[400];
  // Each byte is widened to one unit; input longer than 400 bytes is cut to 400, a length the
  // number formatters below never reach.
  count = std::min(count, std::size(units));
  for (size_t i = 0; i < count; ++i) units[i] = static_cast<unsigned char>(text[i]);
  AppendUnits(units, count);
}

t_fileTextWrite& t_fileTextWrite::operator<<(const char16_t* text) {
  if (text == nullptr) return *this;
  const char16_t* run = text;
  // Runs between breaks are copied as they are, and each break is replaced by NewLine. "a\n\rb\rc"
  // gives a, CR LF, b, CR LF, c, while "\n\n" gives two breaks because LF pairs only with CR.
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p != u'\n' && *p != u'\r') continue;
    AppendUnits(run, static_cast<size_t>(p - run));
    NewLine();
    // The other half of a CR LF or LF CR pair belongs to the same break.
    const char16_t partner = *p == u'\n' ? u'\r' : u'\n';
    if (p[1] == partner) ++p;
    run = p + 1;
  }
  // The tail after the last break, or the whole text when there is none.
  AppendUnits(run, crt_wcslen(run));
  return *this;
}

t_fileTextWrite& t_fileTextWrite::operator<<(unsigned int value) {
  char digits[16];
  // Sixteen chars hold any int or unsigned int in decimal, sign included, so to_chars always
  // succeeds here.
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  AppendAscii(digits, static_cast<size_t>(result.ptr - digits));
  return *this;
}

t_fileTextWrite& t_fileTextWrite::operator<<(int value) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  AppendAscii(digits, static_cast<size_t>(result.ptr - digits));
  return *this;
}

t_fileTextWrite& t_fileTextWrite::operator<<(double value) {
  char text[350];
  // snprintf returns the untruncated length, so it is capped at the characters actually stored in
  // text; a result of zero or below appends nothing.
  int n = snprintf(text, sizeof(text), "%.10g", value);
  if (n > 0) AppendAscii(text, std::min(static_cast<size_t>(n), sizeof(text) - 1));
  return *this;
}

// Only the two units of endl are appended, not its terminator.
void t_fileTextWrite::NewLine() { AppendUnits(endl, 2); }

int t_fileTextWrite::Printf(const char16_t* format, ...) {
  char16_t text[1024] = {};
  va_list args;
  va_start(args, format);
  int n = crt_vswprintf(text, 1024, format, args);
  va_end(args);
  // Only a positive count is appended; the result is returned as crt_vswprintf gave it.
  if (n > 0) AppendUnits(text, static_cast<size_t>(n));
  return n;
}

bool t_fileTextWrite::Close(t_error& err, const t_path& path, const void*) {
  // A lost append is checked before anything touches the file, so the old file stays when the text
  // is incomplete.
  if (m_lost) return err.FileError(u"写文件失败：内存不足", path);
  std::span<const unsigned char> text(m_buf, m_length);
  // The mark and the text go as two spans; on failure the buffer stays, so Close may be called
  // again.
  if (!t_fileWrite::WriteReplacing(err, path, {std::span(kMarkUtf16Le), text})) return t_error::FAIL();
  ReleaseBuffer();
  return t_error::SUCCEED();
}

bool t_fileTextWrite::Close(t_error&) {
  ReleaseBuffer();
  return t_error::SUCCEED();
}

bool t_fileTextWrite::SaveToMem(void* out, unsigned long& size) {
  const unsigned long need = m_length + 2;
  // A buffer that is too small and a lost append both return false with size set to the need, and
  // both keep the buffer.
  if (size < need || m_lost) {
    size = need;
    return false;
  }
  size = need;
  auto* bytes = static_cast<unsigned char*>(out);
  memcpy(bytes, kMarkUtf16Le, 2);
  if (m_length != 0) memcpy(bytes + 2, m_buf, m_length);
  ReleaseBuffer();
  return true;
}

// ---- t_txtAsUnicode ---------------------------------------------------------------

bool t_txtAsUnicode::open(const char16_t* path) {
  // Any stream already open is closed first.
  close();
  m_fp = crt__wfopen(path, u"rb");
  if (m_fp == nullptr) return false;
  unsigned char head[4] = {};
  int markLength = 0;
  // fgets reads at most three bytes here, enough for the longest mark, and fails on an empty file;
  // head starts zeroed, so a shorter read is compared against zeros.
  if (fgets(reinterpret_cast<char*>(head), sizeof(head), m_fp) == nullptr) {
    close();
    return false;
  }
  m_codePage = GetCodePage(head, markLength);
  // The stream is put just after the mark, or back at the start when there is none, undoing the
  // bytes fgets consumed.
  if (fseek(m_fp, markLength, SEEK_SET) != 0) {
    close();
    return false;
  }
  m_unicode = m_codePage == -1 || m_codePage == -2;
  return true;
}

int t_txtAsUnicode::GetCodePage(const unsigned char* bytes, int& markLength) {
  // Null bytes leave markLength untouched.
  if (bytes == nullptr) return 0;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
    markLength = 2;
    return -1;
  }
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    markLength = 2;
    return -2;
  }
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    markLength = 3;
    return ZV_CP_UTF8;
  }
  markLength = 0;
  return ZV_CP_GBK;
}

char16_t* t_txtAsUnicode::gets(char16_t* buf, unsigned long size) {
  if (m_fp == nullptr || buf == nullptr || size == 0) return nullptr;
  if (m_unicode) return GetsUtf16(buf, size);
  char line[1024];
  // fgets stores at most n - 1 bytes, and in GBK or UTF-8 each byte yields at most one unit, so
  // the converted line and its terminator fit in buf; a line longer than 1,023 bytes comes over
  // several calls.
  const int n = static_cast<int>(std::min<unsigned long>(size, sizeof(line)));
  if (fgets(line, n, m_fp) == nullptr) return nullptr;
  const int units = static_cast<int>(std::min<unsigned long>(size, INT_MAX));
  // The length -1 converts up to and including the zero fgets wrote, so buf comes back terminated.
  if (ZVMultiByteToWideChar(static_cast<unsigned>(m_codePage), 0, line, -1, buf, units) <= 0) return nullptr;
  return buf;
}

char16_t* t_txtAsUnicode::GetsUtf16(char16_t* buf, unsigned long size) {
  const bool bigEndian = m_codePage == -2;
  unsigned long count = 0;
  // count + 1 < size keeps a unit free for the terminator; a line that does not fit resumes on the
  // next call.
  while (count + 1 < size) {
    const int first = getc(m_fp);
    if (first == EOF) break;
    const int second = getc(m_fp);
    if (second == EOF) break;  // a lone last byte is no unit
    // Bytes 41 00 give U+0041 in a little-endian file; in a big-endian one, 00 41 do.
    const auto unit = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    buf[count++] = unit;
    if (unit == u'\n') break;
  }
  buf[count] = 0;
  // Null only when no unit was read, so an empty line still returns its LF.
  return count == 0 ? nullptr : buf;
}

void t_txtAsUnicode::close() {
  if (m_fp != nullptr) {
    fclose(m_fp);
    m_fp = nullptr;
  }
}
