// The abbreviation sheet: one abbreviation (lower-case letters), the
// phrase it stands for and its candidate position, validated before a save
// with an error text beside the offending field. No list owns it yet: a
// save validates, then closes the sheet without storing anything.
// Main thread only.
#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class ZVAbbrDetail : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxPhrase = 1000;

  explicit ZVAbbrDetail(QWidget* parent = nullptr);

  // Validates; true (and the sheet closes) when every check passed.
  bool saveAbbr();
  void cancel();

  // The error of the first failing check and whether it is the
  // abbreviation's (else the phrase's); empty when all pass.
  struct Failure {
    QString message;
    bool abbreviation = true;
  };
  static std::optional<Failure> check(const QString& abbreviation, const QString& phrase);
  static bool isAllLowerCaseEng(const QString& text);

  QLineEdit* abbrPy = nullptr;
  QComboBox* abbrPos = nullptr;
  QPlainTextEdit* abbrContent = nullptr;
  QLabel* tipsLabel = nullptr;
  QLabel* addAbbrDetailTips = nullptr;
  QLabel* contentsTipsLabel = nullptr;

 protected:
  // The phrase view's focus: its hint hides while it is edited and shows
  // again when it is left empty; starting to edit clears the abbreviation's
  // error.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void phraseChanged();
  void setTips();
  bool m_trimming = false;
};
