#include "ZVEnHelperDataSource.h"

#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"

#include <QtGlobal>

namespace {

ZVEnConversionEngine& en() { return *ConversionEngine::sharedConversionEngine().enEngine(); }

}  // namespace

ZVEnHelperDataSource& ZVEnHelperDataSource::sharedInstance() {
  static ZVEnHelperDataSource* const instance = new ZVEnHelperDataSource;  // never destroyed
  return *instance;
}

QList<QVariantMap> ZVEnHelperDataSource::candPrompts() const { return en().candidates(); }

QString ZVEnHelperDataSource::leftEnStr() const { return en().phrasesPrefixed(); }

QString ZVEnHelperDataSource::midEnStr() const { return midEnStr(en().rawInput()); }

QString ZVEnHelperDataSource::midEnStr(const QString& raw) {
  if (raw.size() < 2) return raw;
  return raw.left(1) + raw.mid(1).toLower();
}

qint32 ZVEnHelperDataSource::selectedCandIndex() const { return en().selectedCandIndex(); }

void ZVEnHelperDataSource::setSelectedCandIndex(qint32 index) { en().changeSelectedCandIndex(index); }

bool ZVEnHelperDataSource::pageUp() { return en().pageUp(); }

bool ZVEnHelperDataSource::pageDown() { return en().pageDown(); }

qint32 ZVEnHelperDataSource::getCloudCandidateStatus() const { return en().getEnCloudCandStatus(); }

int ZVEnHelperDataSource::viewState() const {
  ZVPyConversionEngine* py = ConversionEngine::sharedConversionEngine().currentEngine();
  return py != nullptr ? py->settings().keyMacEngHelperView() : 0;
}

void ZVEnHelperDataSource::setViewState(int state) {
  qInfo("state----%d-----", state);
  if (ZVPyConversionEngine* py = ConversionEngine::sharedConversionEngine().currentEngine())
    py->settings().setKeyMacEngHelperView(state);
}

void ZVEnHelperDataSource::setOriginalPoint(QPointF point) { en().setOriginalCursorPoint(point); }

QPointF ZVEnHelperDataSource::originalPoint() const { return en().originalCursorPoint(); }

void ZVEnHelperDataSource::setEnCurView(qint32 view) { en().setEngHelperCurView(view); }
