/*
 * The engine's settings are read and written through the core bridge, and several of them are also
 * held in the m_mirror struct. Their setters write both the mirror and the core. Their getters
 * re-read the core and refresh the mirror, and load() refreshes most mirrored fields at once. The
 * two text settings are read back after setting and report whether the core kept them. The
 * functions at the end pass straight through with no mirror.
 */
#include "ZVEngineSettings.h"

#include "core_bridge.h"

#include <algorithm>

namespace {
// A page size as stored: the settings read 0 (which another version may
// have stored; the bus refuses it) as 5, for the window and the digit keys
// alike.
quint32 storedPageSize(int v) { return v > 0 ? static_cast<quint32>(v) : 5; }
}  // namespace

// keyEnCnSwitch, keyGrowlSwitch, keyNotiSwitch and keyboardName are not loaded here. Their mirror
// fields change only through their own getters and setters.
void ZVEngineSettings::load() {
  m_mirror.pyMode = core_pyMode();
  m_mirror.spSchemeName = core_spSchemeName();
  m_mirror.spUseQuanPin = core_spUseQuanPin();
  // A stored 0 or any negative value becomes 5, and 7 stays 7.
  m_mirror.candPageSize = storedPageSize(core_pageSize());
  m_mirror.chUseCnSymbol = core_defaultSymbol();
  m_mirror.keyPressValue = static_cast<quint32>(core_keyPressValue());
  m_mirror.keyAddPlanSwitch = static_cast<quint32>(core_keyAddPlanSwitch());
  m_mirror.quanBanSwitchOn = core_keyQuanBanSwitch() != 0;
  m_mirror.keyJianFanSwitch = core_keyJianFanSwitch();
  m_mirror.autoSpaces = core_keyAutoSpaces();
  m_mirror.engHelper = core_keyEngHelper();
  m_mirror.engHelperSet = core_keyMacEngHelperSet();
  m_mirror.iCloudSet = core_keyMaciCloudSync();
  m_mirror.engHelperView = core_keyMacEngHelperView();
  m_mirror.keyEmojiSwitch = static_cast<quint32>(core_keyEmojiSwitch());
  m_mirror.keyTempCnEnSymbolSwitch = static_cast<quint32>(core_keyTempCnEnSymbolSwitch());
}

// Fuzzy settings go straight to the core and have no mirror field.
void ZVEngineSettings::setFuzzyCode(int v) { core_set_fuzzy(v); }
int ZVEngineSettings::fuzzyCode() { return core_get_fuzzy(); }

void ZVEngineSettings::setPinYinMode(int v) {
  m_mirror.pyMode = v;
  core_set_pyMode(v);
}
// Each read overwrites the mirror with the core's current value.
int ZVEngineSettings::pinYinMode() { return m_mirror.pyMode = core_pyMode(); }

// The engine refuses a text it cannot store on one row of env.ini: the
// mirror takes what the engine holds after the change, not what was asked.
bool ZVEngineSettings::setSpChemeName(const QString& v) {
  core_set_spSchemeName(v);
  m_mirror.spSchemeName = core_spSchemeName();
  // When the core refuses the name, the mirror keeps the previous name and the result is false.
  return m_mirror.spSchemeName == v;
}
QString ZVEngineSettings::spSchemeName() { return m_mirror.spSchemeName = core_spSchemeName(); }

void ZVEngineSettings::setSpUseQuanPin(int v) {
  // The mirror keeps only the low 8 bits, while the core gets a bool. For v=256 the mirror holds 0
  // and the core true.
  m_mirror.spUseQuanPin = v & 0xFF;
  core_set_spUseQuanPin(v != 0);
}
int ZVEngineSettings::spUseQuanPin() { return m_mirror.spUseQuanPin = core_spUseQuanPin(); }

void ZVEngineSettings::setCandPageSize(quint32 v) {
  // The mirror keeps v as given, 0 included. The next candPageSize() replaces it with the core's
  // value mapped through storedPageSize.
  m_mirror.candPageSize = v;
  core_set_pageSize(static_cast<int>(v));
}
quint32 ZVEngineSettings::candPageSize() { return m_mirror.candPageSize = storedPageSize(core_pageSize()); }

void ZVEngineSettings::setChUseCnSymbol(bool v) {
  m_mirror.chUseCnSymbol = v;
  core_set_defaultSymbol(v);
}
bool ZVEngineSettings::chUseCnSymbol() { return m_mirror.chUseCnSymbol = core_defaultSymbol(); }

void ZVEngineSettings::setKeyPressValue(quint32 v) {
  m_mirror.keyPressValue = v;
  core_set_keyPressValue(static_cast<int>(v));
}
quint32 ZVEngineSettings::keyPressValue() {
  return m_mirror.keyPressValue = static_cast<quint32>(core_keyPressValue());
}

void ZVEngineSettings::setKeyEnCnSwitch(quint32 v) {
  m_mirror.keyEnCnSwitch = v;
  core_set_keyEnCnSwitch(static_cast<int>(v));
}
quint32 ZVEngineSettings::keyEnCnSwitch() {
  return m_mirror.keyEnCnSwitch = static_cast<quint32>(core_keyEnCnSwitch());
}

void ZVEngineSettings::setKeyAddPlanSwitch(quint32 v) {
  m_mirror.keyAddPlanSwitch = v;
  core_set_keyAddPlanSwitch(static_cast<int>(v));
}
quint32 ZVEngineSettings::keyAddPlanSwitch() {
  return m_mirror.keyAddPlanSwitch = static_cast<quint32>(core_keyAddPlanSwitch());
}

void ZVEngineSettings::setKeyGrowlSwitch(quint32 v) {
  m_mirror.keyGrowlSwitch = v;
  core_set_keyGrowlSwitch(static_cast<int>(v));
}
quint32 ZVEngineSettings::keyGrowlSwitch() {
  return m_mirror.keyGrowlSwitch = static_cast<quint32>(core_keyGrowlSwitch());
}

void ZVEngineSettings::setKeyNotiSwitch(quint32 v) {
  m_mirror.keyNotiSwitch = v;
  core_set_keyNotiSwitch(static_cast<int>(v));
}
quint32 ZVEngineSettings::keyNotiSwitch() {
  return m_mirror.keyNotiSwitch = static_cast<quint32>(core_keyNotiSwitch());
}

void ZVEngineSettings::setKeyQuanBanSwitch(int v) {
  // The mirror stores only on or off, and the getter returns the core's raw integer.
  m_mirror.quanBanSwitchOn = v != 0;
  core_set_keyQuanBanSwitch(v);
}
int ZVEngineSettings::keyQuanBanSwitch() {
  const int v = core_keyQuanBanSwitch();
  m_mirror.quanBanSwitchOn = v != 0;
  return v;
}

bool ZVEngineSettings::setKeyboardName(const QString& v) {
  core_set_keyboardName(v);
  m_mirror.keyboardName = core_keyboardName();
  // The core's value is read back just as for the scheme name, and the result is false when the
  // core held a different name.
  return m_mirror.keyboardName == v;
}
QString ZVEngineSettings::keyboardName() { return m_mirror.keyboardName = core_keyboardName(); }

// This setting has a setter only here; its mirror field is filled by load().
void ZVEngineSettings::setKeyEmojiSwitch(quint32 v) {
  m_mirror.keyEmojiSwitch = v;
  core_set_keyEmojiSwitch(static_cast<int>(v));
}

// These setters write the mirror and the core, and their mirror fields are refreshed only by
// load().
void ZVEngineSettings::setKeyJianFanSwitch(int v) {
  m_mirror.keyJianFanSwitch = v;
  core_setKeyJianFanSwitch(v);
}

void ZVEngineSettings::setKeyAutoSpaces(int v) {
  m_mirror.autoSpaces = v;
  core_setKeyAutoSpaces(v);
}

void ZVEngineSettings::setKeyEngHelper(int v) {
  m_mirror.engHelper = v;
  core_setKeyEngHelper(v);
}

void ZVEngineSettings::setKeyEngHelperSet(int v) {
  m_mirror.engHelperSet = v;
  core_setKeyMacEngHelperSet(v);
}

void ZVEngineSettings::setKeyMaciCloudSync(int v) {
  m_mirror.iCloudSet = v;
  core_setKeyMaciCloudSync(v);
}

void ZVEngineSettings::setKeyMacEngHelperView(int v) {
  m_mirror.engHelperView = v;
  core_setKeyMacEngHelperView(v);
}

void ZVEngineSettings::setKeyTempCnEnSymbolSwitch(quint32 v) {
  m_mirror.keyTempCnEnSymbolSwitch = v;
  core_set_keyTempCnEnSymbolSwitch(static_cast<int>(v));
}

// These settings have no mirror field, and each call reaches the core directly.
void ZVEngineSettings::setDefaultJianFan(int v) { core_set_defaultJianFan(v); }
int ZVEngineSettings::defaultJianFan() { return core_defaultJianFan(); }
void ZVEngineSettings::setDefaultShape(int v) { core_set_defaultShape(v); }
int ZVEngineSettings::defaultShape() { return core_defaultShape(); }
void ZVEngineSettings::setDefaultCnEn(int v) { core_set_defaultCnEn(v); }
int ZVEngineSettings::defaultCnEn() { return core_defaultCnEn(); }
void ZVEngineSettings::setCompStyle(int v) { core_set_compStyle(v); }
int ZVEngineSettings::compStyle() { return core_compStyle(); }
void ZVEngineSettings::setCurSkinPath(const QString& v) { core_set_curSkinPath(v); }
QString ZVEngineSettings::curSkinPath() { return core_curSkinPath(); }
void ZVEngineSettings::setUpSoftMode(int v) { core_set_upSoftMode(v); }
int ZVEngineSettings::upSoftMode() { return core_upSoftMode(); }
void ZVEngineSettings::setAutoUpSoftTime(int v) { core_set_autoUpSoftTime(v); }
int ZVEngineSettings::autoUpSoftTime() { return core_autoUpSoftTime(); }
void ZVEngineSettings::setLastAutoUpSoftTime(int v) { core_set_lastAutoUpSoftTime(v); }
int ZVEngineSettings::lastAutoUpSoftTime() { return core_lastAutoUpSoftTime(); }
void ZVEngineSettings::setAutoPBCounts(int v) { core_set_autoPBCounts(v); }
int ZVEngineSettings::autoPBCounts() { return core_autoPBCounts(); }
void ZVEngineSettings::setToDaySecondsForAutoPingBack(int v) { core_set_toDaySecondsForAutoPingBack(v); }
int ZVEngineSettings::toDaySecondsForAutoPingBack() { return core_toDaySecondsForAutoPingBack(); }
void ZVEngineSettings::setPingBackVersion(const QString& v) { core_set_pingBackVersion(v); }
QString ZVEngineSettings::pingBackVersion() { return core_pingBackVersion(); }
void ZVEngineSettings::setKeyAutoEngMode(int v) { core_set_keyAutoEngMode(v); }
int ZVEngineSettings::keyAutoEngMode() { return core_keyAutoEngMode(); }
void ZVEngineSettings::setKeyRandomChangeSkinSwitch(int v) { core_set_keyRandomChangeSkinSwitch(v); }
int ZVEngineSettings::keyRandomChangeSkinSwith() { return core_KeyRandomChangeSkinSwitch(); }
void ZVEngineSettings::setUseCellDict(int v) { core_setUseCellDict(v); }
int ZVEngineSettings::useCellDict() { return core_useCellDict(); }
