/*
 * The candidate window's read and action requests are answered here without storing anything. Most
 * reads go through the ZVEngine* functions of the commit layer. Cloud status, paging, removal
 * checks, candidate tips and the contact and emoji positions go straight to the pinyin engine
 * through current(). The font comes from the core bridge.
 */
#include "ZVCandidateDataSource.h"

#include "ConversionEngine.h"
#include "ZVCommitText.h"
#include "ZVPyConversionEngine.h"
#include "core_bridge.h"

namespace {

// Dereferenced without a check: setMode always keeps the pinyin mode, so currentEngine never
// returns null.
ZVPyConversionEngine& current() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

}  // namespace

ZVCandidateDataSource& ZVCandidateDataSource::sharedInstance() {
  static ZVCandidateDataSource* const instance = new ZVCandidateDataSource;  // never destroyed
  return *instance;
}

// Each of these forwards to a commit-layer reader, and each reader asks the engine afresh on every
// call.
QStringList ZVCandidateDataSource::candidates() const { return ZVEngineGetCandidates(); }
quint32 ZVCandidateDataSource::selectedCandIndex() const { return ZVEngineGetSelectedCandIndex(); }
QString ZVCandidateDataSource::pinyinText() const { return ZVEngineGetPinyinText(); }
quint32 ZVCandidateDataSource::displayCursorLocation() const { return ZVEngineGetCursorLocation(); }
// The commit layer asks the engine with an argument of 0.
bool ZVCandidateDataSource::fetchMoreCandidates() const { return ZVEngineFetchMoreCandidates(); }

quint32 ZVCandidateDataSource::candPageSize() const {
  const quint32 size = ZVEngineGetCandPageSize();
  return size == 0 ? 5 : size;
}

bool ZVCandidateDataSource::urlMode() const { return ZVEngineIsUrlMode(); }
bool ZVCandidateDataSource::numMode() const { return ZVEngineIsNumMode(); }
bool ZVCandidateDataSource::singleLineMod() const { return ZVEngineCurCompStyle() == 1; }
QString ZVCandidateDataSource::currentSkinPath() const { return ZVEngineCurSkinPath(); }
int32_t ZVCandidateDataSource::cloudCandidateStatus() const { return current().getCloudCandidateStatus(); }

std::optional<ZVCandidateDataSource::Font> ZVCandidateDataSource::userPreferedFont() const {
  // Name and size come from the core bridge on every call, so a settings change shows on the next
  // read.
  return Font{core_currentFontName(), core_currentFontSize()};
}

// Only the engine's page moves here; unlike ZVPageUp in the commit layer, no window refresh
// follows, so any redraw is left to the caller.
bool ZVCandidateDataSource::pageUp() const { return current().pageUp(); }
bool ZVCandidateDataSource::pageDown() const { return current().pageDown(); }
std::optional<bool> ZVCandidateDataSource::canRemoveCandidateAtIndx(int32_t index) const {
  // The engine's optional answer is passed on unchanged, empty included.
  return current().canDeleteAtIndex(index);
}

void ZVCandidateDataSource::showCandidateTips(const QRectF& rect, int32_t index) const {
  current().showCandidateTips(rect, index);
}

void ZVCandidateDataSource::closeCandidateTipsAtIndex(int32_t index) const {
  current().closeCandidateTipsAtIndex(index);
}
std::optional<int32_t> ZVCandidateDataSource::contactCandidateIndex() const {
  return current().contactCandidateIndex();
}
std::optional<int32_t> ZVCandidateDataSource::emojiCandidateIndex() const { return current().emojiCandidateIndex(); }
