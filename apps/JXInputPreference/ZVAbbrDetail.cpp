/*
 * Builds a modal sheet for one abbreviation, its position (1 to 9) and its phrase, and checks them
 * when the user saves. Typing in the abbreviation field clears that field's error through the
 * validator's callback. Phrase edits keep a hand-placed hint in step and trim the text at
 * kMaxPhrase. saveAbbr runs the static check, which reports the first failure in a fixed order,
 * abbreviation rules before phrase rules, and shows it beside the field that failed. Both save and
 * cancel finish through cancel, which clears both error labels before rejecting.
 */
#include "ZVAbbrDetail.h"

#include "ZVFormatters.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ZVAbbrDetail::ZVAbbrDetail(QWidget* parent) : QDialog(parent) {
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  abbrPy = new QLineEdit;
  abbrPy->setPlaceholderText(QStringLiteral("英文小写，最多21个字符"));
  // The validator calls setTips, so any edit to the abbreviation clears the abbreviation's error
  // label.
  abbrPy->setValidator(new ZVFormatterValidator<CustomTextFieldFormatter>([this] { setTips(); }, abbrPy));
  tipsLabel = new QLabel;
  tipsLabel->setStyleSheet(QStringLiteral("color: #c00;"));
  auto* abbrRow = new QHBoxLayout;
  abbrRow->addWidget(abbrPy);
  abbrRow->addWidget(tipsLabel);
  form->addRow(QStringLiteral("缩写"), abbrRow);
  abbrPos = new QComboBox;
  // The items are the texts 1 to 9, so the combo's index is one less than the position shown.
  for (int p = 1; p <= 9; ++p) abbrPos->addItem(QString::number(p));
  form->addRow(QStringLiteral("位置"), abbrPos);
  abbrContent = new QPlainTextEdit;
  // The hint is a disabled child label drawn over the editor's top-left corner. eventFilter and
  // phraseChanged show it only while the phrase is empty.
  addAbbrDetailTips = new QLabel(QStringLiteral("输入自定义短语"), abbrContent);
  addAbbrDetailTips->setEnabled(false);
  addAbbrDetailTips->move(6, 4);
  contentsTipsLabel = new QLabel;
  contentsTipsLabel->setStyleSheet(QStringLiteral("color: #c00;"));
  form->addRow(QStringLiteral("短语"), abbrContent);
  form->addRow(QString(), contentsTipsLabel);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* cancelButton = new QPushButton(QStringLiteral("取消"));
  auto* saveButton = new QPushButton(QStringLiteral("保存"));
  saveButton->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(cancelButton);
  buttons->addWidget(saveButton);
  layout->addLayout(buttons);
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { saveAbbr(); });
  connect(abbrContent, &QPlainTextEdit::textChanged, this, [this] { phraseChanged(); });
  // Without this filter the hint would stay drawn over the caret when the editor gains focus.
  abbrContent->installEventFilter(this);
}

bool ZVAbbrDetail::eventFilter(QObject* watched, QEvent* event) {
  if (watched == abbrContent) {
    if (event->type() == QEvent::FocusIn) {
      addAbbrDetailTips->hide();
      tipsLabel->clear();
    } else if (event->type() == QEvent::FocusOut) {
      addAbbrDetailTips->setVisible(abbrContent->toPlainText().isEmpty());
    }
  }
  // The base result is returned, so the filter only watches and every event still reaches the
  // editor.
  return QDialog::eventFilter(watched, event);
}

bool ZVAbbrDetail::isAllLowerCaseEng(const QString& text) {
  for (QChar c : text)
    if (c < QLatin1Char('a') || c > QLatin1Char('z')) return false;
  return true;
}

std::optional<ZVAbbrDetail::Failure> ZVAbbrDetail::check(const QString& abbreviation, const QString& phrase) {
  // The first failing check wins, and the flag picks the label that shows it. For example, an
  // empty abbreviation with an empty phrase reports only the abbreviation's error.
  if (abbreviation.isEmpty()) return Failure{QStringLiteral("缩写不能为空"), true};
  if (!isAllLowerCaseEng(abbreviation)) return Failure{QStringLiteral("缩写只能是英文小写字符"), true};
  // An abbreviation of 21 letters passes; one of 22 fails.
  if (abbreviation.size() >= 22) return Failure{QStringLiteral("缩写长度不能大于21"), true};
  if (phrase.isEmpty()) return Failure{QStringLiteral("自定义短语不能为空"), false};
  if (phrase.startsWith(QLatin1Char(' '))) return Failure{QStringLiteral("自定义短语不能以空格开头"), false};
  if (phrase.startsWith(QLatin1Char('\n'))) return Failure{QStringLiteral("自定义短语不能以换行开头"), false};
  if (phrase.startsWith(QLatin1Char('\t'))) return Failure{QStringLiteral("自定义短语不能以制表符开头"), false};
  // With kMaxPhrase at 1000, a phrase of 1000 characters passes and one of 1001 fails.
  if (phrase.size() >= kMaxPhrase + 1) return Failure{QStringLiteral("自定义短语过长"), false};
  // The ninth check (an abbreviation already taken) needs a list; the
  // sheet has none.
  return std::nullopt;
}

bool ZVAbbrDetail::saveAbbr() {
  const QString abbreviation = abbrPy->text();
  const QString phrase = abbrContent->toPlainText();
  if (const auto failure = check(abbreviation, phrase)) {
    (failure->abbreviation ? tipsLabel : contentsTipsLabel)->setText(failure->message);
    return false;
  }
  // Saving ends through cancel, so a successful save leaves the dialog's result as Rejected, the
  // same as cancelling.
  cancel();
  return true;
}

void ZVAbbrDetail::cancel() {
  tipsLabel->clear();
  contentsTipsLabel->clear();
  reject();
}

void ZVAbbrDetail::setTips() { tipsLabel->clear(); }

void ZVAbbrDetail::phraseChanged() {
  // setPlainText below emits textChanged again. The flag makes that nested call return at once, so
  // it neither trims again nor touches the labels.
  if (m_trimming) return;
  const QString text = abbrContent->toPlainText();
  addAbbrDetailTips->setVisible(text.isEmpty());
  // Pasting 1005 characters keeps the first 1000, moves the caret to the end and shows the
  // too-long message. Text of 1000 characters or fewer clears that message.
  if (text.size() >= kMaxPhrase + 1) {
    m_trimming = true;
    abbrContent->setPlainText(text.left(kMaxPhrase));
    abbrContent->moveCursor(QTextCursor::End);
    m_trimming = false;
    contentsTipsLabel->setText(QStringLiteral("字数太多啦…...请控制在1000个字符以内"));
    return;
  }
  contentsTipsLabel->clear();
}
