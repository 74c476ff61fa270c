// The engine's operating-system layer: Win32-shaped functions with the prefix
// ZV (folders and versions, file operations, time, code-page conversion,
// interlocked operations, named cross-process mutexes, critical sections)
// implemented over POSIX and iconv. Process-wide, no owner; every function may
// be called from any thread.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <string>

using ZVBOOL = int;
using ZVDWORD = uint32_t;
using ZVLONG = int32_t;
using ZVHANDLE = void*;

inline constexpr ZVDWORD ZV_INFINITE = 0xFFFFFFFFu;
inline constexpr ZVDWORD ZV_WAIT_OBJECT_0 = 0;
inline constexpr ZVDWORD ZV_WAIT_ABANDONED = 128;
inline constexpr ZVDWORD ZV_WAIT_TIMEOUT = 258;
inline constexpr ZVDWORD ZV_WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr ZVDWORD ZV_MUTEX_ALL_ACCESS = 0x1F0001;

inline constexpr unsigned ZV_CP_GBK = 936;
inline constexpr unsigned ZV_CP_UTF8 = 65001;

// Broken-down local time. Year counts from 1900 and month runs 0..11, the
// values of the C library's struct tm; milliseconds are always 0.
struct ZVSYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

// A real recursive in-process lock; zero-filled until
// ZVInitializeCriticalSectionAndSpinCount initialises it.
struct ZVCRITICAL_SECTION {
  pthread_mutex_t mutex;
  bool initialised;
};

// ---- Folders and versions of the installed input method -----------------
// Returned strings belong to the calling thread and stay valid until that
// thread calls the same function again; callers copy them.
char16_t ZVPathSeperatorCharacter();
const char16_t* ZVPathSeperatorString();
// The bundle's full version ("1.0.0.0"), the ending of every cross-process name.
const char16_t* ZVGetFullVersion();
// "<distribution version>(<kernel release>)".
const char16_t* ZVGetPlatformVersion();
// The resources folder, <prefix>/share/jxinput beside the executable's bin
// folder, without a trailing '/'; null when the executable cannot be found.
const char16_t* ZVGetSystemDictPath();
// The user's home folder: $HOME when it is an absolute path, else the
// password database's; empty when neither gives one.
std::string ZVHomeFolder();
// The per-user data root, $XDG_DATA_HOME/JXInput (default
// ~/.local/share/JXInput), without a trailing '/'; null without a home folder.
const char16_t* ZVGetAppDataPath();

// ---- File and folder operations (UTF-8 at the system boundary) ----------
// The UTF-8 form in which paths and object names reach the system; empty for
// a null text.
std::string ZVToUtf8(const char16_t* s);
// The UTF-16 form of UTF-8 text (program arguments, names read from the
// system); empty for bytes that are not valid UTF-8.
std::u16string ZVFromUtf8(const std::string& utf8);
// One level only, mode 0700: what the engine keeps is the user's alone.
ZVBOOL ZVCreateDirectory(const char16_t* path, void* attributes);
// Move and copy replace a file or link at the target; a folder there is
// never replaced (false, the folder untouched). Flags are ignored, so an
// existing file is always replaced. A copy is made with mode 0600.
ZVBOOL ZVMoveFileEx(const char16_t* from, const char16_t* to, ZVDWORD flags);
ZVBOOL ZVCopyFile(const char16_t* from, const char16_t* to, ZVBOOL failIfExists);
// Writes all `size` bytes to fd, going on after a signal; false on any error.
bool ZVWriteAll(int fd, const void* data, size_t size);
// Sets the per-user folder and each folder below it to 0700, for those that
// belong to this user; links are not followed, nothing else is changed.
void ZVTightenUserFolder(const char16_t* root);
// Removes a file or a link (the link itself, never its target). A folder
// is never removed: false, the folder and all it holds left as they were.
ZVBOOL ZVDeleteFile(const char16_t* path);
// Removes a folder with everything it holds (links inside are removed as
// links, never followed), or a file or a link as ZVDeleteFile does. Only for
// a folder the caller made or means to remove whole.
ZVBOOL ZVDeleteFolderTree(const char16_t* path);
ZVBOOL ZVDeleteFolder(const char16_t* path);                           // does nothing
ZVBOOL ZVCopyDir(const char16_t* from, const char16_t* to);            // does nothing
ZVBOOL ZVSetFileAttributes(const char16_t* path, ZVDWORD attributes);  // does nothing

// ---- Time ----------------------------------------------------------------
// Milliseconds since 2009-12-22 00:00:00 UTC in wrapping 32-bit arithmetic;
// only differences are meaningful.
ZVDWORD ZVGetTickCount();
ZVBOOL ZVQueryPerformanceCounter(int64_t* out);    // microseconds since the epoch
ZVBOOL ZVQueryPerformanceFrequency(int64_t* out);  // 1000000
void ZVGetLocalTime(ZVSYSTEMTIME* record);
void ZVSleep(ZVDWORD milliseconds);

// ---- Code-page conversion --------------------------------------------------
// UTF-8 (65001) or GBK (936) bytes to UTF-16. srcLen < 0: up to the terminator.
// outUnits 0: returns (srcLen + 1) * 2, an upper bound of the units needed.
// Otherwise converts into at most outUnits - 1 units and writes a zero unit
// after them, so nothing is ever written past outUnits; stops at an invalid
// sequence keeping what came before. Returns the units converted, -1 for any
// other code page or a converter that cannot be opened.
int ZVMultiByteToWideChar(unsigned codePage, ZVDWORD flags, const char* src, int srcLen, char16_t* out, int outUnits);
// UTF-16 to GBK whatever the code page. srcUnits < 0: up to the terminator.
// With no output (outBytes 0 or out null) returns the bytes needed, writing
// nothing. Otherwise converts into at most outBytes - 1 bytes, stops before a
// character GBK cannot hold or an invalid sequence, writes a zero byte after
// the converted text and returns its length.
int ZVWideCharToMultiByte(unsigned codePage, ZVDWORD flags, const char16_t* src, int srcUnits, char* out, int outBytes,
                          const char* defaultChar, ZVBOOL* usedDefault);

// ---- Interlocked operations (sequentially consistent atomics) -------------
// Each returns 0 (null) and writes nothing when p is null.
ZVLONG ZVInterlockedIncrement(volatile ZVLONG* p);
ZVLONG ZVInterlockedDecrement(volatile ZVLONG* p);
ZVLONG ZVInterlockedExchange(volatile ZVLONG* p, ZVLONG v);
ZVLONG ZVInterlockedCompareExchange(volatile ZVLONG* p, ZVLONG v, ZVLONG comparand);
void* ZVInterlockedCompareExchangePointer(void* volatile* p, void* v, void* comparand);

// ---- Named cross-process mutex ----------------------------------------------
// The name is an engine object name (see ZVCrossProcessDir); the mutex lives in
// a file of the cross-process folder. It is recursive and robust: when its
// holder dies the next waiter gets it with ZV_WAIT_ABANDONED. Handles stay
// valid until the process ends.
ZVHANDLE ZVCreateMutex(void* attributes, ZVBOOL initialOwner, const char16_t* name);
ZVHANDLE ZVOpenMutex(ZVDWORD access, ZVBOOL inherit, const char16_t* name);
// Waits without time-out: ZV_WAIT_OBJECT_0, ZV_WAIT_ABANDONED, or
// ZV_WAIT_FAILED when the mutex is unusable. A null handle returns 0.
ZVDWORD ZVWaitForSingleObject(ZVHANDLE handle, ZVDWORD milliseconds);
ZVBOOL ZVReleaseMutex(ZVHANDLE handle);
ZVBOOL ZVCloseHandle(ZVHANDLE handle);  // does nothing

// ---- Critical sections (real recursive in-process locks) -------------------
ZVBOOL ZVInitializeCriticalSectionAndSpinCount(ZVCRITICAL_SECTION* section, ZVDWORD spinCount);
void ZVEnterCriticalSection(ZVCRITICAL_SECTION* section);
void ZVLeaveCriticalSection(ZVCRITICAL_SECTION* section);
void ZVDeleteCriticalSection(ZVCRITICAL_SECTION* section);

// ---- Stubs -------------------------------------------------------------------
ZVHANDLE ZVCreateFile(const char16_t* name, ZVDWORD access, ZVDWORD share, void* security, ZVDWORD disposition,
                      ZVDWORD flags, ZVHANDLE templateFile);
ZVBOOL ZVReadFile(ZVHANDLE file, void* buffer, ZVDWORD bytes, ZVDWORD* read, void* overlapped);
ZVBOOL ZVWriteFile(ZVHANDLE file, const void* buffer, ZVDWORD bytes, ZVDWORD* written, void* overlapped);
ZVDWORD ZVSetFilePointer(ZVHANDLE file, ZVLONG distance, ZVLONG* distanceHigh, ZVDWORD method);
ZVBOOL ZVFlushFileBuffers(ZVHANDLE file);
ZVDWORD ZVGetFileSize(ZVHANDLE file, ZVDWORD* high);
ZVHANDLE ZVCreateEvent(void* security, ZVBOOL manualReset, ZVBOOL initialState, const char16_t* name);
ZVHANDLE ZVGetCurrentProcess();
ZVDWORD ZVGetLastError();
void ZVSetLastError(ZVDWORD code);
void ZVOutputDebugString(const char16_t* text);
void ZVDebugBreak();
