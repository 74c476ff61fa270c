// The error carrier that every engine operation receives as its first
// parameter. It holds nothing: success or failure travels only in the
// boolean an operation returns. Messages shifted into it are accepted and
// dropped, and every message form converts to false, so an operation that
// ends with `return err << u"text";` or `return err(u"fmt", ...)` fails.
// Constructing, copying and destroying one does nothing; any thread.
#pragma once

class t_path;

class t_error_item {
 public:
  t_error_item& operator<<(const char16_t*) { return *this; }
  t_error_item& operator<<(int) { return *this; }
  t_error_item& operator<<(unsigned int) { return *this; }
  t_error_item& FileError(const char16_t*, const t_path&) { return *this; }
  t_error_item& FileError(const char16_t*, const t_path&, const t_path&) { return *this; }
  explicit(false) operator bool() const { return false; }
};

class t_error : public t_error_item {
 public:
  static bool SUCCEED() { return true; }
  static bool FAIL() { return false; }

  t_error_item& operator<<(const char16_t*) { return *this; }
  t_error_item& operator<<(int) { return *this; }
  t_error_item& operator<<(unsigned int) { return *this; }

  template <typename... Args>
  bool operator()(const char16_t*, Args&&...) {
    return false;
  }
  t_error& operator()(int) { return *this; }

  t_error& FileError(const char16_t*, const char16_t*) { return *this; }
  t_error& FileError(const char16_t*, const char16_t*, const char16_t*) { return *this; }
  using t_error_item::FileError;

  void Report(const void*) {}
  void Print(bool) {}
  void Log() {}
  void Assert() {}
  void Reset() {}
  t_error& GetLastError() { return *this; }

  // Writes an empty text at the start of `buffer`.
  void GetError(char16_t* buffer, int units, bool, const char16_t*, const char16_t*) {
    if (buffer != nullptr && units > 0) buffer[0] = 0;
  }
};
