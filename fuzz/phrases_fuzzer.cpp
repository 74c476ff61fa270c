// The custom-phrase text of the preferences program over outside bytes
// (read as UTF-8). The first save may drop what the file's rules drop (a
// blank trigger or phrase, a repeated trigger and position, white space
// at the ends of the text); a pair the page cannot show is written back as
// it stands. From then on loading and saving the file again must never lose
// or change a phrase.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "apps/JXInputPreference/ZVPhrasesText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  bool enabled = true;
  QStringList kept;
  const QVariantList first = ZVPhrasesFromText(text, &enabled, &kept);
  bool again = true;
  QStringList keptAgain;
  const QVariantList second = ZVPhrasesFromText(ZVPhrasesText(first, true, kept), &again, &keptAgain);
  if (keptAgain != kept) std::abort();
  const QString written = ZVPhrasesText(second, true, kept);
  bool third = true;
  QStringList keptThird;
  const QVariantList read = ZVPhrasesFromText(written, &third, &keptThird);
  if (!again || ZVPhrasesText(read, true, keptThird) != written || !third || keptThird != kept) std::abort();
  // Switched off, every position is written negative and reads back off.
  bool off = true;
  ZVPhrasesFromText(ZVPhrasesText(first, false, kept), &off);
  for (const QVariant& v : second)
    if (v.toMap().value(QStringLiteral("phrasePosition")).toLongLong() > 0 && off) std::abort();
  return 0;
}
