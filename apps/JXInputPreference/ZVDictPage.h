// The dictionary tab: a three-row switch list on the left chooses the
// sub-page of the content area, the cell-dictionary list (installing and
// deleting through the engine's entry points, which rebuild the extension
// dictionary the input method reads) or the custom-phrase page. Main
// thread only; the engine calls block the main thread while they run.
#pragma once

#include "ZVPane.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariantList>

#include "JXDictPhraseViewController.h"
class QCheckBox;
class QListWidget;
class QPushButton;
class QTableWidget;
class HyperLinkButton;

// Text cells centred vertically: the frame inset by the whole half of the
// difference between its height and the font's line height.
class JXDictCustomTextFieldCell : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static QRect adjustedFrameToVerticallyCenterText(const QRect& frame, int lineHeight);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
};

// The cell-dictionary list.
class JXDictCateViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxRowsForAdd = 25;
  static constexpr int kMaxDicts = 500;

  explicit JXDictCateViewController(ZevraPreferenceAppDelegate* delegate, QWidget* parent = nullptr);

  void configPrefsUI();
  void updateTable();
  void reloadData() { updateTable(); }
  void addDict();
  // The open panel's completion.
  void addChosenFiles(const QStringList& paths);
  // Installs each file and rebuilds; the files that could not be added are
  // shown to the user in one alert, each with its reason.
  void addZcles(const QStringList& paths);
  // Copies the file to temp.zcle in the private cross-process folder;
  // empty, with the reason for the user in `why` when given, when that
  // folder cannot be had or the file is not a regular file of at most
  // kMaxCellDictBytes (read without blocking, whatever size it reports).
  static constexpr quint64 kMaxCellDictBytes = quint64(64) << 20;
  static QString copyZcelTOTmpDir(const QString& path, QString* why = nullptr);
  void deleteDict();
  void enableDictChecked(bool on);
  void enableDict(bool on);
  bool hasContainDict(const QString& id) const;
  static bool isBuiltIn(const QString& id);
  // Flips a row's "isEnabled" in memory (the store's array included).
  void flipEnabled(int row);

  // The engine's data folder and pinyin table.
  static QString supportFolder();
  static QString pinyinTable();
  // Another pinyin table than the resources' (tests); empty for none.
  static void setPinyinTable(const QString& path);

  const QVariantList& dictArray() const { return m_dictArray; }
  QTableWidget* table() const { return cateDictTableView; }
  QPushButton* addButton() const { return addDictButton; }
  QPushButton* deleteButton() const { return deleteDictButton; }
  QCheckBox* enableButton() const { return enableDictButton; }
  HyperLinkButton* linkButton() const { return hyperLinkBtn; }

 private:
  void reloadList();
  int selectedRow() const;
  void tableViewSelectionDidChange();
  void showAlertWithMsg(const QString& message);
  void showAlertWithMsgAndBtn(const QString& message, const QString& button);

  ZevraPreferenceAppDelegate* m_delegate;
  QTableWidget* cateDictTableView = nullptr;
  QPushButton* addDictButton = nullptr;
  QPushButton* deleteDictButton = nullptr;
  QCheckBox* enableDictButton = nullptr;
  HyperLinkButton* hyperLinkBtn = nullptr;
  int m_nUseCellDict = 1;
  QVariantList m_dictArray;
};

// The page container (its own background view: it draws the frame line
// around the content area).
class ZVDictPage : public ZVPane {
  Q_OBJECT

 public:
  explicit ZVDictPage(ZevraPreferenceAppDelegate* delegate);

  void reloadPreSet() override;
  // "cateDict" or "phrase"; any other name leaves the content area empty.
  void changeDictView(const QString& name);
  void selectSwitchRow(int row);

  // The frame line's rectangle around a content frame.
  static QRect frameLine(const QRect& content);

  QListWidget* switchList() const { return switchViewTableView; }
  JXDictCateViewController* cateController() const { return m_cate; }
  JXDictPhraseViewController* phraseController() const { return m_phrase; }
  QWidget* contentView() const { return m_contentView; }
  // The sub-page shown, null for none.
  QWidget* currentSubPage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QListWidget* switchViewTableView = nullptr;
  QWidget* m_contentView = nullptr;
  QPointer<JXDictCateViewController> m_cate;
  QPointer<JXDictPhraseViewController> m_phrase;
};
