/*
 * Reads INI text into one ordered map from "[section]key" to value and answers typed lookups from
 * it. Init, and CMacIniParse::Init after decoding, read the whole file, then ParseText cuts the
 * bytes into chunks that ParseLine takes one at a time. m_section and m_inSection carry the
 * current section token from one chunk to the next, so chunks must be fed in file order. Each
 * getter goes through Find, which rebuilds the same "[section]key" string the parser stored; the
 * typed getters read through Plain and the local scanners below.
 */
#include "CIniparse.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ZVIniEncoding.h"
#include "base/ZVRegularFile.h"

namespace {

constexpr size_t kChunk = 1024;  // a chunk is at most kChunk - 1 bytes
// The limits below count bytes, so a value cut at one of them may end inside a multi-byte
// character.
constexpr size_t kMaxSection = 200;
constexpr size_t kMaxKey = 100;
constexpr size_t kMaxValue = 492;
constexpr size_t kMaxLookup = 511;
constexpr size_t kMaxTyped = 250;
constexpr size_t kMaxPair = 500;

// The same set as isspace in the "C" locale (space, tab, line feed, vertical tab, form feed,
// carriage return), so the result does not depend on the process's locale.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The C scanners' "%d": white space, a sign, at least one digit. A number
// too large for a long saturates, then keeps its low 32 bits, as the C
// library does.
bool ScanInt(const char*& p, int& out) {
  const char* s = p;
  while (IsCSpace(*s)) ++s;
  bool negative = false;
  // Only one sign is taken: "+-5" and "--5" fail at the digit check below.
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (*s < '0' || *s > '9') return false;
  unsigned long long magnitude = 0;
  bool saturated = false;
  for (; *s >= '0' && *s <= '9'; ++s) {
    // Past this bound, further digits are not added, and the saturated flag sends the value to the
    // limit of its sign below.
    if (magnitude > 922337203685477580ull) saturated = true;
    if (!saturated) magnitude = magnitude * 10 + static_cast<unsigned>(*s - '0');
  }
  long long value;
  if (saturated || magnitude > 0x7FFFFFFFFFFFFFFFull) {
    value = negative ? (-0x7FFFFFFFFFFFFFFFll - 1) : 0x7FFFFFFFFFFFFFFFll;
  } else {
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  }
  // The low 32 bits of the 64-bit value: "4294967297" gives 1 and "-5" gives -5; a saturated
  // positive number gives -1 and a saturated negative one gives 0.
  out = static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
  // p moves past the digits only on success, so callers can test the byte that follows, such as a
  // comma.
  p = s;
  return true;
}

// "%x": white space, a sign, an optional "0x", at least one hexadecimal
// digit; the low 32 bits of the (saturated) number.
bool ScanHex(const char*& p, uint32_t& out) {
  const char* s = p;
  while (IsCSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // The prefix is skipped only when a hex digit follows it, so "0xg" reads as 0 and stops at the
  // "x".
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && digit(s[2]) >= 0) s += 2;
  if (digit(*s) < 0) return false;
  unsigned long long value = 0;
  for (; digit(*s) >= 0; ++s) {
    // Another digit would shift bits out of 64, so the value pins at all ones and stays there for
    // the remaining digits.
    if (value > (~0ull >> 4)) {
      value = ~0ull;
    } else {
      value = value * 16 + static_cast<unsigned>(digit(*s));
    }
  }
  // A minus sign negates in unsigned arithmetic, so "-1" yields 0xFFFFFFFF after the cut to 32
  // bits.
  if (negative) value = 0 - value;
  out = static_cast<uint32_t>(value);
  p = s;
  return true;
}

// Reads `count` integers separated by single commas; returns how many.
int ScanInts(const std::string& text, int* out, int count) {
  // No white space may come before a comma, although ScanInt skips it after one: "1, 2" reads two
  // numbers, "1 ,2" only one. Text after the last wanted number is ignored.
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (*p != ',') return i;
      ++p;
    }
    if (!ScanInt(p, out[i])) return i;
  }
  return count;
}

locale_t CLocale() {
  // Created on the first call and kept for the life of the process; GetDouble passes it so that
  // "." is the decimal point whatever locale the process runs in.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

void ChopTo(std::string& text, size_t max) {
  if (text.size() > max) text.resize(max);
}

}  // namespace

void CIniparse::Release() {
  m_map.clear();
  m_section.clear();
  // Clearing m_inSection means the next file's lines are ignored until that file's own first
  // section line.
  m_inSection = false;
}

bool CIniparse::Init(const char* path) {
  Release();
  if (path == nullptr) return false;
  // The file is read whole under the INI limit (a regular file, opened
  // without blocking), then parsed as the lines of a file are.
  std::string bytes;
  // On a failed read the entries stay empty, since Release ran above.
  if (!zvini::ReadWholeFile(path, bytes)) return false;
  try {
    ParseText(bytes);
  } catch (const std::bad_alloc&) {
    // A parse cut short by an allocation failure would leave part of the file's entries; Release
    // drops them, so a false return means no entries.
    Release();
    return false;
  }
  return true;
}

void CIniparse::ParseText(std::string_view text) {
  char line[kChunk];
  for (size_t pos = 0; pos < text.size();) {
    size_t n = 0;
    // A chunk ends after a line feed, after 1,023 bytes, or at the end of the text; a longer line
    // is split into several chunks, each parsed as a line of its own.
    while (n < kChunk - 1 && pos < text.size()) {
      const char c = text[pos++];
      line[n++] = c;
      if (c == '\n') break;
    }
    // The NUL lets ParseLine use C string functions; a NUL byte inside the text ends that chunk's
    // line early for them.
    line[n] = 0;
    ParseLine(line);
  }
}

void CIniparse::ParseLine(const char* line) {
  // A section line.
  if (const char* open = std::strchr(line, '[')) {
    // The "[" may come anywhere in the line, and the first "]" after it closes the token; "[]" has
    // nothing between the brackets and falls through to the key-line checks.
    const char* close = std::strchr(open + 1, ']');
    if (close != nullptr && close > open + 1) {
      bool comment = false;
      // A ";" or "#" anywhere before the "]", even before the "[", means this is not a section
      // line; it may still be read as a key line below.
      for (const char* p = line; p < close; ++p)
        if (*p == ';' || *p == '#') comment = true;
      if (!comment) {
        // The token keeps its brackets and drops anything outside them: "  [General] x" stores
        // "[General]".
        m_section.assign(open, static_cast<size_t>(close + 1 - open));
        ChopTo(m_section, kMaxSection);
        m_inSection = true;
        return;
      }
    }
  }
  if (!m_inSection) return;
  // A key line.
  const char* eq = std::strchr(line, '=');
  if (eq == nullptr) return;
  for (const char* p = line; p < eq; ++p)
    if (*p == ';' || *p == '#') return;
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  // A line whose first byte after spaces and tabs is "=" has no key and is skipped.
  if (*p == '=') return;
  // The scan always stops by the "=" at eq; "a b=1" gives the key "a".
  const char* keyEnd = p;
  while (*keyEnd != ' ' && *keyEnd != '\t' && *keyEnd != '=') ++keyEnd;
  // Only a "=" that is the chunk's last byte is skipped; "k=\n" passes here and stores an empty
  // value once the line feed is trimmed.
  if (eq[1] == 0) return;
  std::string key(p, static_cast<size_t>(keyEnd - p));
  ChopTo(key, kMaxKey);
  const char* v = eq + 1;
  while (*v == ' ' || *v == '\t') ++v;
  // The 492-byte cut comes before trimming, so a stored value can be shorter than the cap.
  std::string value(v, std::min(std::strlen(v), kMaxValue));
  while (!value.empty() &&
         (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' || value.back() == '\n'))
    value.pop_back();
  // Section token and key are joined as the map key, e.g. "[General]" and "skin_id" give
  // "[General]skin_id", the form Find rebuilds.
  m_map[m_section + key] = std::move(value);
}

namespace {

// The type of INI text from its first two bytes.
int TypeOfBytes(std::string_view bytes) {
  // Fewer than two bytes cannot be classified and count as unreadable.
  if (bytes.size() < 2) return CIniparse::kFileUnreadable;
  const auto a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
  if (a == 0xFF && b == 0xFE) return CIniparse::kFileUtf16LE;
  if (a == 0xEF && b == 0xBB) return CIniparse::kFileUtf8Bom;
  return CIniparse::kFileOther;
}

}  // namespace

int CIniparse::Get_FileType(const char* path) {
  if (path == nullptr) return kFileUnreadable;
  ZVReadStatus status = ZVReadStatus::Unreadable;
  const int fd = ZVOpenRegularFile(path, &status);
  if (fd < 0) return kFileUnreadable;
  char head[2];
  ssize_t n = 0;
  // One read of up to two bytes, repeated only when a signal interrupts it; a one-byte file or a
  // failed read becomes kFileUnreadable through TypeOfBytes.
  do n = ::read(fd, head, sizeof head);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  return TypeOfBytes(std::string_view(head, n > 0 ? static_cast<size_t>(n) : 0));
}

const std::string* CIniparse::Find(std::string_view section, std::string_view key) const {
  std::string name;
  // Callers pass the section name without brackets; the brackets are added here to match the
  // stored token.
  name.reserve(section.size() + key.size() + 2);
  name += '[';
  name += section;
  name += ']';
  name += key;
  const auto it = m_map.find(name);
  return it == m_map.end() ? nullptr : &it->second;
}

bool CIniparse::GetValue(std::string_view section, std::string_view key, std::string& out, size_t maxLen,
                         bool keepComments) const {
  out.clear();
  const std::string* value = Find(section, key);
  if (value == nullptr) return false;
  // Three cuts in order: 511 bytes, then the comment, then maxLen. For example, "12  ; px" becomes
  // "12"; only spaces, not tabs, are removed before the mark.
  std::string text = value->substr(0, kMaxLookup);
  if (!keepComments) {
    const size_t mark = text.find_first_of("#;");
    if (mark != std::string::npos) text.resize(mark);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  ChopTo(text, maxLen);
  out = std::move(text);
  return true;
}

std::string CIniparse::Plain(std::string_view section, std::string_view key, bool& found) const {
  std::string text;
  // The 250-byte cap is applied and comments are removed, so a "#" or ";" never reaches the number
  // parsers.
  found = GetValue(section, key, text, kMaxTyped);
  return text;
}

bool CIniparse::GetInt(std::string_view section, std::string_view key, int& out) const {
  // Stays 0 unless ScanInt succeeds; a found value such as "abc" returns true with 0.
  out = 0;
  bool found = false;
  const std::string text = Plain(section, key, found);
  const char* p = text.c_str();
  if (found) ScanInt(p, out);
  return found;
}

bool CIniparse::GetLong(std::string_view section, std::string_view key, long& out) const {
  out = 0;
  bool found = false;
  const std::string text = Plain(section, key, found);
  // strtol reads a leading number and ignores the rest; "" or "abc" gives 0 while still returning
  // true.
  if (found) out = std::strtol(text.c_str(), nullptr, 10);
  return found;
}

bool CIniparse::GetDouble(std::string_view section, std::string_view key, double& out) const {
  out = 0;
  bool found = false;
  const std::string text = Plain(section, key, found);
  // Parsed in the C locale, so "1.5" reads as 1.5 even where the process uses a comma for
  // decimals.
  if (found) out = ::strtod_l(text.c_str(), nullptr, CLocale());
  return found;
}

bool CIniparse::GetHex(std::string_view section, std::string_view key, uint32_t& out) const {
  out = 0;
  bool found = false;
  const std::string text = Plain(section, key, found);
  const char* p = text.c_str();
  if (found) ScanHex(p, out);
  return found;
}

bool CIniparse::Get2_Int(std::string_view section, std::string_view key, int& a, int& b) const {
  int v[2] = {};
  bool found = false;
  const std::string text = Plain(section, key, found);
  // ScanInts fills v from the front and stops at the first failure, so for "3,x" a is 3, b stays 0
  // and the result is false.
  const int n = found ? ScanInts(text, v, 2) : 0;
  a = v[0], b = v[1];
  return n == 2;
}

bool CIniparse::Get3_Int(std::string_view section, std::string_view key, int& a, int& b, int& c) const {
  int v[3] = {};
  bool found = false;
  const std::string text = Plain(section, key, found);
  const int n = found ? ScanInts(text, v, 3) : 0;
  a = v[0], b = v[1], c = v[2];
  return n == 3;
}

bool CIniparse::Get4_Int(std::string_view section, std::string_view key, int& a, int& b, int& c, int& d) const {
  int v[4] = {};
  bool found = false;
  const std::string text = Plain(section, key, found);
  const int n = found ? ScanInts(text, v, 4) : 0;
  a = v[0], b = v[1], c = v[2], d = v[3];
  return n == 4;
}

bool CIniparse::Get10_Int(std::string_view section, std::string_view key, int (&out)[10]) const {
  for (int& v : out) v = 0;
  bool found = false;
  const std::string text = Plain(section, key, found);
  return found && ScanInts(text, out, 10) == 10;
}

bool CIniparse::GetHex_RGB(std::string_view section, std::string_view key, int& red, int& green, int& blue) const {
  uint32_t v = 0;
  const bool found = GetHex(section, key, v);
  // For example, "FF8000" gives red 0x00, green 0x80 and blue 0xFF.
  red = static_cast<int>(v & 0xFF);
  green = static_cast<int>((v >> 8) & 0xFF);
  blue = static_cast<int>(v >> 16);
  return found;
}

bool CIniparse::Get_RGB_and_2Int(std::string_view section, std::string_view key, int& red, int& green, int& blue,
                                 int& a, int& b) const {
  red = green = blue = a = b = 0;
  bool found = false;
  const std::string text = Plain(section, key, found);
  // An empty value returns false; any other found value returns true, even when it holds no hex
  // number and every output stays 0.
  if (!found || text.empty()) return false;
  const char* p = text.c_str();
  uint32_t v = 0;
  if (ScanHex(p, v)) {
    red = static_cast<int>(v & 0xFF);
    green = static_cast<int>((v >> 8) & 0xFF);
    blue = static_cast<int>(v >> 16);
    // Each number is read only when a comma directly follows the previous one: "FF,5" sets a to 5
    // and leaves b 0.
    if (*p == ',' && ScanInt(++p, a) && *p == ',') ScanInt(++p, b);
  }
  return true;
}

bool CIniparse::Get2_Value(std::string_view section, std::string_view key, std::string& first, size_t max1,
                           std::string& second, size_t max2) const {
  first.clear();
  second.clear();
  std::string text;
  // keepComments is true here, so a "#" or ";" stays in whichever part it falls in.
  if (!GetValue(section, key, text, kMaxPair, true)) return false;
  const size_t comma = text.find(',');
  // Without a comma, npos makes substr take the whole text.
  first = text.substr(0, comma);
  if (comma != std::string::npos) second = text.substr(comma + 1);
  ChopTo(first, max1);
  ChopTo(second, max2);
  return true;
}

bool CMacIniParse::Init(const char* path) {
  m_ini.Release();
  if (path == nullptr) return false;
  try {
    // One read under the INI limit, whatever the encoding: the type comes
    // from the bytes read, so a byte-order mark cannot skip the limit.
    std::string bytes, text;
    if (!zvini::ReadWholeFile(path, bytes)) return false;
    const int type = TypeOfBytes(bytes);
    if (type == CIniparse::kFileUnreadable) return false;
    if (type == CIniparse::kFileUtf8Bom) {
      // The byte-order mark stays in the first chunk; a section token is still found there,
      // because ParseLine looks for "[" anywhere in the line.
      m_ini.ParseText(bytes);
      return true;
    }
    const bool decoded =
        type == CIniparse::kFileUtf16LE ? zvini::DecodeUtf16(bytes, text) : zvini::DecodeGb18030(bytes, text);
    // A failed decoding returns false with no entries, since Release ran at the start.
    if (!decoded) return false;
    m_ini.ParseText(text);
    return true;
  } catch (const std::bad_alloc&) {
    m_ini.Release();
    return false;
  }
}
