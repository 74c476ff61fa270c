// The phrase store of the earlier input method: custom phrases (a short
// letter code, the phrase it stands for and its place on the candidate
// page) kept in one memory block that is saved as a file. This kernel works
// on such a block in place: fixed-capacity arrays, sorted index arrays
// searched by halves, and deleted records whose string space is reused by
// best fit. No allocation after CPhraseProcess_Initialize; saving the block
// is the caller's business. Plain C++ without state of its own; one caller
// at a time per block.
//
// Block layout (all integers 32-bit little-endian, strings UTF-16LE units
// without terminators): a 72-byte header (below), then the records (32
// bytes each), the keypad rank, the code rank, the deleted list (32-bit
// record indices each) and the string area.
//
// Every block is checked when a handle is made over it: the areas that the
// header's capacities lay out must end inside the block, every count must
// fit its capacity, every record in use must keep its strings inside the
// string area in use, and every rank and deleted-list entry must name a
// record in use. A block that fails is invalid, so no later operation reads
// or writes outside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CPhraseLayout {
inline constexpr uint32_t c_magic = 0x0202584A;  // "JX" 02 02
inline constexpr uint32_t c_version = 1;
inline constexpr size_t c_headerSize = 72;
inline constexpr size_t c_recordSize = 32;
// Header fields (byte offsets).
inline constexpr size_t c_magicAt = 0, c_versionAt = 4, c_blockSizeAt = 8;
inline constexpr size_t c_recordCapacityAt = 32, c_recordsInUseAt = 36, c_codeRankCapacityAt = 40, c_phraseCountAt = 44,
                        c_stringCapacityAt = 48, c_stringInUseAt = 52, c_deletedCapacityAt = 56, c_deletedCountAt = 60,
                        c_keypadCapacityAt = 64, c_keypadCountAt = 68;
// Record fields (byte offsets inside a record).
inline constexpr size_t c_codeOffsetAt = 0, c_codeLengthAt = 4, c_keypadOffsetAt = 8, c_keypadLengthAt = 12,
                        c_phraseOffsetAt = 16, c_phraseLengthAt = 20, c_positionAt = 24, c_flagsAt = 28;
// Flags: bit 31 marks a user phrase; bits 29 and 30 the keyboard type.
inline constexpr uint32_t c_userPhrase = 0x80000000u;
inline constexpr uint32_t c_keyboardTypeMask = 0x60000000u;
inline constexpr uint32_t c_keypadType = 0x20000000u;
// The longest run of one code that a look-up collects.
inline constexpr int c_maxRun = 50;
}  // namespace CPhraseLayout

// The kernel instance over one block: the block and where its areas begin.
// 28 bytes, made by CPhraseProcess_Initialize in memory the caller provides
// (CPhraseProcess_GetInstanceSize bytes).
#pragma pack(push, 4)
struct CPhraseHandle {
  unsigned char* block;
  uint32_t length;
  uint32_t keypadRankAt;
  uint32_t codeRankAt;
  uint32_t deletedAt;
  uint32_t stringAt;
};
#pragma pack(pop)
static_assert(sizeof(CPhraseHandle) == 28);

// One phrase as the kernel hands it out (212 bytes). Codes and phrases are
// the stored units, zero-filled after their lengths.
struct CPhraseItem {
  int32_t codeLength;
  int32_t phraseLength;
  int32_t keypadLength;
  int32_t position;
  int32_t keyboardType;  // flags & 0x60000000
  int32_t isSystem;      // 1 when the user-phrase bit is clear
  char16_t code[16];
  char16_t phrase[60];
  char16_t keypad[16];
  int32_t record;  // the index of the phrase's record
};
static_assert(sizeof(CPhraseItem) == 212);

// Results of CPhraseProcess_InsertPhrase and CPhraseProcess_Update.
enum CPhraseResult : int { c_phraseDone = 0, c_phrasePresent = 1, c_phraseNoRoom = 2, c_phraseInvalid = 3 };

int CPhraseProcess_GetVersion();
// The block size for `records` phrases of at most `longestPhrase` and
// `longestCode` units: (4c + 2b + 44) * N + 72 (0 for negative arguments).
int64_t CPhraseProcess_GetBlockSize(int records, int longestPhrase, int longestCode);
// Writes an empty store into the buffer; false when it is missing or
// shorter than the block size for the capacities.
bool CPhraseProcess_BuildBlock(void* buffer, size_t length, int records, int longestPhrase, int longestCode);
int CPhraseProcess_GetInstanceSize();
// The handle made in `memory` over the block, or null for an invalid block.
CPhraseHandle* CPhraseProcess_Initialize(void* memory, void* buffer, size_t length);
// Adds to the target every phrase of the source it lacks (same code and
// phrase), as a user phrase with the source's position and flags. 0; 3 when
// either block is invalid; else the first failing insert's result.
int CPhraseProcess_Update(void* source, size_t sourceLength, void* target, size_t targetLength);
int CPhraseProcess_Terminate();
// 0 inserted, 1 already present (its position set unless `position` is -1),
// 2 no room, 3 an empty argument. The keypad type in `flags` also stores the
// code's keypad digits, for codes of letters only.
int CPhraseProcess_InsertPhrase(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                int phraseLength, int position, bool isSystem, uint32_t flags);
// The phrases of a code (input starting with a lower-case letter) or of its
// keypad digits (input starting with 2 to 9), at most `capacity` of them
// copied in ascending display position; returns the number found (at most
// 50), 0 for any other input.
int CPhraseProcess_GetPhrase(CPhraseHandle* h, const char16_t* input, int length, CPhraseItem* items, int capacity);
// Writes each item's position back into the item's record.
bool CPhraseProcess_SynChroniseDisplayLocationInfo(CPhraseHandle* h, const CPhraseItem* items, int count);
bool CPhraseProcess_SetAsSystemPhrase(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                      int phraseLength);
// Position 1 to 9.
bool CPhraseProcess_SetDisplayLocation(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                       int phraseLength, int position);
// Replaces the keyboard-type bits (29 and 30) of the phrase's flags.
bool CPhraseProcess_SetKeyboardType(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                    int phraseLength, uint32_t type);
// Deletes one phrase of the code, or every phrase of it when `phrase` is null.
bool CPhraseProcess_DeletePhrase(CPhraseHandle* h, const char16_t* code, int codeLength, const char16_t* phrase,
                                 int phraseLength);
bool CPhraseProcess_DeleteAllPhrase(CPhraseHandle* h);
int CPhraseProcess_GetPhraseTotal(CPhraseHandle* h);
// The phrase at `index` of the code rank; false past the end or when its
// code is longer than 16 units or its phrase longer than 60.
bool CPhraseProcess_GetPhraseItem(CPhraseHandle* h, int index, CPhraseItem* item);

// The kernel's function table, in slot order.
struct CPhraseKernelInterface {
  int (*GetVersion)();
  int64_t (*GetBlockSize)(int, int, int);
  bool (*BuildBlock)(void*, size_t, int, int, int);
  int (*GetInstanceSize)();
  CPhraseHandle* (*Initialize)(void*, void*, size_t);
  int (*Update)(void*, size_t, void*, size_t);
  int (*Terminate)();
  int (*InsertPhrase)(CPhraseHandle*, const char16_t*, int, const char16_t*, int, int, bool, uint32_t);
  int (*GetPhrase)(CPhraseHandle*, const char16_t*, int, CPhraseItem*, int);
  bool (*SynChroniseDisplayLocationInfo)(CPhraseHandle*, const CPhraseItem*, int);
  bool (*SetAsSystemPhrase)(CPhraseHandle*, const char16_t*, int, const char16_t*, int);
  bool (*SetDisplayLocation)(CPhraseHandle*, const char16_t*, int, const char16_t*, int, int);
  bool (*DeletePhrase)(CPhraseHandle*, const char16_t*, int, const char16_t*, int);
  bool (*DeleteAllPhrase)(CPhraseHandle*);
  int (*GetPhraseTotal)(CPhraseHandle*);
  bool (*GetPhraseItem)(CPhraseHandle*, int, CPhraseItem*);
};

// Fills the table.
void CPhraseKernel_GetManagerInterfacePtr(CPhraseKernelInterface* table);
