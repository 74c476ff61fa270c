// The INI reader over outside bytes (settings, rule files, cell-dictionary
// lists): the first byte picks the plain or the enciphered form and the
// code page for text without a byte-order mark; every section and key read
// is then looked up again through the parser's own maps.
#include <cstddef>
#include <cstdint>

#include "base/ZVos.h"
#include "base/t_iniParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool enciphered = (data[0] & 1) != 0;
  const unsigned codePage = (data[0] & 2) != 0 ? ZV_CP_GBK : ZV_CP_UTF8;
  t_iniParser ini(enciphered);
  if (!ini.ParseMem(data + 1, size - 1, codePage)) return 0;
  t_iniParser::SectionMap* sections = ini.GetSections();
  if (sections == nullptr) return 0;
  for (int i = 0; i < sections->order.size(); ++i) {
    const char16_t* name = sections->order[i];
    if (name == nullptr || name[0] == u';') continue;
    t_iniParser::Section* section = ini.GetSection(name);
    if (section == nullptr) continue;
    for (int k = 0; k < section->order.size(); ++k) {
      const char16_t* key = section->order[k];
      if (key != nullptr && key[0] != u';') (void)ini.GetKeyValue(section, key);
    }
  }
  return 0;
}
