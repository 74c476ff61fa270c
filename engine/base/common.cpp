// n_commonFunc and n_imeVersion.
#include "base/common.h"

#include <sys/stat.h>

#include <atomic>
#include <vector>

#include "base/ZVos.h"
#include "base/crt.h"

namespace n_commonFunc {

namespace {

// Set by SetInLogon and read by IsInLogon; it is atomic so any thread may read or write it without
// a lock.
std::atomic<bool> g_inLogon{false};

bool IsWhite(char16_t u) { return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n'; }

// Writes `count` units of src into out at *pos while room for a terminator
// remains; false when something did not fit.
bool Put(char16_t* out, int outUnits, int& pos, const char16_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    // pos + 1 >= outUnits keeps the last unit free for the terminator the caller writes: with
    // outUnits 10 and pos 9 nothing more is copied. Units copied before a failure stay in out.
    if (pos + 1 >= outUnits) return false;
    out[pos++] = src[i];
  }
  return true;
}

}  // namespace

bool CombinePath(char16_t* out, size_t outUnits, const char16_t* folder, const char16_t* name) {
  if (out == nullptr) return false;
  size_t folderLen = crt_wcslen(folder);
  size_t nameLen = crt_wcslen(name);
  // crt_wcslen gives 0 for a null or empty folder, so no slash is added and the result is the name
  // alone; a folder already ending in '/' gets no second slash. Example: "/a" and "b" give total
  // 4, so outUnits must be at least 5.
  bool slash = folderLen > 0 && folder[folderLen - 1] != u'/';
  size_t total = folderLen + (slash ? 1 : 0) + nameLen;
  if (total + 1 > outUnits) return false;
  // The result is built in its own buffer and copied last, so out is untouched on false and may
  // even overlap folder or name.
  std::vector<char16_t> joined;
  joined.reserve(total + 1);
  joined.insert(joined.end(), folder, folder + folderLen);
  if (slash) joined.push_back(u'/');
  joined.insert(joined.end(), name, name + nameLen);
  joined.push_back(0);
  for (size_t i = 0; i < joined.size(); ++i) out[i] = joined[i];
  return true;
}

bool FileExist(const char16_t* path) {
  struct stat st;
  // True whenever crt_wstat succeeds, whatever kind of entry the path names.
  return crt_wstat(path, &st) == 0;
}

bool ApEncode(char16_t* out, int outUnits, const unsigned char* bytes, int count) {
  if (out == nullptr || count < 0 || (bytes == nullptr && count > 0)) return false;
  // The output needs two letters per byte, two for the check pair and one terminator: 2*count + 3
  // units. For count 3 that is 9, so outUnits 8 is refused. The long long keeps 2*count from
  // overflowing int.
  if (outUnits < 2 || static_cast<long long>(outUnits) <= 2LL * count + 2) return false;
  unsigned char check = 0;
  // Writes one byte as two letters in a..p and advances out; byte 0x3C gives 'd' then 'm'.
  auto pair = [&out](unsigned char b) {
    *out++ = static_cast<char16_t>(u'a' + (b >> 4));
    *out++ = static_cast<char16_t>(u'a' + (b & 0x0F));
  };
  for (int i = 0; i < count; ++i) {
    pair(bytes[i]);
    check ^= bytes[i];
  }
  // The check is the XOR of all data bytes, so the XOR of data and check is 0, which ApDecode
  // tests. With count 0 the output is "aa" and the terminator.
  pair(check);
  *out = 0;
  return true;
}

char16_t* ApEncode(char16_t* out, int outUnits, const char16_t* text) {
  if (text == nullptr) return nullptr;
  size_t units = crt_wcslen(text) + 1;
  // Each unit goes in low byte first, the terminator included, so the decoded data ends with two
  // zero bytes. "ab" becomes 6 bytes and needs 15 units of out.
  std::vector<unsigned char> bytes(units * 2);
  for (size_t i = 0; i < units; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  return ApEncode(out, outUnits, bytes.data(), static_cast<int>(bytes.size())) ? out : nullptr;
}

int ApDecode(unsigned char* out, int size, const char16_t* text) {
  if (text == nullptr) return -1;
  size_t len = crt_wcslen(text);
  // len must be even and at least 2; the last pair is the check, so len/2 - 1 data bytes remain.
  // The bound keeps that count within int.
  if (len <= 1 || len % 2 != 0 || len / 2 - 1 > 0x7FFFFFFF) return -1;
  int dataBytes = static_cast<int>(len / 2 - 1);
  if (out == nullptr || size < dataBytes) return -1;
  unsigned char check = 0;
  std::vector<unsigned char> decoded(len / 2);
  for (size_t i = 0; i < len / 2; ++i) {
    char16_t hi = text[2 * i];
    char16_t lo = text[2 * i + 1];
    // Any unit outside a..z rejects the whole text.
    if (hi < u'a' || hi > u'z' || lo < u'a' || lo > u'z') return -1;
    decoded[i] = static_cast<unsigned char>(16 * (hi - u'a') + (lo - u'a'));
    check ^= decoded[i];
  }
  // The check pair is folded in too, so a correct text XORs to 0. out is written only after this
  // passes, so it is untouched on any failure.
  if (check != 0) return -1;
  for (int i = 0; i < dataBytes; ++i) out[i] = decoded[static_cast<size_t>(i)];
  return dataBytes;
}

char16_t* ApDecode(char16_t* out, int outUnits, const char16_t* text) {
  if (out == nullptr || outUnits <= 0) return nullptr;
  // len/2 + 1 bytes covers the len/2 - 1 data bytes ApDecode needs; a null text has length 0 and
  // ApDecode returns -1 for it.
  std::vector<unsigned char> bytes(crt_wcslen(text) / 2 + 1);
  int n = ApDecode(bytes.data(), static_cast<int>(bytes.size()), text);
  if (n < 0) return nullptr;
  // An odd byte count rounds up; the last unit's high byte then comes from the zero-filled buffer.
  int units = (n + 1) / 2;
  // Data from the wide ApEncode ends in a zero unit, so no extra terminator is needed. Example:
  // "ab" decodes to n 6, units 3, last unit 0, so outUnits 3 suffices.
  bool terminated = units > 0 && bytes[2 * static_cast<size_t>(units) - 2] == 0 &&
                    bytes[2 * static_cast<size_t>(units) - 1] == 0 && n % 2 == 0;
  if (units + (terminated ? 0 : 1) > outUnits) return nullptr;
  for (int i = 0; i < units; ++i) {
    auto at = 2 * static_cast<size_t>(i);
    out[i] = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  if (!terminated) out[units] = 0;
  return out;
}

int FiveBitEncrypt(char16_t* out, int outUnits, const char16_t* text) {
  if (out == nullptr || text == nullptr) return -1;
  int written = 0;
  for (int k = 0; text[k] != 0; ++k) {
    // Each unit takes four symbols and a terminator must still fit. For a one-unit text, outUnits
    // 5 is enough.
    if (written + 4 >= outUnits) return -1;
    for (int j = 3; j >= 0; --j) {
      // Four 5-bit groups cover bits 15..0 (the top group holds only bit 15), each XORed with k
      // and masked; 0..25 map to a-z, 26..31 to 0-5. Example: 'A' (0x41) at k 0 gives groups 0, 0,
      // 2, 1, written "aacb".
      unsigned v = ((static_cast<unsigned>(text[k]) >> (5 * j)) ^ static_cast<unsigned>(k)) & 31;
      out[written++] = static_cast<char16_t>(v < 26 ? u'a' + v : u'0' + (v - 26));
    }
  }
  if (written >= outUnits) return -1;
  out[written] = 0;
  return written;
}

int FiveBitDecrypt(char16_t* out, int outUnits, const char16_t* text) {
  if (out == nullptr || text == nullptr) return -1;
  int k = 0;
  for (const char16_t* p = text; *p != 0; p += 4, ++k) {
    // Keeps room for this unit and the terminator.
    if (k + 1 >= outUnits) return -1;
    unsigned u = 0;
    for (int j = 0; j < 4; ++j) {
      char16_t c = p[j];
      unsigned symbol;
      if (c >= u'a' && c <= u'z') {
        symbol = c - u'a';
      } else if (c >= u'0' && c <= u'9') {
        symbol = c - u'0' + 26;
      } else {
        return -1;  // also a group cut short by the terminator
      }
      // The top group comes first; XOR with k & 31 undoes the encoding, and & 0xFFFF drops any
      // bits above 16.
      u = ((u * 32) + (symbol ^ (static_cast<unsigned>(k) & 31))) & 0xFFFF;
    }
    out[k] = static_cast<char16_t>(u);
  }
  if (k >= outUnits) return -1;
  out[k] = 0;
  return k;
}

int CmdLineToArgv(char16_t* line, char16_t** argv, int max) {
  int count = 0;
  if (line == nullptr || argv == nullptr) return 0;
  char16_t* p = line;
  // After max arguments the rest of line is left unsplit.
  while (count < max) {
    while (IsWhite(*p)) ++p;
    if (*p == 0) break;
    bool quoted = *p == u'"';
    if (quoted) ++p;
    // argv entries point into line itself; the zero written below over the closing quote or
    // separator ends each argument, so line is changed.
    argv[count++] = p;
    while (*p != 0 && (quoted ? *p != u'"' : !IsWhite(*p))) ++p;
    // At the end of line nothing is written, so a quote never closed takes the rest of the line.
    if (*p != 0) *p++ = 0;
  }
  return count;
}

char16_t EnCharToLower(char16_t u) { return s_tolower16(u); }

int EnToLower(char16_t* text, int n) {
  for (int i = 0; i < n; ++i) text[i] = EnCharToLower(text[i]);
  return n;
}

const char16_t* MyStrStrI(const char16_t* text, int textUnits, const char16_t* sub) {
  int subLen = static_cast<int>(crt_wcslen(sub));
  // crt_wcslen gives 0 for a null sub, so a null sub also yields null.
  if (text == nullptr || subLen == 0 || subLen > textUnits) return nullptr;
  char16_t first = EnCharToLower(sub[0]);
  // Only starts where all of sub fits within textUnits are tried; the first-unit test gates the
  // full case-blind compare.
  for (int i = 0; i <= textUnits - subLen; ++i) {
    if (EnCharToLower(text[i]) == first && crt__wcsnicmp(text + i, sub, static_cast<size_t>(subLen)) == 0) {
      return text + i;
    }
  }
  return nullptr;
}

int StrToWidth(const char16_t* text) {
  int width = 0;
  for (size_t i = 0, n = crt_wcslen(text); i < n; ++i) width += text[i] < 0x100 ? 1 : 2;
  return width;
}

void FixPathStrNotTooLong(char16_t* out, int outUnits, const char16_t* path, int maxWidth) {
  if (out == nullptr || outUnits <= 0 || path == nullptr || path[0] == 0) return;
  const char16_t* tail = crt_wcsrchr(path, u'/');
  // Without a '/' there is no tail to keep; the path is copied and cut to fit out.
  if (tail == nullptr) {
    crt_wcscpy_s(out, static_cast<size_t>(outUnits), path);
    return;
  }
  // The width left for the head after the tail and the three dots. Example: maxWidth 20 and tail
  // "/file.txt" (width 9) leave 8.
  int budget = maxWidth - (StrToWidth(tail) + 3);
  int pos = 0;
  int width = 0;
  const char16_t* p = path;
  // Whole units are copied, so a width-2 unit can take the head one past budget; copying also
  // stops at the tail and one unit short of the end of out.
  while (width < budget && p < tail && pos + 1 < outUnits) {
    width += *p < 0x100 ? 1 : 2;
    out[pos++] = *p++;
  }
  // Dots appear only when part of the head was dropped. Put stops quietly when out is full,
  // leaving a cut text.
  if (p < tail) Put(out, outUnits, pos, u"...", 3);
  Put(out, outUnits, pos, tail, static_cast<int>(crt_wcslen(tail)));
  // Every write left a unit free, so pos is at most outUnits - 1 and the terminator fits.
  out[pos] = 0;
}

namespace {
// The top four bits are folded into bits 4..7 and then cleared, so h stays below 2^28.
uint32_t ElfStep(uint32_t h, uint32_t value) {
  h = (h << 4) + value;
  uint32_t g = h & 0xF0000000u;
  if (g != 0) {
    h ^= g >> 24;
    h ^= g;
  }
  return h;
}
}  // namespace

uint32_t HashStringToDword(const char16_t* text) {
  uint32_t h = 0;
  // Each 16-bit unit enters whole; a null text hashes to 0.
  for (size_t i = 0, n = crt_wcslen(text); i < n; ++i) h = ElfStep(h, text[i]);
  return h;
}

uint32_t AddHashToDword(uint32_t hash, uint32_t value) {
  // One step per byte, least significant first: value 0x0102 feeds 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) hash = ElfStep(hash, (value >> (8 * i)) & 0xFF);
  return hash;
}

void SetInLogon(bool inLogon) { g_inLogon = inLogon; }
bool IsInLogon() { return g_inLogon; }
bool IsTrueVista() { return false; }
bool IsWin2k() { return false; }

// clang-format off
const uint32_t c_aVkeyScanCode[256] = {
  // 0x00
  0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0x0F, 0, 0, 0x4C, 0x1C, 0, 0,
  // 0x10
  0x2A, 0x1D, 0x38, 0x11D, 0x3A, 0, 0, 0, 0, 0, 0, 0x01, 0x79, 0x7B, 0, 0,
  // 0x20
  0x39, 0x149, 0x151, 0x14F, 0x147, 0x14B, 0x148, 0x14D, 0x150, 0, 0, 0, 0x137, 0x152, 0x153, 0,
  // 0x30: digits
  0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0, 0, 0, 0, 0, 0,
  // 0x40: letters A-O
  0, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
  // 0x50: letters P-Z, Windows and application keys
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x15B, 0x15C, 0x15D, 0, 0x15F,
  // 0x60: keypad
  0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x37, 0x4E, 0, 0x4A, 0x53, 0x135,
  // 0x70: F1-F16
  0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x64, 0x65, 0x66, 0x67,
  // 0x80: F17-F24
  0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0x90: num lock, scroll lock
  0x45, 0x46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0xA0: left and right modifiers, browser and media keys
  0x2A, 0x36, 0x1D, 0x11D, 0x38, 0x138, 0x16A, 0x169, 0x167, 0x168, 0x165, 0x166, 0x132, 0x120, 0x12E, 0x130,
  // 0xB0: media and launch keys, punctuation
  0x119, 0x110, 0x124, 0x122, 0x16C, 0x16D, 0x16B, 0x121, 0, 0, 0x27, 0x0D, 0x33, 0x0C, 0x34, 0x35,
  // 0xC0
  0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0xD0: brackets, backslash, quote
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1A, 0x2B, 0x1B, 0x28, 0,
  // 0xE0: the 102nd key
  0, 0, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  // 0xF0
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

uint32_t VKeyToScanCode(uint32_t key) { return key < 256 ? c_aVkeyScanCode[key] : c_aVkeyScanCode[0]; }

}  // namespace n_commonFunc

namespace n_imeVersion {

const char16_t* GetFullVersion() { return ZVGetFullVersion(); }
const char16_t* GetPlatformVersion() { return ZVGetPlatformVersion(); }
const char* GetFullVersionAnsi() { return "5.3.0.0000"; }
const char16_t* GetBuildVersionString() { return u"0000"; }
const char16_t* GetVersionScript() { return u"泽维拼音输入法5.3预览版(5.3.0.0000)"; }
const char16_t* GetUserAgent() { return u"zevra_ime/5.3.0.0000"; }

const char16_t* GetCompileTime() {
  static constexpr char kStamp[] = __DATE__ " " __TIME__;
  // The stamp is widened once, on the first call, by zero-extending each byte into a static
  // buffer; sizeof includes the terminator, so the result is terminated.
  static const auto* text = [] {
    static char16_t units[sizeof(kStamp)];
    for (size_t i = 0; i < sizeof(kStamp); ++i) units[i] = static_cast<unsigned char>(kStamp[i]);
    return units;
  }();
  return text;
}

}  // namespace n_imeVersion
