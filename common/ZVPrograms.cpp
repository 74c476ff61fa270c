/*
 * Locates the programs by their path beside the running executable and asks the process list
 * whether they run, some by file name and some by full path. The two helper-tool calls run a
 * program, wait for it and read its standard error.
 */
#include "ZVPrograms.h"

#include "ZVFolders.h"
#include "platform/JXFolders.h"
#include "platform/JXProcess.h"
#include "platform/JXProcessList.h"

#include <QDir>
#include <QFile>

QString ZVProgramPath(const QString& name) {
  // cleanPath folds the "..": run from prefix/libexec, JXInput resolves to prefix/bin/JXInput.
  return QDir::cleanPath(JXFolders::executableDir() + QStringLiteral("/../bin/") + name);
}

bool isZevraCharacterViewerProessExist() {
  return JXProcessList::isRunningName(QStringLiteral("ZevraCharacterViewer"));
}
bool isZevraInputProcessExit() { return JXProcessList::isRunningName(QStringLiteral("ZevraInput")); }
bool isZevraServiceProcessExit(const QString& name) { return JXProcessList::isRunningName(name); }
bool isJXImeProessExist() { return JXProcessList::isRunningPath(ZVProgramPath(QStringLiteral("JXInput"))); }
bool isZevraPreferenceProessExist(const QString& name) { return JXProcessList::isRunningPath(ZVProgramPath(name)); }
bool isZevraWBPreferenceProessExist() {
  return JXProcessList::isRunningPath(ZVProgramPath(QStringLiteral("ZevraWBPreference")));
}

void OpenUrlWithUrlString(const QString& url) { JXProcess::run(QStringLiteral("xdg-open"), {url}); }

std::optional<QString> CallToSendDBG() {
  const QString uploaded = GetUserImPath() + QStringLiteral("userexC_u.log");
  // A log already renamed by an earlier call is sent again as it is; otherwise the rename has to
  // succeed.
  if (!QFile::exists(uploaded) && !QFile::rename(GetUserImPath() + QStringLiteral("userexC.log"), uploaded))
    return std::nullopt;
  const auto r = JXProcess::run(ZVProgramPath(QStringLiteral("ZevraHelper")),
                                {QStringLiteral("send"), uploaded, QStringLiteral("dbg")}, -1);
  return QString::fromUtf8(r.standardError);
}

QString GetCpuRamStates() {
  const QString tool = ZVProgramPath(QStringLiteral("ZevraProcessInfo"));
  if (!QFile::exists(tool)) return {};
  const QString err = QString::fromUtf8(JXProcess::run(tool, {QStringLiteral("g")}).standardError);
  const qsizetype at = err.indexOf(QLatin1Char('&'));
  // The result keeps the "&": "x&cpu" gives "&cpu".
  return at < 0 ? QString() : err.mid(at);
}
