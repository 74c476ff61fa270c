// Cloud-result packets from outside bytes, as JXInput reads the cloud
// agent's answer: the header check and the whole candidate walk. Every
// returned string must lie inside the (exactly sized) buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "apps/JXInput/cloud/t_cloudResultParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  const unsigned char* begin = bytes.empty() ? nullptr : bytes.data();
  const unsigned char* end = begin + bytes.size();
  t_cloudResultParser parser(begin, static_cast<int>(bytes.size()));
  const t_cloudServerResultHeader* header = nullptr;
  (void)parser.CheckServerResultHeader(header);
  const unsigned char *a = nullptr, *b = nullptr, *c = nullptr;
  while (parser.GetNextCand(a, b, c)) {
    for (const unsigned char* s : {a, b, c}) {
      if (s < begin || s + 2 + t_cloudResultParser::StringLength(s) > end) std::abort();
    }
  }
  return 0;
}
