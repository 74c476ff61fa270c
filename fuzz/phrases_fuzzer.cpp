// The custom-phrase text of the preferences program over outside bytes
// (read as UTF-8), against JXInput's own reading of the file the page
// writes (the file reader and the phrase parser over UTF-16 with its mark).
// A save with the switch as read makes JXInput read every entry it read
// before, the positions switched with the rest when the page reads the
// switch off; the page reads the saved text back (as it was, when read on)
// and writes it again unchanged (from the second save, when read off).
// Switched off, JXInput offers none of the entries; read back and switched
// on again, every entry is on again (but at -32768, which 16 bits cannot
// hold positive).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "apps/JXInputPreference/ZVPhrasesText.h"
#include "auxdict/t_abbrEntry.h"
#include "auxdict/t_abbrLoader.h"
#include "base/t_error.h"
#include "base/t_fileText.h"

namespace {

using Entry = std::tuple<std::u16string, std::u16string, int>;  // trigger, phrase, signed position

// The entries JXInput reads from the file holding `text`, sorted.
std::vector<Entry> EngineEntries(const QString& text) {
  std::string bytes("\xFF\xFE", 2);
  for (const QChar c : text) {
    bytes += static_cast<char>(c.unicode() & 0xFF);
    bytes += static_cast<char>(c.unicode() >> 8);
  }
  t_error err;
  t_fileTextRead reader;
  if (!reader.LoadMem(err, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 936)) std::abort();
  // At most one entry a line.
  std::vector<t_abbrEntry> records(static_cast<size_t>(text.count(QLatin1Char('\r')) + text.count(QLatin1Char('\n'))) +
                                   1);
  const int n = t_abbrLoader::LoadFromFileToArray(reader, records.data(), static_cast<int>(records.size()));
  std::vector<Entry> out;
  for (int i = 0; i < n; ++i) {
    const t_abbrEntry& e = records[static_cast<size_t>(i)];
    // The record holds the magnitude (-32768 stays itself) and whether it is on.
    const int magnitude = e.position;
    out.emplace_back(e.trigger.sz(), e.phrase.sz(), e.checked || magnitude < 0 ? magnitude : -magnitude);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The entries with every position switched as the page switches them.
std::vector<Entry> Switched(std::vector<Entry> entries, bool on) {
  for (Entry& e : entries) {
    int& position = std::get<2>(e);
    if (on ? position < 0 && position > -32768 : position > 0) position = -position;
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::vector<Entry> before = EngineEntries(text);

  bool enabled = true;
  QStringList kept;
  const QVariantList first = ZVPhrasesFromText(text, &enabled, &kept);
  QStringList refused;
  const QString written = ZVPhrasesText(first, enabled, kept, &refused);
  if (!refused.isEmpty() || EngineEntries(written) != Switched(before, enabled)) std::abort();
  bool again = true;
  QStringList keptAgain;
  const QVariantList second = ZVPhrasesFromText(written, &again, &keptAgain);
  const QString rewritten = ZVPhrasesText(second, again, keptAgain);
  if (again != enabled) std::abort();
  if (enabled) {
    // Read on, nothing is switched: what was read and kept reads back as it
    // was, and the text is written again unchanged.
    if (second != first || keptAgain != kept || rewritten != written) std::abort();
  } else {
    // Read off, a kept entry that was on is switched off at the first save,
    // and may be shown from then on: JXInput reads the same, and the second
    // save is written again unchanged.
    if (EngineEntries(rewritten) != EngineEntries(written)) std::abort();
    bool third = true;
    QStringList keptThird;
    const QVariantList read = ZVPhrasesFromText(rewritten, &third, &keptThird);
    if (third || ZVPhrasesText(read, third, keptThird) != rewritten) std::abort();
  }

  // Switched off: nothing offered, every entry still there.
  const QString off = ZVPhrasesText(first, false, kept);
  if (EngineEntries(off) != Switched(before, false)) std::abort();
  // Read back and switched on, every entry on.
  bool offRead = true;
  QStringList keptOff;
  const QVariantList readOff = ZVPhrasesFromText(off, &offRead, &keptOff);
  if (EngineEntries(ZVPhrasesText(readOff, true, keptOff)) != Switched(before, true)) std::abort();
  return 0;
}
