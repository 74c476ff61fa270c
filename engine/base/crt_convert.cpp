// Conversions between 16-bit text and 8-bit text: UTF-8 by our own code
// (lossless for valid text), GBK through the operating-system layer.
#include <cstdlib>
#include <string>

#include "base/ZVos.h"
#include "base/crt.h"

namespace {

// Writes c as 1 to 4 bytes by its size. Example: U+4E2D gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s; returns its length, or 0 when it is not
// valid (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeUtf8(const unsigned char* s, char32_t& c) {
  unsigned char b = s[0];
  size_t len;
  char32_t min;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;  // a terminator stops here too
    c = (c << 6) | (s[i] & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

template <typename T>
T* DupToMalloc(const T* data, size_t count) {
  // count + 1 elements with a terminator, so empty data still gives a valid empty string, released
  // with free.
  auto* out = static_cast<T*>(std::malloc((count + 1) * sizeof(T)));
  if (out == nullptr) return nullptr;
  for (size_t i = 0; i < count; ++i) out[i] = data[i];
  out[count] = 0;
  return out;
}

}  // namespace

char* crt_wcstr2cstr(const char16_t* s) {
  if (s == nullptr) return nullptr;
  size_t n = crt_wcslen(s);
  std::string out;
  // Three bytes per unit is the most a single unit needs; a surrogate pair takes four bytes for
  // two units.
  out.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x1F600,
    // written as four bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // unpaired surrogate
    }
    AppendUtf8(out, c);
  }
  return DupToMalloc(out.data(), out.size());
}

char16_t* crt_cstr2wcstr(const char* s) {
  if (s == nullptr) return nullptr;
  auto* p = reinterpret_cast<const unsigned char*>(s);
  std::u16string out;
  while (*p != 0) {
    char32_t c;
    size_t len = DecodeUtf8(p, c);
    // One invalid sequence rejects the whole text; nothing is substituted.
    if (len == 0) return nullptr;
    p += len;
    // Code points above U+FFFF are split back into a surrogate pair.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return DupToMalloc(out.data(), out.size());
}

char* crt_w2a(const char16_t* s) {
  size_t n = crt_wcslen(s);
  // A null or empty text gives null; the cap keeps 2*n + 1 within int.
  if (n == 0 || n > 0x3FFFFFFF) return nullptr;
  int bytes = static_cast<int>(2 * n + 1);
  auto* out = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
  if (out == nullptr) return nullptr;
  // Only the n text units are converted; the terminator is written after the converted bytes.
  int written = ZVWideCharToMultiByte(ZV_CP_GBK, 0, s, static_cast<int>(n), out, bytes, nullptr, nullptr);
  if (written <= 0) {
    std::free(out);
    return nullptr;
  }
  out[written] = 0;
  return out;
}
