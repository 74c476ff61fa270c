#include "DictImport.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "AppConfig.h"
#include "base/ZVRegularFile.h"
#include "cell/jxDictToZevra.h"
#include "ui/skin/ini/ZevraIniParser.h"

namespace {

std::string Path(const QString& path) { return path.toStdString(); }
std::string FolderOf(const QString& path) { return QFileInfo(path).path().toStdString(); }

// After a failed import of the dictionary at `path`: names it with the
// reason when it (or its side copy) is there at all; a missing one is no
// import to report.
void ReportNotImported(const QString& path) {
  const std::string narrow = QFile::encodeName(path).toStdString();
  struct stat st {};
  if (::lstat(narrow.c_str(), &st) != 0 && ::lstat((narrow + ".zvbak").c_str(), &st) != 0) return;
  ZVReadStatus status = ZVReadStatus::Unreadable;
  int error = 0;
  const int fd = ZVOpenRegularFile(narrow, &status, &error);
  if (fd >= 0) ::close(fd);
  const std::string why =
      status == ZVReadStatus::Ok ? std::string("no dictionary that can be converted") : ZVReadStatusText(status, error);
  qWarning("%s not imported: %s", qUtf8Printable(path), why.c_str());
}

}  // namespace

namespace UserDicts {

void convert(const AppConfig& config) {
  const std::string support = Path(config.imeAppSupportFolder());
  Init(support.c_str());
  if (!ConvertJXUsrToV1(Path(config.jxCnUserDictPath()).c_str(), Path(config.ruzuPyPath()).c_str(),
                        Path(config.aimCnUserDictPath()).c_str()))
    ReportNotImported(config.jxCnUserDictPath());
  // The English words go into the folder of the English target; the system
  // English dictionary is the shipped one of the resources.
  if (!ConvertJXEngToZevra(Path(config.jxEnUserDictPath()).c_str(), FolderOf(config.aimEnUserDictPath()).c_str(),
                           Path(config.imeAppResourcesPath()).c_str()))
    ReportNotImported(config.jxEnUserDictPath());
}

}  // namespace UserDicts

namespace CellDicts {

void convert(const AppConfig& config) {
  const std::string support = Path(config.imeAppSupportFolder());
  Init(support.c_str());
  const auto infos = config.jxCellDictInfos();
  if (!infos) return;
  const std::string table = Path(config.ruzuPyPath());
  const QString target = config.aimCellDictsFolder();
  bool converted = false;
  ZVIniSection ids;
  for (const JXCellDictInfo& info : *infos) {
    char id[100] = {};
    if (!ConvertJXScdToZevra(Path(info.path).c_str(), table.c_str(), Path(target).c_str(),
                             info.name.toStdString().c_str(), info.type.toStdString().c_str(), id, sizeof id)) {
      ReportNotImported(info.path);
      continue;
    }
    const std::string file = Path(target + QLatin1Char('/') + QString::fromUtf8(id) + QStringLiteral(".zcel"));
    InstallScd(file.c_str(), support.c_str());
    converted = true;
    ids.set(QFileInfo(info.path).fileName().toStdString(), id);
  }
  if (converted) BuildScd(support.c_str(), table.c_str());
  if (!ids.empty()) {
    ZVIniDocument document;
    document.setSection("") = ids;
    const std::string path = Path(config.jxCellDictsFolder() + QStringLiteral("/scd.ini"));
    std::string error;
    if (!ZevraIniParser::writeDictionary(document, path, &error))
      qWarning("%s not written: %s", path.c_str(), error.c_str());
  }
}

}  // namespace CellDicts
