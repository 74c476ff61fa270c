#include "Phrases.h"

#include <QFile>

#include <vector>

#include "AppConfig.h"
#include "apps/JXDataConvertor/InputEngine/CPhraseStoreReader.h"
#include "base/ZVRegularFile.h"

namespace Phrases {

namespace {
// Far more than any store of custom phrases holds.
constexpr quint64 c_largestStore = 64 << 20;
}  // namespace

void convert(const AppConfig& config) {
  // Only a regular file, read without blocking: a device or a pipe there is
  // no store.
  const QString source = config.jxPhrasesPath();
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(source).toStdString(), c_largestStore);
  if (file.status != ZVReadStatus::Ok) {
    if (file.status != ZVReadStatus::Missing)
      qWarning("%s not read: %s", qUtf8Printable(source), ZVReadStatusText(file.status, file.error).c_str());
    return;
  }
  const auto phrases = ReadPhraseStore(std::vector<unsigned char>(file.bytes.begin(), file.bytes.end()));
  if (!phrases) {
    qWarning("%s not read: not a phrase store", qUtf8Printable(source));
    return;
  }
  // A phrase of several lines (or with a NUL) cannot stand on its line of
  // the file, and the writer refuses the whole file for it: leave out each
  // such phrase, say so, and write the others.
  ZVIniDocument document;
  ZVIniSection& section = document.setSection("");
  for (const auto& [key, value] : phrases->entries()) {
    ZVIniDocument one;
    one.setSection("").set(key, value);
    std::string why;
    if (ZevraIniParser::iniString(one, &why))
      section.set(key, value);
    else
      qWarning("phrase left out: %s", why.c_str());
  }
  const QString path = config.aimPhrasesPath();
  std::string error;
  if (!ZevraIniParser::writeDictionary(document, ZevraIniParser::kUTF16StringEncoding, path.toStdString(), &error)) {
    qWarning("%s not written: %s", qUtf8Printable(path), error.c_str());
    return;
  }
  qInfo("newPhrFilePath : %s", qUtf8Printable(path));
}

}  // namespace Phrases
