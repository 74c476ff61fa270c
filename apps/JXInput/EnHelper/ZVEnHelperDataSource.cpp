/*
 * Implements the English helper's data source by forwarding most calls to the English engine held
 * by the shared conversion engine. The view-state setting goes to the current pinyin engine's
 * settings instead. Only the cloud-play and preferred-view flags are stored in the object itself.
 * Nothing else is cached, so each query reads the engine's state at the moment of the call.
 */
#include "ZVEnHelperDataSource.h"

#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"

#include <QtGlobal>

namespace {

// The English engine is looked up anew on each call, so the data source holds no engine pointer of
// its own.
ZVEnConversionEngine& dataSourceEnEngine() { return *ConversionEngine::sharedConversionEngine().enEngine(); }

}  // namespace

ZVEnHelperDataSource& ZVEnHelperDataSource::sharedInstance() {
  // Allocated once on first use and never deleted, so the returned reference stays valid for the
  // rest of the process.
  static ZVEnHelperDataSource* const instance = new ZVEnHelperDataSource;  // never destroyed
  return *instance;
}

QList<QVariantMap> ZVEnHelperDataSource::candPrompts() const { return dataSourceEnEngine().candidates(); }

QString ZVEnHelperDataSource::leftEnStr() const { return dataSourceEnEngine().phrasesPrefixed(); }

QString ZVEnHelperDataSource::midEnStr() const { return midEnStr(dataSourceEnEngine().rawInput()); }

QString ZVEnHelperDataSource::midEnStr(const QString& raw) {
  // Empty and one-letter input come back unchanged; otherwise "HEllo" becomes "Hello" and "ABC"
  // becomes "Abc".
  if (raw.size() < 2) return raw;
  return raw.left(1) + raw.mid(1).toLower();
}

qint32 ZVEnHelperDataSource::selectedCandIndex() const { return dataSourceEnEngine().selectedCandIndex(); }

void ZVEnHelperDataSource::setSelectedCandIndex(qint32 index) { dataSourceEnEngine().changeSelectedCandIndex(index); }

bool ZVEnHelperDataSource::pageUp() { return dataSourceEnEngine().pageUp(); }

bool ZVEnHelperDataSource::pageDown() { return dataSourceEnEngine().pageDown(); }

qint32 ZVEnHelperDataSource::getCloudCandidateStatus() const { return dataSourceEnEngine().getEnCloudCandStatus(); }

int ZVEnHelperDataSource::viewState() const {
  ZVPyConversionEngine* py = ConversionEngine::sharedConversionEngine().currentEngine();
  // With no current pinyin engine the state reads as 0, and setViewState below changes nothing.
  return py != nullptr ? py->settings().keyMacEngHelperView() : 0;
}

void ZVEnHelperDataSource::setViewState(int state) {
  qInfo("state----%d-----", state);
  if (ZVPyConversionEngine* py = ConversionEngine::sharedConversionEngine().currentEngine())
    py->settings().setKeyMacEngHelperView(state);
}

void ZVEnHelperDataSource::setOriginalPoint(QPointF point) { dataSourceEnEngine().setOriginalCursorPoint(point); }

QPointF ZVEnHelperDataSource::originalPoint() const { return dataSourceEnEngine().originalCursorPoint(); }

void ZVEnHelperDataSource::setEnCurView(qint32 view) { dataSourceEnEngine().setEngHelperCurView(view); }
