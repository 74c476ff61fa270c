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

// After a failed import into `target`: says so when the engine could not
// keep the target's name whole (the data folder is too long); true then.
bool ReportNameTooLong(const QString& source, const QString& target) {
  if (FitsEngineName(Path(target).c_str())) return false;
  qWarning(
      "%s not imported: the path %s is too long for the engine's files (fewer than 260 characters); "
      "set a shorter data folder (XDG_DATA_HOME)",
      qUtf8Printable(source), qUtf8Printable(target));
  return true;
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
                           Path(config.imeAppResourcesPath()).c_str()) &&
      !ReportNameTooLong(config.jxEnUserDictPath(), config.aimEnUserDictPath()))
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
    const bool made =
        ConvertJXScdToZevra(Path(info.path).c_str(), table.c_str(), Path(target).c_str(),
                            info.name.toStdString().c_str(), info.type.toStdString().c_str(), id, sizeof id);
    const QString file = target + QLatin1Char('/') + QString::fromUtf8(id) + QStringLiteral(".zcel");
    if (!made) {
      if (id[0] == 0 || !ReportNameTooLong(info.path, file)) ReportNotImported(info.path);
      continue;
    }
    if (!InstallScd(Path(file).c_str(), support.c_str())) {
      qWarning("%s not imported: %s could not be installed", qUtf8Printable(info.path), qUtf8Printable(file));
      continue;
    }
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
