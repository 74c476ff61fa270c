// The parts of n_crypto that reach files and engine strings.
#include <algorithm>
#include <memory>
#include <new>

#include "base/n_crypto.h"
#include "base/t_file.h"
#include "base/t_path.h"
#include "base/t_str.h"

namespace n_crypto {

bool HashUpdateFile(t_error& err, MD5state_st& state, const t_path& path) {
  t_fileRead file;
  if (!file.Open(err, path)) return err << u"Hash文件失败";
  // The 1 MiB buffer comes from the heap with nothrow new, so an allocation failure is reported
  // through err rather than thrown.
  constexpr unsigned int kPiece = 1U << 20;
  std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[kPiece]);
  if (!buf) return err << u"Hash文件失败";
  while (!file.Eof()) {
    // Each piece is the smaller of 1 MiB and what remains, so the last read asks for exactly the
    // tail.
    const unsigned int n = std::min(kPiece, file.GetRemain());
    if (!file.Read(err, buf.get(), n)) return err << u"Hash文件失败";
    HashUpdate(state, buf.get(), n);
  }
  return true;
}

bool HashFile(t_error& err, unsigned char* digest, const t_path& path) {
  MD5state_st state;
  const bool read = HashUpdateFile(err, state, path);
  HashFinal(digest, state);
  return read;
}

void MD52Str(t_str& out, const unsigned char (&digest)[16]) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t text[2 * kDigestSize + 1];
  for (int i = 0; i < kDigestSize; ++i) {
    // High nibble first: byte 0xA5 becomes "A5".
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 15];
  }
  text[2 * kDigestSize] = 0;
  // out is appended to, not replaced.
  out += text;
}

}  // namespace n_crypto
