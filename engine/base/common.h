// Small functions shared across the engine (n_commonFunc: path joining, the
// engine's two reversible text encodings, command-line splitting, ASCII case
// folding and search, display widths, the ELF hash, the log-on flag, the
// virtual-key table) and the engine's version texts (n_imeVersion).
// Stateless except the log-on flag; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace n_commonFunc {

// out = folder + "/" (unless folder ends with one) + name; a null or empty
// folder gives name. False when the result does not fit in outUnits.
bool CombinePath(char16_t* out, size_t outUnits, const char16_t* folder, const char16_t* name);
bool FileExist(const char16_t* path);

// Nibble-letter encoding: each byte becomes two letters 'a' + nibble (high
// first), then the XOR of all bytes as a check pair, then a terminator.
bool ApEncode(char16_t* out, int outUnits, const unsigned char* bytes, int count);
// Encodes the text's UTF-16LE bytes with its terminator; out or null.
char16_t* ApEncode(char16_t* out, int outUnits, const char16_t* text);
// The data bytes decoded (checked against the check pair), or -1; also -1
// when they do not fit in `size` bytes.
int ApDecode(unsigned char* out, int size, const char16_t* text);
// Decodes text made by the wide ApEncode into out; out or null.
char16_t* ApDecode(char16_t* out, int outUnits, const char16_t* text);

// Five-bit encoding: four symbols (a-z, 0-5) per unit, keyed by the unit's
// index. Returns the units written (without the terminator) or -1 when out
// cannot hold them and a terminator.
int FiveBitEncrypt(char16_t* out, int outUnits, const char16_t* text);
int FiveBitDecrypt(char16_t* out, int outUnits, const char16_t* text);

// Splits line in place into at most max arguments (blank, tab, CR, LF
// separate; "..." quotes one argument). Returns the count.
int CmdLineToArgv(char16_t* line, char16_t** argv, int max);

char16_t EnCharToLower(char16_t u);
// Folds A-Z to a-z in the first n units; returns n.
int EnToLower(char16_t* text, int n);
// The first position within textUnits units where sub occurs ignoring ASCII
// case; null when sub is empty, longer than textUnits or absent.
const char16_t* MyStrStrI(const char16_t* text, int textUnits, const char16_t* sub);
// Units below U+0100 count 1, others 2.
int StrToWidth(const char16_t* text);
// A copy of path for display within about maxWidth: the start of the path,
// "..." and the part from the last '/'. Cut to outUnits and terminated.
void FixPathStrNotTooLong(char16_t* out, int outUnits, const char16_t* path, int maxWidth);

// ELF hash over 16-bit units; AddHashToDword continues it with the four
// bytes of value, least significant first.
uint32_t HashStringToDword(const char16_t* text);
uint32_t AddHashToDword(uint32_t hash, uint32_t value);

void SetInLogon(bool inLogon);
bool IsInLogon();
bool IsTrueVista();
bool IsWin2k();

// Windows virtual-key code to PC scan code (set 1), + 0x100 for keys sent
// with the E0 prefix; 0 for codes without a key and keys >= 256.
extern const uint32_t c_aVkeyScanCode[256];
uint32_t VKeyToScanCode(uint32_t key);

}  // namespace n_commonFunc

namespace n_imeVersion {

// The installed bundle's full version; null when it cannot be found.
const char16_t* GetFullVersion();
// The system's product version with its build in parentheses.
const char16_t* GetPlatformVersion();
const char* GetFullVersionAnsi();
const char16_t* GetBuildVersionString();
const char16_t* GetVersionScript();
const char16_t* GetUserAgent();
// The build's date and time, as "Jun  2 2015 11:33:41".
const char16_t* GetCompileTime();

}  // namespace n_imeVersion
