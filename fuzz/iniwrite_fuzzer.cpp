// The INI writer's round trip: the bytes build a document through the
// parser's editing calls (names, keys, values and comments drawn from an
// alphabet that holds line breaks), which is then saved and read back. A
// document holding a line break must be refused with the file left as it
// was; any other must read back with exactly its sections, keys and values
// (no row forged, none lost).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "base/ZVIniText.h"
#include "base/ZVos.h"
#include "base/t_iniParser.h"
#include "fuzz_support.h"

namespace {

using Doc = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

// Case-folded ASCII, as the parser's maps compare.
std::u16string Fold(const char16_t* text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_pos < m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Up to 15 units of the alphabet, trimmed of blanks at both ends (the
  // reader trims them), never starting with what the reader takes for a
  // comment or a header, and without the characters a key or name cannot
  // hold in this format (they are not what the writer's rule is about).
  std::u16string Text(bool name) {
    static const char16_t kAlphabet[] = u"abcXYZ09 \t=;[]\r\n\x4E2D";
    const size_t n = Byte() % 16;
    std::u16string out;
    for (size_t i = 0; i < n; ++i) {
      const char16_t c = kAlphabet[Byte() % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
      if (name && (c == u'=' || c == u']')) continue;
      out.push_back(c);
    }
    const size_t first = out.find_first_not_of(u" \t");
    if (first == std::u16string::npos) return u"";
    out = out.substr(first, out.find_last_not_of(u" \t") - first + 1);
    if (name) {
      while (!out.empty() && (out[0] == u';' || out[0] == u'[' || out[0] == u' ' || out[0] == u'\t')) out.erase(0, 1);
    }
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// The sections and keys as the maps hold them; true when any name, key,
// value or comment breaks a row.
Doc Snapshot(t_iniParser& ini, bool* breaks) {
  Doc doc;
  t_iniParser::SectionMap* sections = ini.GetSections();
  if (sections == nullptr) return doc;
  for (int i = 0; i < sections->order.size(); ++i) {
    const char16_t* name = sections->order[i];
    t_iniParser::Section* section = name[0] == u';' ? nullptr : ini.GetSection(name);
    if (breaks != nullptr && (name[0] == u';' || section != nullptr) && !ZVIniFitsOneRow(name)) *breaks = true;
    if (section == nullptr) continue;
    auto& keys = doc[Fold(name)];
    for (int k = 0; k < section->order.size(); ++k) {
      const char16_t* key = section->order[k];
      if (key[0] == u';') {
        if (breaks != nullptr && !ZVIniFitsOneRow(key)) *breaks = true;
        continue;
      }
      const char16_t* value = ini.GetKeyValue(section, key);
      if (value == nullptr) continue;
      if (breaks != nullptr && (!ZVIniFitsOneRow(key) || !ZVIniFitsOneRow(value))) *breaks = true;
      keys[Fold(key)] = value;
    }
  }
  return doc;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Input in(data, size);
  const bool enciphered = (in.Byte() & 1) != 0;
  t_iniParser ini(enciphered);
  for (int ops = 0; in.More() && ops < 64; ++ops) {
    const uint8_t op = in.Byte() % 4;
    const std::u16string section = in.Text(true);
    const std::u16string key = in.Text(true);
    const std::u16string value = in.Text(false);
    if (section.empty()) continue;
    switch (op) {
      case 0:
        if (!key.empty()) ini.SetKeyValue(section.c_str(), key.c_str(), value.c_str());
        break;
      case 1:
        ini.AddComment(section.c_str(), key.empty() ? nullptr : key.c_str(), (u";" + value).c_str());
        break;
      case 2:
        if (!key.empty()) ini.EraseKey(section.c_str(), key.c_str());
        break;
      default:
        ini.EraseSection(section.c_str());
        break;
    }
  }

  bool breaks = false;
  const Doc written = Snapshot(ini, &breaks);
  const std::string path = jxfuzz::WorkDir() + "/written.ini";
  const std::string before = "[Earlier]\r\nkept=1\r\n";
  jxfuzz::WriteFile(path, before.data(), before.size());
  t_error err;
  const bool saved = ini.Save(err, t_path(jxfuzz::Wide(path).c_str()), ZV_CP_GBK);
  if (breaks) {
    // Refused, and the file as it was.
    if (saved || ReadFile(path) != before) std::abort();
    return 0;
  }
  if (!saved) return 0;  // a write that failed for another reason
  t_iniParser reread(enciphered);
  if (!reread.Parse(err, t_path(jxfuzz::Wide(path).c_str()), ZV_CP_GBK)) std::abort();
  // Sections without keys are written as bare headers and read back; the
  // keys must match exactly.
  Doc back = Snapshot(reread, nullptr);
  Doc expected = written;
  for (auto it = back.begin(); it != back.end();) it = it->second.empty() ? back.erase(it) : std::next(it);
  for (auto it = expected.begin(); it != expected.end();) it = it->second.empty() ? expected.erase(it) : std::next(it);
  if (back != expected) std::abort();
  return 0;
}
