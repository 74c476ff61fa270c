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

  // The popup's schemes: those the engine has (its default "Zevra" first,
  // always), read from the user's and the installed scheme folders each
  // time the pane is shown. A name not among them shows as the default,
  // which is what the engine then types with.
  static QStringList engineSchemes();
  int spIndexFromName(const QString& name) const;
  QString spNameFromIndex(int index) const;

  QButtonGroup* m_ctrPyMode = nullptr;
  QComboBox* doublePinyinModePopUp = nullptr;
  std::vector<QCheckBox*> fuzzyBoxes;  // in the table's order, each with its bit as "tag"

 private:
  QStringList m_schemes;
  int m_pyMode = 0;
  int m_nIndexImg = 0;
  int m_fuzzy = 0;
};
