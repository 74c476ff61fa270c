// INI text to a document of sections and back, as the preferences program
// and the data converter read and write env.ini, the cell-dictionary lists,
// phrases.ini, Fuzzy.dat and scd.ini. Plain C++: the converter links it
// without Qt.
//
// The reading rules are the files' own, kept as they are because the stored
// files rely on them: only ";" starts a comment; a section line is "[" ...
// "]" with nothing after the "]" (so a carriage return before the line feed
// makes it no section line); nothing is trimmed; a value ends at a second
// "="; a line without "=" continues the last key's value on a new line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Keys to values (UTF-8 text), in the order the keys were first set.
class ZVIniSection {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Sets `key` to `value`; a key already present keeps its place.
  void set(const std::string& key, std::string value);
  // The value of `key`, or null.
  const std::string* find(const std::string& key) const;
  std::string* find(const std::string& key);

  const std::vector<Entry>& entries() const { return m_entries; }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }

  friend bool operator==(const ZVIniSection& a, const ZVIniSection& b) { return a.m_entries == b.m_entries; }

 private:
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t> m_index;
};

// A document: section names to sections, and keys outside any section to
// their values, in one order of first insertion (the order it is written in).
class ZVIniDocument {
 public:
  struct Entry {
    std::string name;
    bool isSection = false;
    std::string value;     // a key outside any section
    ZVIniSection section;  // a section
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // A new empty section `name`, replacing whatever the name held (in its
  // place). The reference stays valid until the next change of the document.
  ZVIniSection& setSection(const std::string& name);
  // Sets the key `name` outside any section, replacing whatever it held.
  void setValue(const std::string& name, std::string value);

  // The section `name`, or null (also when the name holds a plain value).
  const ZVIniSection* section(const std::string& name) const;
  // The value of the key `name` outside any section, or null.
  const std::string* value(const std::string& name) const;

  const std::vector<Entry>& entries() const { return m_entries; }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }

  friend bool operator==(const ZVIniDocument& a, const ZVIniDocument& b) { return a.m_entries == b.m_entries; }

 private:
  Entry& slot(const std::string& name);

  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t> m_index;
};

class ZevraIniParser {
 public:
  // The text encodings the writer takes.
  static constexpr int kUTF8StringEncoding = 4;    // UTF-8, no byte-order mark
  static constexpr int kUTF16StringEncoding = 10;  // UTF-16 (little-endian here) with a byte-order mark

  // Parses INI text. The result is the document of sections when the text
  // opens at least one; otherwise the keys of the text as a document without
  // sections; nothing when the text holds only comment lines.
  static std::optional<ZVIniDocument> dictionaryFromIniString(std::string_view text);

  // Reads the file as UTF-8, else GB18030, else UTF-16 (by its byte-order
  // mark, big-endian without one), taking the first decoding that succeeds
  // with more than 5 UTF-16 units, and parses it. Nothing for a missing or
  // unreadable file, text no decoding takes, or text of 5 units or fewer.
  static std::optional<ZVIniDocument> dictionaryFromIniFile(const std::string& path);

  // The text the writer writes for `document`. Nothing, with the reason in
  // `error` when given, when a section name, key or value holds a carriage
  // return, a line feed or a NUL: the format has no escape, so such text
  // would end the line early and the rest would read as rows of its own.
  static std::optional<std::string> iniString(const ZVIniDocument& document, std::string* error = nullptr);

  // Writes `document` to `path` ("~" expanded) in `encoding`, creating the
  // folder when missing and replacing the file atomically. False, with the
  // reason in `error` when given, when the write fails, the encoding is
  // neither of the two above, or iniString refuses the document (the file
  // is then left as it was).
  static bool writeDictionary(const ZVIniDocument& document, int encoding, const std::string& path,
                              std::string* error = nullptr);
  // UTF-8.
  static bool writeDictionary(const ZVIniDocument& document, const std::string& path, std::string* error = nullptr);
};
