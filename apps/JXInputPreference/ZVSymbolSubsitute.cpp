/*
 * Edits one symbol substitution in the advanced pane's list, which the delegate holds by
 * reference. An index inside the list edits that entry; any other index adds a new one. The fields
 * start from the entry's values. save validates them, writes into the shared list, asks the
 * delegate to persist it, and closes through cancel. Both tip labels are cleared by setTips, which
 * each field's validator receives as its callback.
 */
#include "ZVSymbolSubsitute.h"

#include "ZVAdvanceSet.h"
#include "ZVFormatters.h"
#include "ZVPreferenceUI.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ZVSymbolSubsitute::ZVSymbolSubsitute(ZVAdvanceSet* advanceDelegate, int symbolId, QWidget* parent)
    : QDialog(parent), m_advanceDelegate(advanceDelegate), m_symbolId(symbolId) {
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  key = new QLineEdit;
  value = new QLineEdit;
  key->setValidator(new ZVFormatterValidator<ZVSymbolSubTextFieldFormatter>([this] { setTips(); }, key));
  value->setValidator(new ZVFormatterValidator<ZVSymbolSubValueFormatter>([this] { setTips(); }, value));
  tips = new QLabel;
  valueTips = new QLabel;
  form->addRow(zvui::localized(QStringLiteral("SymbolKey")), key);
  form->addRow(QString(), tips);
  form->addRow(zvui::localized(QStringLiteral("SymbolValue")), value);
  form->addRow(QString(), valueTips);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* cancelButton = new QPushButton(QStringLiteral("取消"));
  auto* saveButton = new QPushButton(QStringLiteral("确认"));
  buttons->addStretch();
  buttons->addWidget(cancelButton);
  buttons->addWidget(saveButton);
  layout->addLayout(buttons);
  connect(cancelButton, &QPushButton::clicked, this, &ZVSymbolSubsitute::cancel);
  connect(saveButton, &QPushButton::clicked, this, &ZVSymbolSubsitute::save);

  const QVariantList& list = m_advanceDelegate->symbolSubsituteArray();
  // An index outside the list leaves both fields empty for a new entry.
  if (m_symbolId >= 0 && m_symbolId < list.size()) {
    const QVariantMap entry = list[m_symbolId].toMap();
    key->setText(entry.value(QStringLiteral("key")).toString());
    value->setText(entry.value(QStringLiteral("value")).toString());
  }
}

void ZVSymbolSubsitute::setTips() {
  if (tips) tips->clear();
  if (valueTips) valueTips->clear();
}

void ZVSymbolSubsitute::cancel() {
  setTips();
  reject();
}

void ZVSymbolSubsitute::save() {
  QVariantList& list = m_advanceDelegate->symbolSubsituteArray();
  const QString symbol = key->text(), replacement = value->text();
  // The checks run in order and stop at the first failure; a tip appears under the field the
  // failure concerns.
  if (symbol.isEmpty()) return tips->setText(QStringLiteral("按键不能为空"));
  if (replacement.isEmpty()) return valueTips->setText(QStringLiteral("替换内容不能为空"));
  if (replacement == QLatin1String(" ")) return valueTips->setText(QStringLiteral("替换内容不能为空格"));
  if (symbol.size() > 1 || replacement.size() > 1) return;
  for (qsizetype i = 0; i < list.size(); ++i) {
    // The entry's own index is skipped, so saving an unchanged key is not counted as a duplicate.
    if (i == m_symbolId) continue;
    if (list[i].toMap().value(QStringLiteral("key")).toString() == symbol)
      return tips->setText(QStringLiteral("该按键已被占用"));
  }
  if (m_symbolId < 0 || m_symbolId >= list.size()) {
    // New entries are appended at the end and start checked, with isCheck "1".
    list << QVariantMap{{QStringLiteral("key"), symbol},
                        {QStringLiteral("value"), replacement},
                        {QStringLiteral("isCheck"), QStringLiteral("1")}};
  } else {
    // An edit rewrites key and value only, so other fields such as isCheck are kept.
    QVariantMap entry = list[m_symbolId].toMap();
    entry.insert(QStringLiteral("key"), symbol);
    entry.insert(QStringLiteral("value"), replacement);
    list[m_symbolId] = entry;
  }
  // The list was changed in place, so persisting needs no argument. cancel then clears the tips
  // and closes the dialog.
  m_advanceDelegate->saveSymbolSubsituteToPlist();
  cancel();
}
