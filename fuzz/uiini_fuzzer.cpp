// The user-interface INI readers over outside bytes. The first byte picks
// the reader: bit 0 clear parses the rest as INI text into a document, writes
// the document back (UTF-8, or UTF-16 with bit 1) and reads the written
// file again; bit 0 set reads the rest as a file with the byte-oriented
// reader (bit 1: through the decoding reader) and asks every getter for
// every entry found. Outputs never exceed the limits asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "ui/skin/ini/CIniparse.h"
#include "ui/skin/ini/ZevraIniParser.h"

namespace {

void AskEverything(const CIniparse& ini) {
  for (const auto& [name, value] : ini.entries()) {
    const size_t close = name.find(']');
    if (name.empty() || name[0] != '[') std::abort();
    if (close == std::string::npos) continue;  // a section token cut at 200 bytes
    const std::string section = name.substr(1, close - 1), key = name.substr(close + 1);
    std::string a, b;
    if (!ini.GetValue(section, key, a, 7) || a.size() > 7) continue;  // a truncated token finds nothing
    ini.GetValue(section, key, a, 600, true);
    if (a.size() > 511) std::abort();
    int i[10], r, g, bl;
    long l;
    double d;
    uint32_t h;
    ini.GetInt(section, key, i[0]);
    ini.GetLong(section, key, l);
    ini.GetDouble(section, key, d);
    ini.GetHex(section, key, h);
    ini.Get2_Int(section, key, i[0], i[1]);
    ini.Get3_Int(section, key, i[0], i[1], i[2]);
    ini.Get4_Int(section, key, i[0], i[1], i[2], i[3]);
    ini.Get10_Int(section, key, i);
    ini.GetHex_RGB(section, key, r, g, bl);
    ini.Get_RGB_and_2Int(section, key, r, g, bl, i[0], i[1]);
    ini.Get2_Value(section, key, a, 5, b, 9);
    if (a.size() > 5 || b.size() > 9) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static const std::string path = jxfuzz::WorkDir() + "/input.ini";
  if ((mode & 1) == 0) {
    const auto document = ZevraIniParser::dictionaryFromIniString(bytes);
    if (!document) return 0;
    const int encoding = (mode & 2) != 0 ? ZevraIniParser::kUTF16StringEncoding : ZevraIniParser::kUTF8StringEncoding;
    if (ZevraIniParser::writeDictionary(*document, encoding, path)) (void)ZevraIniParser::dictionaryFromIniFile(path);
    return 0;
  }
  if (!jxfuzz::WriteFile(path, bytes.data(), bytes.size())) std::abort();
  if ((mode & 2) != 0) {
    CMacIniParse mac;
    if (mac.Init(path.c_str())) AskEverything(mac.parser());
  } else {
    CIniparse ini;
    if (ini.Init(path.c_str())) AskEverything(ini);
  }
  return 0;
}
