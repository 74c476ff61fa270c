#include "Phrases.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

#include "AppConfig.h"
#include "CPhraseStoreReader.h"

namespace Phrases {

namespace {
// Far more than any store of custom phrases holds.
constexpr qint64 c_largestStore = 64 << 20;
}  // namespace

void convert(const AppConfig& config) {
  // Only a regular file: a device or a pipe there is no store.
  QFile file(config.jxPhrasesPath());
  if (!QFileInfo(file).isFile() || file.size() > c_largestStore || !file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.read(c_largestStore + 1);
  if (bytes.size() > c_largestStore) return;
  const auto phrases = ReadPhraseStore(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  if (!phrases) return;
  ZVIniDocument document;
  document.setSection("") = *phrases;
  const QString path = config.aimPhrasesPath();
  ZevraIniParser::writeDictionary(document, ZevraIniParser::kUTF16StringEncoding, path.toStdString());
  qInfo("newPhrFilePath : %s", qUtf8Printable(path));
}

}  // namespace Phrases
