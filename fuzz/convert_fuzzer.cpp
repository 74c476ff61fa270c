// The conversion entrance over arbitrary key sequences, on the built system
// data and a fresh user folder: the first byte picks English and string
// input, each further byte is one key (a zero byte ends the input).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "facade/py_api.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string root = jxfuzz::PrivateRoot();
  const std::string sys = jxfuzz::SystemDataDir();
  if (!py_init(jxfuzz::Wide(sys).c_str(), jxfuzz::Wide(root + "/work/").c_str(), 0)) {
    std::fprintf(stderr, "the engine does not start on %s\n", sys.c_str());
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool english = (data[0] & 1) != 0;
  const bool stringInput = (data[0] & 2) != 0;
  std::u16string input(data + 1, data + size);
  t_candEntry* entries[32] = {};
  (void)py_convert_any(input.data(), entries, 32, nullptr, nullptr, english, stringInput);
  return 0;
}
