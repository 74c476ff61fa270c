#include "dict/UDFHeader_V0V1.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/t_fileBuffer.h"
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

namespace {

constexpr int64_t c_maxImageSize = static_cast<int64_t>(c_maxUserDictImageSize);
static_assert(c_maxImageSize == (INT32_MAX & ~int64_t{7}));

}  // namespace

bool UDFHeader_V0V1::Fits(uint64_t fileSize) const {
  if (!Verify()) return false;
  const int64_t p = pyCount;
  const int64_t w = wordCount;
  const int64_t b = pyBytes;
  // Each pinyin entry takes at least its word count, its length and one id
  // (8 bytes) in the file, each word record its length and one unit (4).
  const uint64_t leastContent = uint64_t{n_usrDict::c_fileHeaderSize} + 4 + 8 * uint64_t(p) + 4 * uint64_t(w);
  if (leastContent > fileSize) return false;
  // The major part laid out as the reader lays it out must end below the
  // minor block area of the image sized for the file.
  const int64_t wordStrPos = (n_usrDict::c_majHeaderSize + 12 * p + 12 * w + b + 3) & ~int64_t{3};
  const int64_t gateway = int64_t{CalcFilemapSize_V0V1(*this, fileSize)} - n_usrDict::c_minorSize;
  return wordStrPos <= gateway - n_usrDict::c_imageHeaderSize;
}

uint64_t UDFHeader_V0V1::MostFileBytes() const {
  using namespace n_usrDict;
  if (!Verify() || wordDataSize < 0 || wordDataSize > c_maxWordDataSize) return 0;
  // The syllable-name table: its count, then each entry's index, length and
  // text. A pinyin entry: its word count, length and ids; a word record: its
  // length, text and data. The check block and its length end the file.
  const uint64_t table = 4 + uint64_t{c_maxSyllableNames} * (2 + 2 + c_maxSyllableNameBytes);
  const uint64_t entry = 4 + 2 + uint64_t{c_maxPyBytes};
  const uint64_t record = 2 + uint64_t{c_maxWordBytes} + uint64_t(wordDataSize);
  return uint64_t{c_fileHeaderSize} + table + entry * uint64_t(pyCount) + record * uint64_t(wordCount) +
         t_fileBufferHeader::t_block::kSize + 4;
}

uint32_t CalcFilemapSize_V0V1(const UDFHeader_V0V1& header, uint64_t fileSize) {
  const int64_t p = header.pyCount;
  const int64_t w = header.wordCount;
  const int64_t b = header.pyBytes;
  const int64_t extra = w >= p ? w - p : 1;
  // 64-bit throughout: counts near the 32-bit limits give an estimate far
  // above the cap, never one that wraps below the minor block area.
  const int64_t estimate = 64 + 12 * p + 12 * w + 2 * b + 128 * extra + 2 * w + n_usrDict::c_minorSize + 4096;
  const int64_t cap =
      fileSize > 0x500000u ? static_cast<int64_t>(std::min<uint64_t>(2 * fileSize, c_maxImageSize)) : int64_t{0xA00000};
  int64_t size = (estimate <= 0 || estimate > cap) ? cap : estimate;
  // Never less than the headers, the spare room and the minor block area.
  size = std::max<int64_t>(size, 64 + 4096 + n_usrDict::c_minorSize);
  return static_cast<uint32_t>(std::min<int64_t>((size + 7) & ~int64_t{7}, c_maxImageSize));
}
