#include "dict/UDFHeader_V0V1.h"

#include <cstring>

#include "dict/t_usrDictLayout.h"

void UDFHeader_V0V1::Reset() {
  magic = n_usrDict::c_magicV1;
  std::memset(md5, 0, sizeof md5);
  pyCount = 0;
  wordCount = 0;
  pyBytes = 0;
  pseudoTime = 0;
  freqSum = 0;
  wordDataSize = n_usrDict::c_wordDataSize;
}

bool UDFHeader_V0V1::IsKnownMagic() const { return magic == n_usrDict::c_magicV1 || magic == n_usrDict::c_magicV0; }

bool UDFHeader_V0V1::Verify() const {
  return IsKnownMagic() && pyCount >= 0 && wordCount >= 0 && pyBytes >= 0 && wordCount >= pyCount && pyBytes >= pyCount;
}

bool UDFHeader_V0V1::Read(t_error& err, t_byteStreamRead& in) {
  unsigned int m = 0, t = 0, f = 0;
  int p = 0, w = 0, b = 0, d = 0;
  if (!in.ReadDword(err, m) || !in.Read(err, md5, sizeof md5) || !in.ReadInt(err, p) || !in.ReadInt(err, w) ||
      !in.ReadInt(err, b) || !in.ReadDword(err, t) || !in.ReadDword(err, f) || !in.ReadInt(err, d))
    return false;
  magic = m;
  pyCount = p;
  wordCount = w;
  pyBytes = b;
  pseudoTime = t;
  freqSum = f;
  wordDataSize = d;
  return true;
}

bool UDFHeader_V0V1::Write(t_error& err, t_byteStreamWrite& out) const {
  return out.WriteDword(err, magic) && out.Write(err, md5, sizeof md5) && out.WriteInt(err, pyCount) &&
         out.WriteInt(err, wordCount) && out.WriteInt(err, pyBytes) && out.WriteDword(err, pseudoTime) &&
         out.WriteDword(err, freqSum) && out.WriteInt(err, wordDataSize);
}

uint32_t CalcFilemapSize_V0V1(const UDFHeader_V0V1& header, uint32_t fileSize) {
  const int64_t p = header.pyCount;
  const int64_t w = header.wordCount;
  const int64_t b = header.pyBytes;
  const int64_t extra = w >= p ? w - p : 1;
  // The estimate wraps at 32 bits, as it is compared unsigned with the cap.
  const uint32_t estimate =
      static_cast<uint32_t>(64 + 12 * p + 12 * w + 2 * b + 128 * extra + 2 * w + n_usrDict::c_minorSize + 4096);
  const uint32_t cap = fileSize > 0x500000u ? 2u * fileSize : 0xA00000u;
  const uint64_t size = (estimate == 0 || estimate > cap) ? cap : estimate;
  return static_cast<uint32_t>((size + 7) & ~uint64_t{7});
}
