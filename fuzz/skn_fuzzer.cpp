// Skin images and packages from outside bytes. The first byte picks the
// path: bit 0 clear reads the rest as an skn image from memory; bit 0 set
// writes the rest as a jpys package file, unpacks it to memory and reads the
// image, and with bit 1 also unpacks it to a file. Whatever the bytes, the
// reader answers false or hands out records that release cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "ui/skn/skn_api.h"

namespace {

void ExtractAndRelease(const unsigned char* image, size_t size) {
  if (size > 0x7FFFFFFF) return;
  SKN_CONTROL* control = nullptr;
  SKN_INFO* info = nullptr;
  if (SKN_ExtractFromSknBuffer(image, static_cast<int>(size), &control, &info)) {
    SKN_ReleaseControl(control);
    SKN_ReleaseInfo(info);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0];
  ++data;
  --size;
  if ((mode & 1) == 0) {
    ExtractAndRelease(data, size);
    return 0;
  }
  static const std::string package = jxfuzz::WorkDir() + "/input.jpys";
  static const std::string skn = jxfuzz::WorkDir() + "/output.skn";
  if (!jxfuzz::WriteFile(package, data, size)) std::abort();
  unsigned char* image = nullptr;
  int imageSize = 0;
  if (SKN_UnzipJpysToBuffer(package.c_str(), &image, &imageSize)) {
    ExtractAndRelease(image, static_cast<size_t>(imageSize));
    std::free(image);
  }
  if ((mode & 2) != 0) (void)SKN_UnzipJpysToFile(package.c_str(), skn.c_str());
  return 0;
}
