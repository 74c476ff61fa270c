// The custom-phrase page of the dictionary tab: every custom phrase
// (abbreviation, phrase, candidate position 1 to 9) in an editable table,
// the on/off switch, add, delete, import from and export to an INI text
// file. The list and the switch are the store's "phraseArray" and
// "PhraseEnabled"; every change writes Phrases.ini (the engine's file) and
// tells the input method with kZevraNotifiyToZevraInputAbbrChangeToJX.
// Main thread only.
#pragma once

#include <QValidator>
#include <QVariantList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QPushButton;
class QTableWidget;
class ZevraPreferenceAppDelegate;

// The abbreviation cell: lower case with every "'" removed, at most 16
// characters ending in a letter a to z.
class PhraseKeyFormatterPinyin : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
  static QString normalised(const QString& text);
};

// The phrase cell: at most 60 characters.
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

  void configPrefsUI();
  void enablePhraseChecked(bool on);
  void addPhrase();
  void deletePhrase();
  void importPhrase();
  void exportPhrase();
  // The panels' completions.
  void importFiles(const QStringList& paths);
  void exportTo(const QString& path);
  void saveAbbrSetToFile();

  // An edit of a cell of `row` (the position column takes the index
  // chosen in the row's pop-up).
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
  // CR LF is not read) into `list`, counting added and failed lines.
  void importText(const QString& text, int* ok, int* failed);
  // The export file's text: "key=position,phrase" CR LF per complete entry.
  static QString exportText(const QVariantList& phrases);
  // An import file's text: UTF-16 in the order of its byte-order mark,
  // little-endian without one; empty optional when it is no UTF-16.
  static std::optional<QString> decodeImport(const QByteArray& bytes);

  const QVariantList& pinyinPhraseArray() const { return phrases_; }
  QTableWidget* table() const { return pinyinPhraseTableView; }
  QCheckBox* enableButton() const { return enablePhraseButton; }
  QPushButton* addButton() const { return addPhraseButton; }
  QPushButton* deleteButton() const { return deletePhraseButton; }
  QPushButton* importButton() const { return importPhraseButton; }
  QPushButton* exportButton() const { return exportPhraseButton; }

 private:
  void reloadTable();
  void showAlertWithMsg(const QString& message);
  int selectedRow() const;
  void tableViewSelectionDidChange();
  void updateExportButton();

  QTableWidget* pinyinPhraseTableView = nullptr;
  QPushButton* addPhraseButton = nullptr;
  QPushButton* deletePhraseButton = nullptr;
  QPushButton* importPhraseButton = nullptr;
  QPushButton* exportPhraseButton = nullptr;
  QCheckBox* enablePhraseButton = nullptr;
  QVariantList phrases_;
  bool on_ = true;
};
