// t_path: the engine's file and folder name, a 16-bit string with '/' as the
// only separator, plus the file-system operations built on it (exists, size,
// create, copy, move, delete, move aside into a "Backup" folder). A path is
// a plain value owned by whoever holds it; any thread may use its own paths.
// t_pathTemp deletes the file it names when it is destroyed.
#pragma once

#include "base/t_error.h"
#include "base/t_str.h"

class t_path {
 public:
  // The engine's bound on a file name: a whole name, folders and all, of
  // fewer than c_nameUnits 16-bit units is kept; a longer one is refused,
  // never cut, for a cut name is another file's. (The names of shared
  // blocks and mutexes have bounds of their own.)
  static constexpr int c_nameUnits = 260;
  // Whether name is one the engine keeps: not null, not empty (an empty
  // name is no file) and fewer than c_nameUnits units.
  static bool Fits(const char16_t* name);

  enum e_modeMatch {
    e_matchWhole = 0,      // compare the whole texts
    e_matchShortName = 1,  // compare the text after the last '/'
  };

  t_path();
  t_path(const t_path& other) = default;
  t_path& operator=(const t_path& other) = default;
  ~t_path() = default;

  // Copies p0, then appends each of p1..p5 that is not null (see Append).
  explicit(false) t_path(const char16_t* p0, const char16_t* p1 = nullptr, const char16_t* p2 = nullptr,
                         const char16_t* p3 = nullptr, const char16_t* p4 = nullptr, const char16_t* p5 = nullptr);
  t_path(const t_path& base, const char16_t* p1, const char16_t* p2 = nullptr, const char16_t* p3 = nullptr,
         const char16_t* p4 = nullptr, const char16_t* p5 = nullptr);

  // A part that starts with '.' is a suffix, any other part a sub-path.
  bool Append(const t_path& part);
  // Appends s unless the path is longer than s and already ends with it.
  bool AppendSuffix(const t_path& s);
  // Appends "/" (unless the path is empty or ends with '/'), then s.
  bool AppendSubpath(const t_path& s);
  t_path& operator+=(const t_path& part);
  t_path operator+(const t_path& part) const;

  const char16_t* sz() const { return m_str.sz(); }
  explicit(false) operator const char16_t*() const { return m_str.sz(); }
  unsigned int GetLength() const { return m_str.GetLength(); }
  bool IsEmpty() const { return m_str.GetLength() == 0; }
  void Reset();

  // Direct writing into the text, as t_str. ReleaseBuffer also strips one
  // pair of enclosing double quotes; a text that opens with a quote but
  // does not close with one gives false.
  char16_t* AllocateBuffer(unsigned int n);
  bool ReleaseBuffer();

  bool FileExists() const;
  bool FolderExists() const;
  // The text after the last '/', or the whole text.
  const char16_t* GetShortName() const;
  // From the last '.' after the last '/' to the end, or null.
  const char16_t* GetDotType() const;
  bool GetShortNameWithoutType(t_str& out) const;
  // The text before the last '/'; false (out = the whole path) when that
  // '/' is at position 0 or 1 or there is none.
  bool GetParent(t_path& out) const;
  t_str GetCompressName() const;
  bool IsRoot() const;
  bool IsShort() const;
  // There are no network locations on this platform: always false.
  bool IsNetFolder() const;
  bool Match(const t_path& other, e_modeMatch mode) const;
  // other lies below this path ('/' right after it; with direct, no further
  // '/'), ignoring ASCII case.
  bool CheckSubpath(const t_path& other, bool direct) const;

  bool GetFileSize(t_error& err, unsigned long& size) const;
  // Removes a file or a link. Deleting a missing file succeeds unless
  // reportMissing is set; a folder is never removed (false, left whole).
  bool DeleteFile(t_error& err, bool reportMissing, bool unused = false) const;
  void DeleteFile_IgnoreError(bool unused = false) const;
  bool DeleteFolder(t_error& err, bool force) const;
  void DeleteFolder_IgnoreError() const;
  // Creates the folder and every missing ancestor, top down.
  bool CreateFolder(t_error& err, bool failIfExists) const;
  bool CreateEmptyFile(t_error& err, bool failIfExists) const;
  // Both create the target's folder first and replace an existing target.
  bool CopyFileTo(t_error& err, const t_path& target, bool failIfExists) const;
  bool MoveFileTo(t_error& err, const t_path& target, bool failIfExists) const;
  // Moves the file into the "Backup" folder beside it as
  // <name>_<YYYYMMDD>_<hhmmss><type>. The folder must be a real folder of
  // this user (a link is refused); an existing backup is never replaced:
  // a later one in the same second gets "_2", "_3" ... after the stamp.
  bool DeleteAndBackup(t_error& err) const;
  // Removes a one-digit copy mark ("[1]" or "(1)") before the dot type.
  bool PurgeTempFlag(t_error& err);
  // Removes blanks around the path's stem, keeping the dot type.
  void TrimRight();
  bool SetAccess() const;
  bool SetLowLabel() const;

 private:
  t_str m_str;
};

// A path whose file is deleted (failures ignored) when the object dies.
class t_pathTemp : public t_path {
 public:
  t_pathTemp() = default;
  explicit(false) t_pathTemp(const char16_t* p0, const char16_t* p1 = nullptr, const char16_t* p2 = nullptr,
                             const char16_t* p3 = nullptr, const char16_t* p4 = nullptr, const char16_t* p5 = nullptr)
      : t_path(p0, p1, p2, p3, p4, p5) {}
  t_pathTemp(const t_path& base, const char16_t* p1, const char16_t* p2 = nullptr, const char16_t* p3 = nullptr,
             const char16_t* p4 = nullptr, const char16_t* p5 = nullptr)
      : t_path(base, p1, p2, p3, p4, p5) {}
  t_pathTemp(const t_pathTemp&) = delete;
  t_pathTemp& operator=(const t_pathTemp&) = delete;
  ~t_pathTemp();
};
