// Layout of the user dictionary's in-memory image: an image header, the
// major part (the file's words, sorted for binary search) and the minor
// block area (words learned since the load). The image is one block without
// pointers; every position in it is relative. The views over it
// (t_UDHeaderMgr, t_majorUsrDict, t_minorUsrDict) are used under the global
// shared-memory lock. Constants and records only; any thread.
//
//   image offset      what
//   0                 t_UDImageHeader (32 bytes)
//   32                t_UDMajHeader (32 bytes); major positions count from here
//   64                pinyin block: P x UDMMajPy
//                     word block:   W x UDMMajWord (records of one pinyin together)
//                     pinyin strings: lstrings, packed
//                     word strings: lstring + 16-bit zero each
//   gateway           t_UDMinHeader (1,048 bytes), then 1,024 x UDMMinBlock
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the image and the file are little-endian");

namespace n_usrDict {

inline constexpr uint32_t c_magicV1 = 0x554401D3;
inline constexpr uint32_t c_magicV0 = 0x55440101;
inline constexpr int c_fileHeaderSize = 44;
inline constexpr int c_wordDataSize = 8;
inline constexpr int c_maxWordDataSize = 1024;
inline constexpr int c_maxSyllableNames = 1024;
inline constexpr int c_maxSyllableNameBytes = 16;

// Pinyins and words the file format takes: 1 to 64 ids or units.
inline constexpr int c_maxPyIds = 64;
inline constexpr int c_maxWordUnits = 64;
inline constexpr int c_maxPyBytes = 2 * c_maxPyIds;
inline constexpr int c_maxWordBytes = 2 * c_maxWordUnits;
// Room for a copied lstring of either kind: its length field and 128 bytes.
inline constexpr int c_lstrRoom = c_maxPyBytes + 2;

// Word flag bits.
inline constexpr uint16_t c_flagNameMask = 0x3;
inline constexpr uint16_t c_flagAuto = 0x4;
inline constexpr uint16_t c_flagCheck = 0x8;
inline constexpr uint16_t c_flagMark = 0x10;

inline constexpr uint16_t c_maxCount = 0xFFFF;

inline constexpr int32_t c_imageHeaderSize = 32;
inline constexpr int32_t c_majHeaderSize = 32;
inline constexpr int32_t c_minorHeaderSize = 1048;
inline constexpr int32_t c_minorBlocks = 1024;
inline constexpr int32_t c_minorBlockSize = 192;
inline constexpr int32_t c_minorMapEntries = 512;
inline constexpr int32_t c_minorSize = c_minorHeaderSize + c_minorBlocks * c_minorBlockSize;
// The area is full when 10 or fewer blocks remain: an add takes at most two.
inline constexpr int32_t c_minorFullUsed = c_minorBlocks - 10;

inline constexpr int32_t c_blockKindPy = 0;
inline constexpr int32_t c_blockKindWord = 1;
inline constexpr int32_t c_blockKindNew = -1;

}  // namespace n_usrDict

struct t_UDImageHeader {
  int32_t totalSize;
  int32_t gateway;  // image offset of the minor block area
  int32_t minorSize;
  uint32_t pseudoTime;
  uint32_t freqSum;
  int32_t dirty;
  int32_t activity;  // word records read and added, minus words deleted
  int32_t rubbish;   // words with the bad mark found at load
};
static_assert(sizeof(t_UDImageHeader) == n_usrDict::c_imageHeaderSize);

// Positions are relative to this header.
struct t_UDMajHeader {
  int32_t pyBlockPos;
  int32_t wordBlockPos;
  int32_t pyStrPos;
  int32_t wordStrPos;
  int32_t pyCount;
  int32_t pyBytes;       // each pinyin lstring's byte length + 2
  int32_t wordCount;     // records with a non-zero use count when built
  int32_t wordStrBytes;  // each word's byte length + 4
};
static_assert(sizeof(t_UDMajHeader) == n_usrDict::c_majHeaderSize);

struct UDMMajPy {
  int32_t pyPos;      // within the pinyin strings
  int32_t firstWord;  // index in the word block
  uint32_t wordCount;
};
static_assert(sizeof(UDMMajPy) == 12);

struct UDMMajWord {
  int32_t wordPos;  // within the word strings: the word's id
  uint16_t count;   // 0: deleted, record kept until the next rebuild
  uint16_t flags;
  uint32_t time;
};
static_assert(sizeof(UDMMajWord) == 12);

struct t_UDMinHeader {
  int32_t spare0;
  int32_t usedBlocks;
  int32_t pyBlocks;
  int32_t pyBytes;
  int32_t liveWords;
  int32_t spare1;
  uint16_t map[n_usrDict::c_minorMapEntries];  // pinyin block indexes, sorted by pinyin
};
static_assert(sizeof(t_UDMinHeader) == n_usrDict::c_minorHeaderSize);

struct UDMMinWordBlock {
  uint16_t count;
  uint16_t flags;
  uint32_t time;
};
static_assert(sizeof(UDMMinWordBlock) == 8);

union UDMMinBlock {
  struct {
    int32_t kind;  // c_blockKindPy
    int32_t unused[3];
    int32_t firstWord;  // -1: none
    unsigned char pys[n_usrDict::c_lstrRoom];
  } py;
  struct {
    int32_t kind;  // c_blockKindWord
    UDMMinWordBlock data;
    int32_t next;  // -1: last of its pinyin
    // lstring of at most 86 units, then a 16-bit zero
    unsigned char word[n_usrDict::c_minorBlockSize - 16];
  } word;
  unsigned char raw[n_usrDict::c_minorBlockSize];
};
static_assert(sizeof(UDMMinBlock) == n_usrDict::c_minorBlockSize);
