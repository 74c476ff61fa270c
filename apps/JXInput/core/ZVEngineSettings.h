// The engine's settings as the input method uses them. Each setter writes
// its setting through the core_ function; the values that the composition
// reads on every key are also kept here, in the mirror. The getter of a
// mirrored value reads the engine again and refreshes the mirror (another
// program may have changed the setting); the getters marked "mirror" give
// the kept value only. Owned by the composition object
// (ZVPyConversionEngine), which forwards the ones its callers use. Main
// thread only.
#pragma once

#include <QString>

#include <cstdint>

class ZVEngineSettings {
 public:
  // The mirrored values, as last written or read.
  struct Mirror {
    quint32 keyPressValue = 0;  // the paging-key bits
    quint32 keyEnCnSwitch = 0;
    quint32 keyGrowlSwitch = 0;
    quint32 keyNotiSwitch = 0;
    quint32 keyAddPlanSwitch = 0;  // 1: the usage-event log is kept
    bool chUseCnSymbol = true;
    int32_t pyMode = 0;
    QString spSchemeName;
    int32_t spUseQuanPin = 0;
    quint32 candPageSize = 5;
    bool quanBanSwitchOn = false;
    QString keyboardName;
    int keyJianFanSwitch = 0;
    int autoSpaces = 0;
    int engHelper = 0;
    int engHelperSet = 0;
    int iCloudSet = 0;
    int engHelperView = 0;
    quint32 keyEmojiSwitch = 0;
    quint32 keyTempCnEnSymbolSwitch = 0;
  };

  // Fills the mirror from the engine (the values read at start-up).
  void load();
  const Mirror& mirror() const { return m_mirror; }

  void setFuzzyCode(int v);
  int fuzzyCode();
  void setPinYinMode(int v);
  int pinYinMode();
  // The text setters answer whether the engine took the text (it refuses
  // control characters and line breaks, keeping the value it had).
  bool setSpChemeName(const QString& v);
  QString spSchemeName();
  void setSpUseQuanPin(int v);
  int spUseQuanPin();
  void setCandPageSize(quint32 v);
  quint32 candPageSize();
  void setChUseCnSymbol(bool v);
  bool chUseCnSymbol();
  void setKeyPressValue(quint32 v);
  quint32 keyPressValue();
  void setKeyEnCnSwitch(quint32 v);
  quint32 keyEnCnSwitch();
  void setKeyAddPlanSwitch(quint32 v);
  quint32 keyAddPlanSwitch();
  void setKeyGrowlSwitch(quint32 v);
  quint32 keyGrowlSwitch();
  void setKeyNotiSwitch(quint32 v);
  quint32 keyNotiSwitch();
  void setKeyQuanBanSwitch(int v);
  int keyQuanBanSwitch();
  bool setKeyboardName(const QString& v);
  QString keyboardName();
  // Mirror only from here to setKeyTempCnEnSymbolSwitch.
  void setKeyEmojiSwitch(quint32 v);
  quint32 keyEmojiSwitch() const { return m_mirror.keyEmojiSwitch; }
  void setKeyJianFanSwitch(int v);
  int keyJianFanSwitch() const { return m_mirror.keyJianFanSwitch; }
  void setKeyAutoSpaces(int v);
  int keyAutoSpaces() const { return m_mirror.autoSpaces; }
  void setKeyEngHelper(int v);
  int keyEngHelper() const { return m_mirror.engHelper; }
  void setKeyEngHelperSet(int v);
  int keyEngHelperSet() const { return m_mirror.engHelperSet; }
  void setKeyMaciCloudSync(int v);
  int keyMaciCloudSync() const { return m_mirror.iCloudSet; }
  void setKeyMacEngHelperView(int v);
  int keyMacEngHelperView() const { return m_mirror.engHelperView; }
  void setKeyTempCnEnSymbolSwitch(quint32 v);
  quint32 keyTempCnEnSymbolSwitch() const { return m_mirror.keyTempCnEnSymbolSwitch; }

  // Not mirrored: read from the engine each time.
  void setDefaultJianFan(int v);
  int defaultJianFan();
  void setDefaultShape(int v);
  int defaultShape();
  void setDefaultCnEn(int v);
  int defaultCnEn();
  void setCompStyle(int v);
  int compStyle();
  void setCurSkinPath(const QString& v);
  QString curSkinPath();
  void setUpSoftMode(int v);
  int upSoftMode();
  void setAutoUpSoftTime(int v);
  int autoUpSoftTime();
  void setLastAutoUpSoftTime(int v);
  int lastAutoUpSoftTime();
  void setAutoPBCounts(int v);
  int autoPBCounts();
  void setToDaySecondsForAutoPingBack(int v);
  int toDaySecondsForAutoPingBack();
  void setPingBackVersion(const QString& v);
  QString pingBackVersion();
  void setKeyAutoEngMode(int v);
  int keyAutoEngMode();
  void setKeyRandomChangeSkinSwitch(int v);
  int keyRandomChangeSkinSwith();
  void setUseCellDict(int v);
  int useCellDict();

 private:
  Mirror m_mirror;
};
