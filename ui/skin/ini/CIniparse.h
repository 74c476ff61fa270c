// A byte-oriented INI reader with typed getters for numbers, number lists
// and colours (the PC skin file's reader), and CMacIniParse, which puts a
// decoding step in front of it for UTF-16 and GB18030 files.
//
// Reading rules: the file is read in chunks of at most 1,023 bytes, each up
// to and including a line feed, and each chunk counts as a line. Lines
// before the first section line are ignored. A section line holds "[",
// later "]", at least one byte between them and no ";" or "#" before the
// "]"; its token "[...]" (at most 200 bytes) names the entries that follow.
// A key line holds "=" with no ";" or "#" before it; the key is the first
// run of bytes without space, tab or "=" (at most 100), the value what
// follows the "=" without leading spaces and tabs nor trailing spaces,
// tabs, carriage returns and line feeds (at most 492 bytes). A later entry
// of the same section and key replaces an earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CIniparse {
 public:
  // File types by the first two bytes (Get_FileType).
  static constexpr int kFileUtf16LE = 101;  // FF FE
  static constexpr int kFileOther = 102;    // anything else, FE FF included
  static constexpr int kFileUtf8Bom = 103;  // EF BB
  static constexpr int kFileUnreadable = 104;

  // Forgets any earlier file, then reads the file at `path` whole. False
  // when it cannot be opened; a file without a section line reads as empty.
  bool Init(const char* path);
  // Forgets the entries.
  void Release();

  static int Get_FileType(const char* path);

  // The value of `key` in `section`: at most 511 bytes of it; unless
  // `keepComments`, cut at its first "#" or ";" with the spaces before
  // that removed; then at most `maxLen` bytes. False (and `out` empty) when
  // there is no such entry.
  bool GetValue(std::string_view section, std::string_view key, std::string& out, size_t maxLen,
                bool keepComments = false) const;

  // The typed getters set every output to 0 first and read the value
  // without its comment (at most 250 bytes). Numbers read as the C
  // library's scanners read them, whatever the process's locale.
  bool GetInt(std::string_view section, std::string_view key, int& out) const;
  bool GetLong(std::string_view section, std::string_view key, long& out) const;
  bool GetDouble(std::string_view section, std::string_view key, double& out) const;
  bool GetHex(std::string_view section, std::string_view key, uint32_t& out) const;
  // "a,b", "a,b,c", "a,b,c,d" and ten integers: true only when all were
  // read; the outputs read before the first failure are kept.
  bool Get2_Int(std::string_view section, std::string_view key, int& a, int& b) const;
  bool Get3_Int(std::string_view section, std::string_view key, int& a, int& b, int& c) const;
  bool Get4_Int(std::string_view section, std::string_view key, int& a, int& b, int& c, int& d) const;
  bool Get10_Int(std::string_view section, std::string_view key, int (&out)[10]) const;
  // A hexadecimal colour reference v: red v & 0xFF, green (v >> 8) & 0xFF,
  // blue v >> 16 (so 0000FF is pure red).
  bool GetHex_RGB(std::string_view section, std::string_view key, int& red, int& green, int& blue) const;
  // "colour,a,b" (the two numbers 0 when absent); true when the entry
  // exists and is not empty.
  bool Get_RGB_and_2Int(std::string_view section, std::string_view key, int& red, int& green, int& blue, int& a,
                        int& b) const;
  // The value with its comment (at most 500 bytes) split at its first
  // comma: the part before (at most `max1` bytes) and after (at most
  // `max2`, empty without a comma).
  bool Get2_Value(std::string_view section, std::string_view key, std::string& first, size_t max1, std::string& second,
                  size_t max2) const;

  // Every entry, keyed by section token and key ("[General]skin_id").
  const std::map<std::string, std::string>& entries() const { return m_map; }

 private:
  friend class CMacIniParse;
  // Parses text held in memory by the same chunk rules as a file.
  void ParseText(std::string_view text);
  void ParseLine(const char* line);
  const std::string* Find(std::string_view section, std::string_view key) const;
  std::string Plain(std::string_view section, std::string_view key, bool& found) const;

  std::map<std::string, std::string> m_map;
  std::string m_section;
  bool m_inSection = false;
};

// Reads an INI file in UTF-8 (with its byte-order mark), UTF-16
// little-endian with a byte-order mark, or GB18030 (every other file,
// UTF-8 without a byte-order mark and UTF-16 big-endian included): the text
// is decoded in memory and parsed by CIniparse's rules.
class CMacIniParse {
 public:
  // False when the file cannot be opened, is shorter than two bytes, or
  // does not decode.
  bool Init(const char* path);

  bool GetValue(std::string_view section, std::string_view key, std::string& out, size_t maxLen,
                bool keepComments = false) const {
    return m_ini.GetValue(section, key, out, maxLen, keepComments);
  }
  bool GetInt(std::string_view s, std::string_view k, int& out) const { return m_ini.GetInt(s, k, out); }
  bool GetLong(std::string_view s, std::string_view k, long& out) const { return m_ini.GetLong(s, k, out); }
  bool GetDouble(std::string_view s, std::string_view k, double& out) const { return m_ini.GetDouble(s, k, out); }
  bool GetHex(std::string_view s, std::string_view k, uint32_t& out) const { return m_ini.GetHex(s, k, out); }
  bool Get2_Int(std::string_view s, std::string_view k, int& a, int& b) const { return m_ini.Get2_Int(s, k, a, b); }
  bool Get3_Int(std::string_view s, std::string_view k, int& a, int& b, int& c) const {
    return m_ini.Get3_Int(s, k, a, b, c);
  }
  bool Get4_Int(std::string_view s, std::string_view k, int& a, int& b, int& c, int& d) const {
    return m_ini.Get4_Int(s, k, a, b, c, d);
  }
  bool Get10_Int(std::string_view s, std::string_view k, int (&out)[10]) const { return m_ini.Get10_Int(s, k, out); }
  bool GetHex_RGB(std::string_view s, std::string_view k, int& r, int& g, int& b) const {
    return m_ini.GetHex_RGB(s, k, r, g, b);
  }
  bool Get_RGB_and_2Int(std::string_view s, std::string_view k, int& r, int& g, int& b, int& x, int& y) const {
    return m_ini.Get_RGB_and_2Int(s, k, r, g, b, x, y);
  }
  bool Get2_Value(std::string_view s, std::string_view k, std::string& first, size_t max1, std::string& second,
                  size_t max2) const {
    return m_ini.Get2_Value(s, k, first, max1, second, max2);
  }

  const CIniparse& parser() const { return m_ini; }

 private:
  CIniparse m_ini;
};
