// Animation files from outside bytes through the decoders' front, as the
// skin loader and the views read them: whatever the file, the answer is nil
// or frames whose images lie within the limits, at the scale factor the
// name asks for. The first byte picks the name: bit 0 set names the file
// "@2x".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "fuzz_support.h"
#include "ui/anim/AnimFileDecoder.h"
#include "ui/anim/anim_bytes.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  jxfuzz::PrivateRoot();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static auto* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool doubled = (data[0] & 1) != 0;
  static const std::string plain = jxfuzz::WorkDir() + "/anim.img";
  static const std::string twice = jxfuzz::WorkDir() + "/anim@2x.img";
  const std::string& path = doubled ? twice : plain;
  if (!jxfuzz::WriteFile(path, data + 1, size - 1)) std::abort();
  AnimFileDecoder decoder;
  const QString name = QString::fromStdString(path);
  (void)decoder.isAnimationFile(name);
  const auto frames = decoder.decodeImageAtPath(name);
  if (!frames) return 0;
  if (frames->scaleFactor() != (doubled ? 2 : 1)) std::abort();
  for (const auto& frame : frames->frames()) {
    const QImage& image = frame->image();
    if (image.isNull() || !jxanim::WithinLimits(uint64_t(image.width()), uint64_t(image.height())) ||
        frame->delayTime() < 0)
      std::abort();
  }
  return 0;
}
