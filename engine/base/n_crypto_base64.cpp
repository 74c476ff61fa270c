// Base64 codec of n_crypto: one template serves the 8-bit and the 16-bit
// character forms.
#include <array>
#include <string>
#include <type_traits>

#include "base/n_crypto.h"

namespace n_crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value 0..63 of each ASCII character of the alphabet, -1 for every other.
constexpr std::array<signed char, 128> kValues = [] {
  // Every entry starts at -1 and only the 64 alphabet characters get their index, so '=', the
  // terminator and any other ASCII character read as invalid.
  std::array<signed char, 128> t{};
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}();

template <typename Ch>
int ValueOf(Ch c) {
  // Through the unsigned type, a char at or above 0x80 (negative when char is signed) lands at 128
  // or more and reads as -1 instead of indexing below the table.
  const auto u = static_cast<std::make_unsigned_t<Ch>>(c);
  return u < kValues.size() ? kValues[u] : -1;
}

template <typename Ch>
int Encode(Ch* out, const unsigned char* in, unsigned long n) {
  Ch* p = out;
  auto put = [&p](unsigned v) { *p++ = static_cast<Ch>(kAlphabet[v & 63]); };
  // Each 3 bytes become 4 six-bit values: "Man" (4D 61 6E) gives 19, 22, 5, 46, that is "TWFu";
  // put keeps only the low 6 bits.
  for (; n >= 3; n -= 3, in += 3) {
    put(in[0] >> 2);
    put(((in[0] & 3U) << 4) | (in[1] >> 4));
    put(((in[1] & 15U) << 2) | (in[2] >> 6));
    put(in[2]);
  }
  // One leftover byte gives two characters and "==", two give three and "=".
  if (n == 1) {
    put(in[0] >> 2);
    put((in[0] & 3U) << 4);
    *p++ = Ch('=');
    *p++ = Ch('=');
  } else if (n == 2) {
    put(in[0] >> 2);
    put(((in[0] & 3U) << 4) | (in[1] >> 4));
    put((in[1] & 15U) << 2);
    *p++ = Ch('=');
  }
  *p = 0;
  // The count excludes the terminator written just above.
  return static_cast<int>(p - out);
}

// Characters are examined one at a time and the first invalid one (the
// terminator included) stops decoding, so nothing past the terminator is
// ever read.
template <typename Ch>
int Decode(unsigned char* out, unsigned long outSize, const Ch* in) {
  if (in[0] == Ch('+') && in[1] == Ch(' ')) in += 2;
  if (in[0] == Ch('\r')) return 0;
  unsigned long count = 0;
  for (;;) {
    const int a = ValueOf(in[0]);
    if (a < 0) return -1;
    const int b = ValueOf(in[1]);
    if (b < 0) return -1;
    // A '=' in third place stands for value 0 and leaves one byte: "Zg==" gives (25 << 2) | (32 >>
    // 4) = 102.
    const bool pad3 = in[2] == Ch('=');
    const int c = pad3 ? 0 : ValueOf(in[2]);
    if (c < 0) return -1;
    const bool pad4 = in[3] == Ch('=');
    const int d = pad4 ? 0 : ValueOf(in[3]);
    if (d < 0) return -1;

    const unsigned long bytes = pad3 ? 1 : pad4 ? 2 : 3;
    // count never passes outSize, so the subtraction cannot wrap; the check runs before any byte
    // of the group is stored.
    if (bytes > outSize - count) return -1;
    out[count++] = static_cast<unsigned char>((a << 2) | (b >> 4));
    if (bytes >= 2) out[count++] = static_cast<unsigned char>((b << 4) | (c >> 2));
    if (bytes == 3) out[count++] = static_cast<unsigned char>((c << 6) | d);

    in += 4;
    // Stops after a group ending in "=", at the terminator or at a carriage return; anything else
    // starts the next group.
    if (in[0] == 0 || pad4 || in[0] == Ch('\r')) return static_cast<int>(count);
  }
}

template <typename Ch>
int OrgLen(const Ch* text) {
  const size_t n = std::char_traits<Ch>::length(text);
  if (n < 4) return 0;
  // "TWFu" gives 3 and "Zg==" gives 3 - 2 = 1.
  int len = ProbBase64OrgLen(n);
  if (text[n - 1] == Ch('=')) {
    --len;
    if (text[n - 2] == Ch('=')) --len;
  }
  return len;
}

}  // namespace

int to64frombitsa(char* out, const unsigned char* data, unsigned long length) { return Encode(out, data, length); }
int to64frombitsw(char16_t* out, const unsigned char* data, unsigned long length) { return Encode(out, data, length); }
int from64tobitsa(unsigned char* out, unsigned long outSize, const char* text) { return Decode(out, outSize, text); }
int from64tobitsw(unsigned char* out, unsigned long outSize, const char16_t* text) {
  return Decode(out, outSize, text);
}

int Encode_Base64(char16_t* out, const unsigned char* data, unsigned long length) {
  return to64frombitsw(out, data, length);
}
int Encode_Base64(char* out, const unsigned char* data, unsigned long length) {
  return to64frombitsa(out, data, length);
}
int Decode_Base64(unsigned char* out, unsigned long outSize, const char16_t* text) {
  return from64tobitsw(out, outSize, text);
}
int Decode_Base64(unsigned char* out, unsigned long outSize, const char* text) {
  return from64tobitsa(out, outSize, text);
}

// 5 bytes need 4 x (7 / 3) = 8 characters, plus the terminator the encoders add.
int GetBase64Len(unsigned long n) { return static_cast<int>(4 * ((n + 2) / 3)); }
int ProbBase64OrgLen(unsigned long n) { return static_cast<int>(3 * (n / 4)); }
int GetBase64OrgLen(const char16_t* text) { return OrgLen(text); }
int GetBase64OrgLen(const char* text) { return OrgLen(text); }

}  // namespace n_crypto
