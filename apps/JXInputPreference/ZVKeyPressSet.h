// The keys pane: the paging keys, the Chinese/English switch key, the
// keyboard layout used under the input method, Chinese punctuation and the
// on/off state of three hot keys. Each change goes out at once as one pair
// (the switch key "no key" first sends enModeToZevraInputController "0").
// The pane also opens the per-application English list.
#pragma once

#include "ZVPane.h"

#include <QKeySequence>

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QMenu;
class QPushButton;

class ZVKeyPressSet : public ZVPane {
  Q_OBJECT

 public:
  explicit ZVKeyPressSet(ZevraPreferenceAppDelegate* delegate);

  void reloadPreSet() override;
  void readSetFromPreDict();
  void updateControls();

  void setKeyPressValues(QCheckBox* box);
  void setShiftSwitchKey(int column);
  // The four popups that send their selected item's value.
  void setPopupValue(QComboBox* popup);

  // The layout popup: common layouts first, the current other layout
  // between separators, last the item that opens the other layouts.
  void setKeyboardMenu();
  void selectKeyboardItem(const QString& title);  // from the other layouts
  void selectCommonKeyboardItem(int index);
  void changeKeyBoard();

  // Whether `combination` is what another recorder than `recorder` shows.
  bool isKeyComboTaken(QKeySequenceEdit* recorder, const QKeySequence& combination) const;
  // The keys of hot key `hotKey` (0 full/half width, 1 traditional output,
  // 2 temporary symbols), which its recorder shows: Shift+Space,
  // Control+Shift+F and Control+".", the keys the input method answers.
  static QKeySequence shownCombination(int hotKey);

  // Opens the per-application English list as a sheet of this window.
  void openAutoEngSet();

  std::vector<QCheckBox*> pagingBoxes;  // each with its bit as "tag"
  QButtonGroup* m_keyEnCnSwitchButton = nullptr;
  QComboBox* m_keyboardButton = nullptr;
  QMenu* otherMenu = nullptr;  // the "other" layouts
  QComboBox* m_useCnSymbolButton = nullptr;
  QComboBox* m_keyQuanBanSwitchButton = nullptr;
  QComboBox* m_keyJianFanSwitchBtn = nullptr;
  QComboBox* m_keyTempCnEnSymbolBtn = nullptr;
  std::array<QKeySequenceEdit*, 3> recorders{};
  QPushButton* autoEngButton = nullptr;

 private:
  QComboBox* makePopup(const QString& key, const QStringList& titles, const QList<int>& tags);
  void restoreKeyboardSelection();

  int m_nKeyPressValue = 0;
  int m_nEnCnSwitchValue = 0;
  QString m_keyboardName;
  int m_lastKeyboardIndex = 0;
};
