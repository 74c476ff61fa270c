/*
 * Turns a phrase-store file's bytes into an INI section. It fills the kernel's function table,
 * allocates the handle memory whose size the kernel reports, and builds a handle over the byte
 * vector it owns. It then walks the code rank by index through GetPhraseItem and converts each
 * code and phrase from UTF-16 to UTF-8. The handle lives only for the call.
 */
#include "CPhraseStoreReader.h"

#include <memory>
#include <string>

#include "CPhraseProcess.h"

namespace {

// Picks the 1- to 4-byte UTF-8 form by the code point's range; U+FFFD, for instance, takes the
// three-byte branch and gives EF BF BD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Utf8(const char16_t* units, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const char16_t u = units[i];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

std::optional<ZVIniSection> ReadPhraseStore(std::vector<unsigned char> bytes) {
  CPhraseKernelInterface kernel{};
  CPhraseKernel_GetManagerInterfacePtr(&kernel);
  // Sized by the kernel's own answer (28 bytes), not by a local sizeof.
  const auto memory = std::make_unique<unsigned char[]>(static_cast<size_t>(kernel.GetInstanceSize()));
  CPhraseHandle* handle = kernel.Initialize(memory.get(), bytes.data(), bytes.size());
  if (handle == nullptr) return std::nullopt;
  ZVIniSection phrases;
  const int total = kernel.GetPhraseTotal(handle);
  for (int i = 0; i < total; ++i) {
    CPhraseItem item{};
    // An item whose code or phrase overflows CPhraseItem's arrays is skipped; the read goes on
    // with the next index.
    if (!kernel.GetPhraseItem(handle, i, &item)) continue;
    phrases.set(Utf8(item.code, item.codeLength) + "," + std::to_string(item.position),
                Utf8(item.phrase, item.phraseLength));
  }
  kernel.Terminate();
  return phrases;
}
