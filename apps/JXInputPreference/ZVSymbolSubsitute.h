// The sheet that adds a symbol substitution to the advanced pane's list or
// edits one of its entries; the fields take only what the list can hold.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class ZVAdvanceSet;

class ZVSymbolSubsitute : public QDialog {
  Q_OBJECT

 public:
  // `symbolId` is the index of the edited entry, or -1 for a new one.
  ZVSymbolSubsitute(ZVAdvanceSet* advanceDelegate, int symbolId, QWidget* parent = nullptr);

  // Checks the two fields; on success stores the entry, saves the list
  // (which tells the input method) and closes the sheet.
  void save();
  void cancel();
  void setTips();

  QLineEdit* key = nullptr;
  QLineEdit* value = nullptr;
  QLabel* tips = nullptr;
  QLabel* valueTips = nullptr;

 private:
  ZVAdvanceSet* m_advanceDelegate;
  int m_symbolId;
};
