// The earlier input method's phrase store from outside bytes, as the data
// converter reads it. A block the kernel accepts must stay safe for every
// operation, so each accepted block is also searched, changed and merged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/JXDataConvertor/InputEngine/CPhraseProcess.h"
#include "apps/JXDataConvertor/InputEngine/CPhraseStoreReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  (void)ReadPhraseStore(bytes);
  CPhraseHandle memory{};
  CPhraseHandle* h = CPhraseProcess_Initialize(&memory, bytes.data(), bytes.size());
  if (h == nullptr) return 0;
  CPhraseItem items[8];
  for (const char16_t* input : {u"a", u"abc", u"222", u"9", u"zz"}) {
    int length = 0;
    while (input[length] != 0) ++length;
    CPhraseProcess_GetPhrase(h, input, length, items, 8);
  }
  const int total = CPhraseProcess_GetPhraseTotal(h);
  for (int i = 0; i < total && i < 64; ++i) CPhraseProcess_GetPhraseItem(h, i, items);
  std::vector<unsigned char> copy = bytes;
  CPhraseProcess_Update(bytes.data(), bytes.size(), copy.data(), copy.size());
  CPhraseProcess_InsertPhrase(h, u"abc", 3, u"xyz", 3, 2, false, 0x20000000);
  CPhraseProcess_SetDisplayLocation(h, u"abc", 3, u"xyz", 3, 4);
  CPhraseProcess_DeletePhrase(h, u"abc", 3, nullptr, 0);
  CPhraseProcess_InsertPhrase(h, u"ab", 2, u"y", 1, 1, true, 0);
  CPhraseProcess_GetPhrase(h, u"22", 2, items, 8);
  return 0;
}
