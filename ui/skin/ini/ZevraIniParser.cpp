/*
 * Holds INI data as an ordered document and converts it to and from text. ZVIniSection keeps
 * key/value pairs in insertion order with an index from key to position; ZVIniDocument keeps named
 * entries in the same way, each either a section or a single value. dictionaryFromIniFile chooses
 * an encoding for the bytes and hands the decoded text to dictionaryFromIniString, which builds
 * the document line by line. In the other direction, iniString checks every name and value and
 * then lays the document out as text, and writeDictionary encodes that text and writes it through
 * zvini::WriteFileAtomically.
 */
#include "ZevraIniParser.h"

#include <algorithm>
#include <new>

#include "ZVIniEncoding.h"
#include "base/ZVIniText.h"

void ZVIniSection::set(const std::string& key, std::string value) {
  // A known key keeps its position and only takes the new value; a new key is appended, and its
  // index entry records that position.
  if (std::string* old = find(key)) {
    *old = std::move(value);
    return;
  }
  m_index.emplace(key, m_entries.size());
  m_entries.emplace_back(key, std::move(value));
}

const std::string* ZVIniSection::find(const std::string& key) const {
  const auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

std::string* ZVIniSection::find(const std::string& key) {
  const auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

ZVIniDocument::Entry& ZVIniDocument::slot(const std::string& name) {
  const auto it = m_index.find(name);
  if (it != m_index.end()) {
    Entry& entry = m_entries[it->second];
    // Reusing a name resets the whole entry in place: a section named again loses its keys, and a
    // name set as a value after being a section stops being one, while its place in the order is
    // kept.
    entry = Entry{};
    entry.name = name;
    return entry;
  }
  m_index.emplace(name, m_entries.size());
  m_entries.push_back(Entry{});
  m_entries.back().name = name;
  return m_entries.back();
}

ZVIniSection& ZVIniDocument::setSection(const std::string& name) {
  Entry& entry = slot(name);
  entry.isSection = true;
  return entry.section;
}

void ZVIniDocument::setValue(const std::string& name, std::string value) {
  Entry& entry = slot(name);
  entry.value = std::move(value);
}

const ZVIniSection* ZVIniDocument::section(const std::string& name) const {
  const auto it = m_index.find(name);
  // Null both when the name is absent and when it names a plain value; value() below handles the
  // mirror case.
  if (it == m_index.end() || !m_entries[it->second].isSection) return nullptr;
  return &m_entries[it->second].section;
}

const std::string* ZVIniDocument::value(const std::string& name) const {
  const auto it = m_index.find(name);
  if (it == m_index.end() || m_entries[it->second].isSection) return nullptr;
  return &m_entries[it->second].value;
}

std::optional<ZVIniDocument> ZevraIniParser::dictionaryFromIniString(std::string_view text) {
  try {
    ZVIniDocument document;
    bool opened = false;   // a section line was seen
    bool sawLine = false;  // a line other than a comment was seen
    ZVIniSection loose;    // the keys before the first section
    ZVIniSection* current = nullptr;
    std::string lastKey;
    bool haveLastKey = false;

    size_t start = 0;
    while (true) {
      // Lines are split at "\n" only, so a "\r" before it stays in the line: "[A]\r" does not end
      // in "]" and is not a section line.
      const size_t end = text.find('\n', start);
      const std::string_view line =
          text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
      // Only a ";" in the first column marks a comment; comment lines do not set sawLine.
      if (!line.empty() && line.front() == ';') {
        // A comment.
      } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        std::string name;
        // Every bracket in the line is dropped, not just the outer pair: "[a[b]]" names the
        // section "ab".
        for (const char c : line)
          if (c != '[' && c != ']') name += c;
        // A repeated section name resets that section through slot, so keys from its earlier block
        // are lost.
        current = &document.setSection(name);
        opened = true;
        sawLine = true;
      } else {
        sawLine = true;
        if (current == nullptr) current = &loose;
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
          // The value runs from the first "=" to the next one, so "k=a=b" stores "a". Key and
          // value are not trimmed: "k = v" gives the key "k " and the value " v".
          const size_t second = line.find('=', eq + 1);
          const std::string_view value =
              line.substr(eq + 1, second == std::string_view::npos ? std::string_view::npos : second - eq - 1);
          lastKey.assign(line.substr(0, eq));
          haveLastKey = true;
          current->set(lastKey, std::string(value));
        } else if (haveLastKey) {
          if (std::string* value = current->find(lastKey)) {
            value->push_back('\n');
            value->append(line);
          }
        }
      }
      // Text ending in "\n" still yields one last, empty line, and "" alone is one empty line that
      // sets sawLine.
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    // Once any section exists, the keys seen before the first one are not returned.
    if (opened) return document;
    // Only text in which every line is a comment, such as ";x", reaches nullopt here.
    if (!sawLine) return std::nullopt;
    ZVIniDocument keys;
    // Without sections, the loose keys become top-level values in their original order.
    for (const auto& [key, value] : loose.entries()) keys.setValue(key, value);
    return keys;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<ZVIniDocument> ZevraIniParser::dictionaryFromIniFile(const std::string& path) {
  try {
    std::string bytes;
    if (!zvini::ReadWholeFile(path, bytes)) return std::nullopt;
    std::string text;
    // A decoding counts only if it succeeds and yields more than five UTF-16 units; each attempt
    // overwrites text, and the next encoding is tried otherwise.
    const auto take = [&](bool decoded) { return decoded && zvini::Utf16Length(text) > 5; };
    bool found = false;
    // Attempts run in order: valid UTF-8, then GB18030, then UTF-16, which is big-endian when
    // there is no mark.
    if (zvini::IsValidUtf8(bytes)) {
      text = bytes;
      // A UTF-8 byte-order mark is not part of the text.
      if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
      found = take(true);
    }
    if (!found) found = take(zvini::DecodeGb18030(bytes, text));
    if (!found) found = take(zvini::DecodeUtf16(bytes, text));
    if (!found) return std::nullopt;
    return dictionaryFromIniString(text);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

// The length of the white space or line break (as Unicode classes them)
// that ends `text`, in bytes, or 0.
size_t TrailingSpace(const std::string& text) {
  // Checks the one-, two- and three-byte UTF-8 forms that end the text; one call removes at most
  // one character, so TrimBothEnds loops.
  const size_t n = text.size();
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[n - k]); };
  if (n >= 1 && (at(1) == ' ' || (at(1) >= 0x09 && at(1) <= 0x0D))) return 1;
  if (n >= 2 && at(2) == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;  // NEL, no-break space
  if (n >= 3) {
    const unsigned a = at(3), b = at(2), c = at(1);
    if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;                                           // U+1680
    if (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF)) return 3;  // U+2000..
    if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;                                           // U+205F
    if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;                                           // U+3000
  }
  return 0;
}

size_t LeadingSpace(const std::string& text, size_t i) {
  // The same classes as TrailingSpace, read forward from byte i; i must not exceed the size, or n
  // wraps around.
  const size_t n = text.size() - i;
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (n >= 1 && (at(0) == ' ' || (at(0) >= 0x09 && at(0) <= 0x0D))) return 1;
  if (n >= 2 && at(0) == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (n >= 3) {
    const unsigned a = at(0), b = at(1), c = at(2);
    if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;
    if (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF)) return 3;
    if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;
    if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;
  }
  return 0;
}

// Removes white space and line breaks from both ends of the whole text.
void TrimBothEnds(std::string& text) {
  while (const size_t n = TrailingSpace(text)) text.resize(text.size() - n);
  size_t start = 0;
  while (start < text.size())
    if (const size_t n = LeadingSpace(text, start)) {
      start += n;
    } else {
      break;
    }
  text.erase(0, start);
}

void AppendPair(std::string& text, const std::string& key, const std::string& value) {
  text += key;
  text += '=';
  text += value;
  // The trim covers all the text built so far: it removes trailing space from the value and any
  // white space at the very start of the document, and at worst stops at the "=". A key "k" with
  // the value "v  " appends "k=v\n".
  TrimBothEnds(text);
  text += '\n';
}

// False, with the reason, when `text` cannot stand on one line. The reason
// names the row by what comes before the first such character, so it is
// itself one line.
bool OneLine(const char* what, const std::string& row, const std::string& text, std::string* error) {
  if (ZVIniFitsOneRow(std::string_view(text))) return true;
  if (error != nullptr) {
    const auto breaks = std::find_if(row.begin(), row.end(), [](char c) { return ZVIniBreaksRow(c); });
    // At most 64 bytes of the row are shown, all of them before its first line break or NUL.
    const std::string shown = row.substr(0, std::min<size_t>(static_cast<size_t>(breaks - row.begin()), 64));
    *error = std::string("the ") + what + " of \"" + shown + "\" holds a line break or NUL";
  }
  return false;
}

}  // namespace

std::optional<std::string> ZevraIniParser::iniString(const ZVIniDocument& document, std::string* error) {
  for (const ZVIniDocument::Entry& entry : document.entries()) {
    // Everything is checked before any text is built, so a failure returns nullopt with no partial
    // result.
    if (!OneLine(entry.isSection ? "section name" : "key", entry.name, entry.name, error)) return std::nullopt;
    if (!entry.isSection && !OneLine("value", entry.name, entry.value, error)) return std::nullopt;
    for (const auto& [key, value] : entry.section.entries())
      if (!OneLine("key", key, key, error) || !OneLine("value", key, value, error)) return std::nullopt;
  }
  std::string text;
  for (const ZVIniDocument::Entry& entry : document.entries()) {
    if (!entry.isSection) {
      // Top-level values are written as bare "key=value" lines at their place in the entry order.
      AppendPair(text, entry.name, entry.value);
      continue;
    }
    // A section named by nothing or one space has no header.
    if (!entry.name.empty() && entry.name != " ") text += "[" + entry.name + "]\n";
    for (const auto& [key, value] : entry.section.entries()) AppendPair(text, key, value);
    // A blank line follows each section.
    text += '\n';
  }
  return text;
}

bool ZevraIniParser::writeDictionary(const ZVIniDocument& document, int encoding, const std::string& path,
                                     std::string* error) {
  try {
    // Only the UTF-8 and UTF-16 constants are accepted; any other number is refused before any
    // text is built.
    if (encoding != kUTF8StringEncoding && encoding != kUTF16StringEncoding) {
      if (error != nullptr) *error = "unsupported text encoding " + std::to_string(encoding);
      return false;
    }
    const std::optional<std::string> text = iniString(document, error);
    if (!text) return false;
    std::string bytes;
    if (encoding == kUTF8StringEncoding) {
      bytes = *text;
    } else {
      std::string utf16;
      if (!zvini::Convert(*text, "UTF-8", "UTF-16LE", utf16)) {
        if (error != nullptr) *error = "the text is not valid UTF-8";
        return false;
      }
      // UTF-16 output is little-endian behind an FF FE mark, the form DecodeUtf16 reads back.
      bytes = "\xFF\xFE" + utf16;
    }
    const std::string target = zvini::ExpandTilde(path);
    const size_t slash = target.rfind('/');
    // The result is not checked; if the folder cannot be made, WriteFileAtomically fails and fills
    // in error. A path such as "/x.ini" skips this step.
    if (slash != std::string::npos && slash > 0) zvini::MakeFolders(target.substr(0, slash));
    return zvini::WriteFileAtomically(target, bytes, error);
  } catch (const std::bad_alloc&) {
    if (error != nullptr) *error = "out of memory";
    return false;
  }
}

bool ZevraIniParser::writeDictionary(const ZVIniDocument& document, const std::string& path, std::string* error) {
  // UTF-8 is the default encoding.
  return writeDictionary(document, kUTF8StringEncoding, path, error);
}
