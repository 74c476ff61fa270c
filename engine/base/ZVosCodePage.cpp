// Code-page conversions of the OS layer: UTF-16LE to GBK, UTF-8 and GBK to
// UTF-16LE, each through one iconv converter opened on first use and kept for
// the life of the process. An iconv descriptor carries shift state, so each
// converter is used under its own lock.
#include "base/ZVos.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

class t_converter {
 public:
  t_converter(const char* to, const char* from) : m_to(to), m_from(from) {}
  t_converter(const t_converter&) = delete;
  t_converter& operator=(const t_converter&) = delete;

  // Converts until the input ends, the output is full, or a sequence cannot be
  // converted; whole characters only. A null out counts the bytes instead of
  // writing them. Returns false when the converter cannot be opened.
  bool Convert(const char* in, size_t inBytes, char* out, size_t outBytes, size_t* written) {
    std::lock_guard<std::mutex> guard(m_lock);
    *written = 0;
    if (m_cd == reinterpret_cast<iconv_t>(-1)) {
      m_cd = iconv_open(m_to, m_from);
      if (m_cd == reinterpret_cast<iconv_t>(-1)) return false;
    }
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inBytes;
    char scratch[256];
    for (;;) {
      char* dst = out != nullptr ? out + *written : scratch;
      size_t room = out != nullptr ? outBytes - *written : sizeof(scratch);
      const size_t before = room;
      const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &room);
      *written += before - room;
      // Only a count can continue past a full buffer: the scratch buffer is reused.
      if (rc == static_cast<size_t>(-1) && errno == E2BIG && out == nullptr) continue;
      break;
    }
    return true;
  }

 private:
  const char* m_to;
  const char* m_from;
  std::mutex m_lock;
  iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

t_converter& WideToGbk() {
  static t_converter c("GBK", "UTF-16LE");
  return c;
}

t_converter& ToWide(unsigned codePage) {
  static t_converter fromUtf8("UTF-16LE", "UTF-8");
  static t_converter fromGbk("UTF-16LE", "GBK");
  return codePage == ZV_CP_UTF8 ? fromUtf8 : fromGbk;
}

size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

}  // namespace

int ZVMultiByteToWideChar(unsigned codePage, ZVDWORD, const char* src, int srcLen, char16_t* out, int outUnits) {
  if (codePage != ZV_CP_UTF8 && codePage != ZV_CP_GBK) return -1;
  const size_t len = src == nullptr ? 0 : srcLen < 0 ? std::strlen(src) : static_cast<size_t>(srcLen);
  if (outUnits == 0) return static_cast<int>((len + 1) * 2);
  if (outUnits < 0 || out == nullptr) return 0;
  size_t written = 0;
  if (!ToWide(codePage).Convert(src, len, reinterpret_cast<char*>(out), static_cast<size_t>(outUnits - 1) * 2,
                                &written))
    return -1;
  const size_t units = written / 2;
  out[units] = 0;
  return static_cast<int>(units);
}

int ZVWideCharToMultiByte(unsigned, ZVDWORD, const char16_t* src, int srcUnits, char* out, int outBytes, const char*,
                          ZVBOOL*) {
  const size_t units = src == nullptr ? 0 : srcUnits < 0 ? WideLength(src) : static_cast<size_t>(srcUnits);
  const bool countOnly = out == nullptr || outBytes <= 0;
  size_t written = 0;
  if (!WideToGbk().Convert(reinterpret_cast<const char*>(src), units * 2, countOnly ? nullptr : out,
                           countOnly ? 0 : static_cast<size_t>(outBytes - 1), &written))
    written = 0;
  if (!countOnly) out[written] = 0;
  return static_cast<int>(written);
}
