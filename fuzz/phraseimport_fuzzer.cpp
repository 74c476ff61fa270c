// The custom-phrase import file of the preferences program over outside
// bytes: decoded as UTF-16 and cut into counted lines. Every counted line
// has a position above 0 and came from one line of the text; a line that
// did not fail has a key of at most 16, a phrase and a position of at most
// 9, and holds nothing the phrase file cannot keep on its line (a line
// break, a NUL, an unpaired surrogate, a "," in the key, a leading ";"); its
// key is letters alone, a trigger JXInput reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "apps/JXInputPreference/ZVPhrasesText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto text = ZVDecodePhraseImport(bytes);
  if (!text) return 0;
  const auto lines = ZVPhraseImportLines(*text);
  if (static_cast<qsizetype>(lines.size()) > text->count(QStringLiteral("\r\n"))) std::abort();
  for (const ZVImportLine& line : lines) {
    if (line.position <= 0) std::abort();
    if (!line.failed && (line.key.size() > 16 || line.value.isEmpty() || line.position > 9)) std::abort();
    if (!line.failed) {
      for (const QString& s : {line.key, line.value})
        if (s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0)) || !s.isValidUtf16())
          std::abort();
      if (line.key.contains(QLatin1Char(',')) || line.key.startsWith(QLatin1Char(';'))) std::abort();
      // A key JXInput reads as a trigger: letters only.
      for (const QChar c : line.key)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
          std::abort();
    }
    if (line.key.contains(QStringLiteral("\r\n")) || line.value.contains(QStringLiteral("\r\n"))) std::abort();
  }
  return 0;
}
