// The custom-phrase page of the dictionary tab: every custom phrase
// (abbreviation, phrase, candidate position 1 to 9) in an editable table,
// the on/off switch, add, delete, import from and export to an INI text
// file. The list and the switch are the store's "phraseArray" and
// "PhraseEnabled"; every change writes Phrases.ini (the engine's file) and
// tells the input method with kZevraNotifiyToZevraInputAbbrChangeToJX.
// The table is a view over the list (no widget per row: only the cell being
// edited has an editor), so the page stays quick with a hundred thousand
// phrases. Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QValidator>
#include <QVariantList>
#include <QWidget>

class QMessageBox;
#include <optional>

class QCheckBox;
class QPushButton;
class JXDictPhraseViewController;
class ZevraPreferenceAppDelegate;

// The phrase table's model: the page's list, three columns ("phraseKey",
// "phraseValue", "phrasePosition", their identifiers under Qt::UserRole of
// the header). An edit goes to the page's setObjectValue.
class JXPhraseTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit JXPhraseTableModel(JXDictPhraseViewController* page);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  friend class JXDictPhraseViewController;
  JXDictPhraseViewController* m_page;
};

// The phrase table: opens an editor without complaining when the view is
// still busy with another one.
class JXPhraseTableView : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  // Opens (or focuses) the editor of `index`; false when the view cannot.
  bool openEditor(const QModelIndex& index);
};

// The abbreviation cell: lower case with every "'" removed, at most 16
// letters a to z, so that whatever the cell takes is a trigger the save
// writes (ZVPhraseTriggerStorable).
class PhraseKeyFormatterPinyin : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
  static QString normalised(const QString& text);
};

// The phrase cell: at most 60 characters, no line break or NUL, and a
// phrase the save writes as it stands (ZVPhraseStorable: not " a=b", which
// would read as a phrase of its own).
class PhraseValueFormatter : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

class JXDictPhraseViewController : public QWidget {
  Q_OBJECT

 public:
  enum Column { kKey = 0, kValue = 1, kPosition = 2 };

  explicit JXDictPhraseViewController(QWidget* parent = nullptr);
  // The table goes first: it reads the list until it is gone.
  ~JXDictPhraseViewController() override;

  void configPrefsUI();
  void enablePhraseChecked(bool on);
  void addPhrase();
  void deletePhrase();
  void importPhrase();
  void exportPhrase();
  // The panels' completions.
  void importFiles(const QStringList& paths);
  void exportTo(const QString& path);
  // Writes the list and the switch; when the save is refused, the alert
  // says why and then (once the commit of an open editor is done) the list
  // and the switch show what the file holds.
  void saveAbbrSetToFile();

  // An edit of a cell of `row` (the position column takes the index
  // chosen in the row's pop-up); text with a line break or NUL, and text
  // the save would not write (an abbreviation that is no trigger, a phrase
  // ZVPhraseStorable refuses), is ignored.
  void setObjectValue(int row, int column, const QVariant& value);
  // The positions the entry may take (its own and those its abbreviation
  // does not use), ascending, with the index of its own in `showPosition`.
  QStringList calcPositonArray(const QVariantMap& entry, int* showPosition) const;
  // The positions of every entry of `key`, in list order.
  QStringList items(const QString& key) const;
  // Appends `entry` unless an entry of its abbreviation has its phrase or
  // its position; false for such a duplicate.
  bool buildPhraseItem(const QVariantMap& entry);

  // Imports the lines of `text` (cut at CR LF; the text after the last
  // CR LF is not read) into the list, counting added and failed lines. One
  // pass over the lines, duplicates found through an index by abbreviation.
  void importText(const QString& text, int* ok, int* failed);
  // The export file's text: "key=position,phrase" CR LF per complete entry.
  static QString exportText(const QVariantList& phrases);
  // An import file's text: UTF-16 in the order of its byte-order mark,
  // little-endian without one; empty optional when it is no UTF-16.
  static std::optional<QString> decodeImport(const QByteArray& bytes);

  const QVariantList& pinyinPhraseArray() const { return m_phrases; }
  JXPhraseTableView* table() const { return pinyinPhraseTableView; }
  JXPhraseTableModel* model() const { return m_model; }
  QCheckBox* enableButton() const { return enablePhraseButton; }
  QPushButton* addButton() const { return addPhraseButton; }
  QPushButton* deleteButton() const { return deletePhraseButton; }
  QPushButton* importButton() const { return importPhraseButton; }
  QPushButton* exportButton() const { return exportPhraseButton; }

 private:
  friend class JXPhraseTableModel;
  // The list and the switch the store holds.
  void showConfig();
  // The list and the switch as the file holds them, in the store too.
  void showFile();
  void reloadTable();
  void rowChanged(int row);
  // Opens the editor of the cell once the editor being committed now (if
  // any) has closed: the view refuses a new editor from inside a commit.
  void editLater(int row, int column);
  // The alert, open on this page's window until it is answered.
  QMessageBox* showAlertWithMsg(const QString& message);
  int selectedRow() const;
  void tableViewSelectionDidChange();
  void updateExportButton();

  JXPhraseTableView* pinyinPhraseTableView = nullptr;
  JXPhraseTableModel* m_model = nullptr;
  QPushButton* addPhraseButton = nullptr;
  QPushButton* deletePhraseButton = nullptr;
  QPushButton* importPhraseButton = nullptr;
  QPushButton* exportPhraseButton = nullptr;
  QCheckBox* enablePhraseButton = nullptr;
  QVariantList m_phrases;
  bool m_on = true;
};
