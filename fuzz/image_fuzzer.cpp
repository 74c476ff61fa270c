// Images from outside bytes, as skins hand them to the views: the decoder
// behind every skin image and the header reader that counts a skin's pixels
// keep their limits, and an image handed out is whole within them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>

#include "fuzz_support.h"
#include "platform/draw/JXImages.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  jxfuzz::PrivateRoot();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static auto* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The size a header claims, read without decoding, is within the limits
  // or invalid.
  const QSize claimed = JXImageSizeFromData(data, static_cast<qint64>(size));
  if (claimed.isValid() &&
      (claimed.width() <= 0 || claimed.height() <= 0 || claimed.width() > kJXMaxImageSide ||
       claimed.height() > kJXMaxImageSide || qint64(claimed.width()) * claimed.height() > kJXMaxImagePixels))
    std::abort();
  const QImage image = JXImageFromData(data, static_cast<qint64>(size));
  if (image.isNull()) return 0;
  if (image.width() > kJXMaxImageSide || image.height() > kJXMaxImageSide ||
      qint64(image.width()) * image.height() > kJXMaxImagePixels)
    std::abort();
  // Every pixel of what was handed out can be read.
  volatile QRgb sink = image.pixel(image.width() - 1, image.height() - 1);
  (void)sink;
  return 0;
}
