// t_kernelResult: result bits of engine work that the input method reads
// after each conversion: 1, 2 and 4 from the user-dictionary loader (the
// main user dictionary was unopenable, bad or missing), 8 from a failed start
// of the cell-dictionary update. One process-wide instance, made on first
// use; the conversion clears it before it converts. The bits are atomic, so
// the update thread may set bit 8 while the main thread reads.
// It also keeps why the last load of the dictionaries failed, for the
// input method to tell the user; that text is set and read on the thread
// that loads, and the conversion leaves it alone.
#pragma once

#include <atomic>
#include <string>

class t_kernelResult {
 public:
  enum e_bits : int {
    e_usrDictUnopenable = 1,
    e_usrDictBad = 2,
    e_usrDictMissing = 4,
    e_cellUpdateFailed = 8,
  };

  static t_kernelResult* GetInstance();
  // Deletes the instance; the next GetInstance makes a fresh one.
  static void DestroyInstance();

  void Prepare() { m_nResult.store(0); }
  t_kernelResult* SetResult(int bits) {
    m_nResult.fetch_or(bits);
    return this;
  }
  int GetResult() const { return m_nResult.load(); }

  // "<file>: <reason>" when a file was refused, the reason alone when the
  // failure was not a file's; empty when the last load succeeded.
  void SetLoadError(const char16_t* file, const char16_t* reason);
  // Records a failed start-up or load step (file may be null); returns
  // false, so that the failing step can return it.
  static bool LoadFailed(const char16_t* file, const char16_t* reason) {
    GetInstance()->SetLoadError(file, reason);
    return false;
  }
  void ClearLoadError() { m_loadError.clear(); }
  const char16_t* GetLoadError() const { return m_loadError.c_str(); }

 private:
  t_kernelResult() = default;

  std::atomic<int> m_nResult{0};
  std::u16string m_loadError;
};
