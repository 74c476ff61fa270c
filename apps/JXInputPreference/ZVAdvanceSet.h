// The advanced pane: the modes the input method starts in, Chinese
// punctuation, the whole symbol-substitution list on or off, and restoring
// every default after a confirmation.
#pragma once

#include "ZVPane.h"

#include <QVariantList>

class QButtonGroup;
class QCheckBox;
class QPushButton;

class ZVAdvanceSet : public ZVPane {
  Q_OBJECT

 public:
  explicit ZVAdvanceSet(ZevraPreferenceAppDelegate* delegate);
  ~ZVAdvanceSet() override;

  void reloadPreSet() override;
  void readSetFromPreDict();
  void updateControls();
  // Loads the symbol-substitution list of the signed-in account, else the
  // per-user one, and where it is saved.
  void loadData();

  void setCnEn(int column);
  void setJianFan(int column);
  void setQuanBanJiao(int column);
  void setCnUseCnSymbol(bool on);
  void setSymbolSubsitute(bool on);
  // Writes every entry's "isCheck" as the switch and tells the input method.
  void saveSymbolSubsituteToPlist();
  // Asks for the confirmation; restoreConfirmed runs on the default button.
  void restoreAll();
  void restoreConfirmed();

  QVariantList& symbolSubsituteArray() { return m_symbolSubsituteArray; }
  const QString& symbolSubPath() const { return m_symbolSubPath; }
  int symbolSubMode() const { return m_symbolSubMode; }

  QButtonGroup* m_cnEnPop = nullptr;
  QButtonGroup* m_jianFanPop = nullptr;
  QButtonGroup* m_quanBanJiao = nullptr;
  QCheckBox* m_cnUserCnSymbolButton = nullptr;
  QCheckBox* m_symbolSubsituteButton = nullptr;
  QPushButton* m_cnUseSquare = nullptr;
  QPushButton* restoreButton = nullptr;

 private:
  int m_cnEnMode = 0;
  int m_jianFanMode = 0;
  int m_quanBanMode = 0;
  int m_cnUseCnSymbol = 0;
  QVariantList m_symbolSubsituteArray;
  QString m_symbolSubPath;
  int m_symbolSubMode = 1;
  int m_token = 0;
};
