// The general pane: full or double pinyin, the double-pinyin scheme and
// the fuzzy-pinyin pairs; each change goes out at once as one pair.
#pragma once

#include "ZVPane.h"

#include <QStringList>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;

class ZVCommomSet : public ZVPane {
  Q_OBJECT

 public:
  explicit ZVCommomSet(ZevraPreferenceAppDelegate* delegate);

  void reloadPreSet() override;
  void readSetFromPreDict();
  void updateControls();

  // The control actions.
  void setRadio_PinYinMode(int column);
  void setDoublePinyinMode(int index);
  void setMoHuPy_Items(QCheckBox* box);

  static int spIndexFromName(const QString& name);
  static QString spNameFromIndex(int index);

  QButtonGroup* m_ctrPyMode = nullptr;
  QComboBox* doublePinyinModePopUp = nullptr;
  std::vector<QCheckBox*> fuzzyBoxes;  // in the table's order, each with its bit as "tag"

 private:
  int m_pyMode = 0;
  int m_nIndexImg = 0;
  int fuzzy_ = 0;
};
