#include "JXDictPhraseViewController.h"

#include "JXAtomicFile.h"
#include "JXInputConfig.h"
#include "ZVDistributedClient.h"
#include "ZVPhrasesText.h"
#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kPhraseKey = QStringLiteral("phraseKey");
const QString kPhraseValue = QStringLiteral("phraseValue");
const QString kPhrasePosition = QStringLiteral("phrasePosition");
const QString kSamePhrase = QStringLiteral("您已添加过相同内容的自定义短语！");

// Each text column edits through its formatter.
class PhraseCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (editor == nullptr) return nullptr;
    if (index.column() == JXDictPhraseViewController::kKey)
      editor->setValidator(new PhraseKeyFormatterPinyin(editor));
    else
      editor->setValidator(new PhraseValueFormatter(editor));
    return editor;
  }
};

}  // namespace

QString PhraseKeyFormatterPinyin::normalised(const QString& text) {
  QString out = text.toLower();
  out.remove(QLatin1Char('\''));
  return out;
}

QValidator::State PhraseKeyFormatterPinyin::validate(QString& input, int& pos) const {
  if (input != normalised(input)) {
    input = normalised(input);
    pos = std::min<int>(pos, int(input.size()));
  }
  if (input.size() > 16) return Invalid;
  if (!input.isEmpty()) {
    const QChar last = input.back();
    if (last < QLatin1Char('a') || last > QLatin1Char('z')) return Invalid;
  }
  return Acceptable;
}

QValidator::State PhraseValueFormatter::validate(QString& input, int& pos) const {
  (void)pos;
  return input.size() > 60 ? Invalid : Acceptable;
}

JXDictPhraseViewController::JXDictPhraseViewController(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  enablePhraseButton = new QCheckBox(QStringLiteral("启用自定义短语"));
  layout->addWidget(enablePhraseButton);
  pinyinPhraseTableView = new QTableWidget(0, 3);
  const QStringList ids = {kPhraseKey, kPhraseValue, kPhrasePosition};
  const QStringList titles = {QStringLiteral("缩写"), QStringLiteral("短语"), QStringLiteral("位置")};
  for (int c = 0; c < 3; ++c) {
    auto* header = new QTableWidgetItem(titles[c]);
    header->setData(Qt::UserRole, ids[c]);
    pinyinPhraseTableView->setHorizontalHeaderItem(c, header);
  }
  pinyinPhraseTableView->setItemDelegate(new PhraseCellDelegate(pinyinPhraseTableView));
  pinyinPhraseTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  pinyinPhraseTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  pinyinPhraseTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  pinyinPhraseTableView->verticalHeader()->hide();
  pinyinPhraseTableView->setColumnWidth(kKey, 130);
  pinyinPhraseTableView->setColumnWidth(kValue, 260);
  pinyinPhraseTableView->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(pinyinPhraseTableView, 1);
  auto* buttons = new QHBoxLayout;
  addPhraseButton = new QPushButton(QStringLiteral("+"));
  deletePhraseButton = new QPushButton(QStringLiteral("−"));
  importPhraseButton = new QPushButton(QStringLiteral("导入"));
  exportPhraseButton = new QPushButton(QStringLiteral("导出"));
  for (QPushButton* b : {addPhraseButton, deletePhraseButton}) b->setFixedWidth(32);
  buttons->addWidget(addPhraseButton);
  buttons->addWidget(deletePhraseButton);
  buttons->addStretch();
  buttons->addWidget(importPhraseButton);
  buttons->addWidget(exportPhraseButton);
  layout->addLayout(buttons);

  connect(enablePhraseButton, &QCheckBox::clicked, this, [this](bool on) { enablePhraseChecked(on); });
  connect(addPhraseButton, &QPushButton::clicked, this, [this] { addPhrase(); });
  connect(deletePhraseButton, &QPushButton::clicked, this, [this] { deletePhrase(); });
  connect(importPhraseButton, &QPushButton::clicked, this, [this] { importPhrase(); });
  connect(exportPhraseButton, &QPushButton::clicked, this, [this] { exportPhrase(); });
  connect(pinyinPhraseTableView, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });
  connect(pinyinPhraseTableView, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { setObjectValue(item->row(), item->column(), item->text()); });
}

void JXDictPhraseViewController::configPrefsUI() {
  const JXInputConfig& config = JXInputConfig::sharedInstance();
  phrases_ = config.objectForKey(QStringLiteral("phraseArray")).toList();
  on_ = zvui::intValue(config.objectForKey(QStringLiteral("PhraseEnabled"))) != 0;
  enablePhraseButton->setChecked(on_);
  for (QWidget* w : {static_cast<QWidget*>(addPhraseButton), static_cast<QWidget*>(importPhraseButton),
                     static_cast<QWidget*>(exportPhraseButton), static_cast<QWidget*>(pinyinPhraseTableView)})
    w->setEnabled(on_);
  reloadTable();
  deletePhraseButton->setEnabled(on_ && selectedRow() >= 0);
}

int JXDictPhraseViewController::selectedRow() const {
  const auto ranges = pinyinPhraseTableView->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void JXDictPhraseViewController::updateExportButton() { exportPhraseButton->setEnabled(!phrases_.isEmpty() && on_); }

void JXDictPhraseViewController::tableViewSelectionDidChange() { deletePhraseButton->setEnabled(selectedRow() >= 0); }

void JXDictPhraseViewController::reloadTable() {
  const QSignalBlocker block(pinyinPhraseTableView);
  pinyinPhraseTableView->setRowCount(int(phrases_.size()));
  for (int row = 0; row < phrases_.size(); ++row) {
    const QVariantMap entry = phrases_[row].toMap();
    for (int c : {kKey, kValue}) {
      QTableWidgetItem* item = pinyinPhraseTableView->item(row, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        pinyinPhraseTableView->setItem(row, c, item);
      }
      item->setText(entry.value(c == kKey ? kPhraseKey : kPhraseValue).toString());
    }
    int own = 0;
    const QStringList positions = calcPositonArray(entry, &own);
    auto* popup = qobject_cast<QComboBox*>(pinyinPhraseTableView->cellWidget(row, kPosition));
    if (popup == nullptr) {
      popup = new QComboBox;
      pinyinPhraseTableView->setCellWidget(row, kPosition, popup);
      connect(popup, &QComboBox::activated, this, [this, popup](int index) {
        for (int r = 0; r < pinyinPhraseTableView->rowCount(); ++r)
          if (pinyinPhraseTableView->cellWidget(r, kPosition) == popup) setObjectValue(r, kPosition, index);
      });
    }
    const QSignalBlocker blockPopup(popup);
    popup->clear();
    popup->addItems(positions);
    popup->setCurrentIndex(own);
  }
  updateExportButton();
}

QStringList JXDictPhraseViewController::items(const QString& key) const {
  QStringList out;
  for (const QVariant& v : phrases_) {
    const QVariantMap e = v.toMap();
    if (e.value(kPhraseKey).toString() == key) out << e.value(kPhrasePosition).toString();
  }
  return out;
}

QStringList JXDictPhraseViewController::calcPositonArray(const QVariantMap& entry, int* showPosition) const {
  const QStringList used = items(entry.value(kPhraseKey).toString());
  const int own = zvui::intValue(entry.value(kPhrasePosition));
  QStringList out;
  for (int p = 1; p <= 9; ++p) {
    if (p == own) {
      if (showPosition) *showPosition = int(out.size());
      out << QString::number(p);
      continue;
    }
    bool taken = false;
    for (const QString& u : used) taken = taken || u.trimmed().toInt() == p;
    if (!taken) out << QString::number(p);
  }
  return out;
}

void JXDictPhraseViewController::showAlertWithMsg(const QString& message) {
  zvui::alert(this, QStringLiteral("提示"), message, QStringLiteral("确认"));
}

void JXDictPhraseViewController::setObjectValue(int row, int column, const QVariant& value) {
  if (row < 0 || row >= phrases_.size()) return;
  QVariantMap copy = phrases_[row].toMap();
  const QString key = copy.value(kPhraseKey).toString();
  const QString phrase = copy.value(kPhraseValue).toString();
  auto another = [&](const QString& k, const QString& v) {
    for (int r = 0; r < phrases_.size(); ++r) {
      if (r == row) continue;
      const QVariantMap e = phrases_[r].toMap();
      if (e.value(kPhraseKey).toString() == k && e.value(kPhraseValue).toString() == v) return true;
    }
    return false;
  };
  if (column == kKey) {
    const QString v = PhraseKeyFormatterPinyin::normalised(value.toString());
    if (v == key) return reloadTable();
    if (!phrase.isEmpty() && another(v, phrase)) {
      reloadTable();
      return showAlertWithMsg(kSamePhrase);
    }
    copy.insert(kPhraseKey, v);
    copy.insert(kPhrasePosition, QStringLiteral("-1"));
    const QStringList free = calcPositonArray(copy, nullptr);
    if (free.isEmpty()) {
      reloadTable();
      pinyinPhraseTableView->editItem(pinyinPhraseTableView->item(row, kKey));
      return showAlertWithMsg(QStringLiteral("该缩写的自定义短语已达最大个数"));
    }
    copy.insert(kPhrasePosition, free.first());
    phrases_[row] = copy;
    reloadTable();
    pinyinPhraseTableView->editItem(pinyinPhraseTableView->item(row, kValue));
    saveAbbrSetToFile();
  } else if (column == kValue) {
    const QString v = value.toString();
    if (v == phrase) return;
    if (another(key, v)) {
      reloadTable();
      return showAlertWithMsg(kSamePhrase);
    }
    copy.insert(kPhraseValue, v);
    phrases_[row] = copy;
    reloadTable();
    saveAbbrSetToFile();
  } else if (column == kPosition) {
    const QStringList positions = calcPositonArray(copy, nullptr);
    const int index = value.toInt();
    if (index < 0 || index >= positions.size()) return;
    if (positions[index] == copy.value(kPhrasePosition).toString()) return;
    copy.insert(kPhrasePosition, positions[index]);
    phrases_[row] = copy;
    reloadTable();
    saveAbbrSetToFile();
  }
}

void JXDictPhraseViewController::enablePhraseChecked(bool on) {
  on_ = on;
  enablePhraseButton->setChecked(on);
  JXInputConfig::sharedInstance().setObject(on ? QStringLiteral("1") : QStringLiteral("0"),
                                            QStringLiteral("PhraseEnabled"));
  for (QWidget* w : {static_cast<QWidget*>(addPhraseButton), static_cast<QWidget*>(deletePhraseButton),
                     static_cast<QWidget*>(importPhraseButton), static_cast<QWidget*>(exportPhraseButton),
                     static_cast<QWidget*>(pinyinPhraseTableView)})
    w->setEnabled(on);
  saveAbbrSetToFile();
}

void JXDictPhraseViewController::addPhrase() {
  phrases_ << QVariantMap{{kPhraseKey, QString()}, {kPhraseValue, QString()}, {kPhrasePosition, QStringLiteral("1")}};
  reloadTable();
  pinyinPhraseTableView->clearSelection();
  const int last = int(phrases_.size()) - 1;
  pinyinPhraseTableView->selectRow(last);
  pinyinPhraseTableView->editItem(pinyinPhraseTableView->item(last, kKey));
  saveAbbrSetToFile();
}

void JXDictPhraseViewController::deletePhrase() {
  const int row = selectedRow();
  if (row >= 0 && row < phrases_.size()) {
    phrases_.removeAt(row);
    {
      const QSignalBlocker block(pinyinPhraseTableView);
      pinyinPhraseTableView->clearSelection();
      pinyinPhraseTableView->removeRow(row);
    }
    reloadTable();
    if (!phrases_.isEmpty()) {
      const int next = row >= phrases_.size() ? int(phrases_.size()) - 1 : row;
      pinyinPhraseTableView->selectRow(next);
      pinyinPhraseTableView->scrollToItem(pinyinPhraseTableView->item(next, kKey));
    }
    tableViewSelectionDidChange();
  }
  saveAbbrSetToFile();
}

void JXDictPhraseViewController::saveAbbrSetToFile() {
  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.setObject(phrases_, QStringLiteral("phraseArray"));
  const bool ok = config.saveConfig(QStringLiteral("phraseArray"));
  if (selectedRow() < 0) pinyinPhraseTableView->scrollToBottom();
  if (!ok) return;
  qsizetype longest = 0;
  for (const QVariant& v : phrases_) longest = std::max(longest, v.toMap().value(kPhraseValue).toString().size());
  SendDistributedNotification(zvpref::kAbbrChange, {{QStringLiteral("count"), QString::number(phrases_.size())},
                                                    {QStringLiteral("maxItem"), QString::number(longest)},
                                                    {QStringLiteral("ctmon"), QStringLiteral("1")}});
}

bool JXDictPhraseViewController::buildPhraseItem(const QVariantMap& entry) {
  for (const QVariant& v : phrases_) {
    const QVariantMap e = v.toMap();
    if (e.value(kPhraseKey).toString() != entry.value(kPhraseKey).toString()) continue;
    if (e.value(kPhraseValue).toString() == entry.value(kPhraseValue).toString() ||
        zvui::intValue(e.value(kPhrasePosition)) == zvui::intValue(entry.value(kPhrasePosition)))
      return false;
  }
  phrases_ << entry;
  return true;
}

std::optional<QString> JXDictPhraseViewController::decodeImport(const QByteArray& bytes) {
  return ZVDecodePhraseImport(bytes);
}

void JXDictPhraseViewController::importText(const QString& text, int* ok, int* failed) {
  for (const ZVImportLine& line : ZVPhraseImportLines(text)) {
    if (line.failed) {
      ++*failed;
      continue;
    }
    if (buildPhraseItem(
            {{kPhraseKey, line.key}, {kPhraseValue, line.value}, {kPhrasePosition, QString::number(line.position)}}))
      ++*ok;
    else
      ++*failed;
  }
}

void JXDictPhraseViewController::importPhrase() {
  QPointer<JXDictPhraseViewController> self(this);
  zvui::chooseFiles(this, QStringLiteral("*.ini"), [self](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->importFiles(paths);
  });
}

void JXDictPhraseViewController::importFiles(const QStringList& paths) {
  int ok = 0, failed = 0;
  for (const QString& path : paths) {
    QFile file(path);
    // An import file is a few thousand lines at most.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024) continue;
    const auto text = decodeImport(file.readAll());
    if (!text) continue;
    importText(*text, &ok, &failed);
  }
  if (ok > 0) {
    saveAbbrSetToFile();
    reloadTable();
  }
  zvui::alert(this, QStringLiteral("导入完成"), QString::asprintf("\n成功 %d 条，失败 %d 条", ok, failed),
              QStringLiteral("确认"));
}

QString JXDictPhraseViewController::exportText(const QVariantList& phrases) {
  QString out;
  for (const QVariant& v : phrases) {
    const QVariantMap e = v.toMap();
    const QString key = e.value(kPhraseKey).toString();
    const QString value = e.value(kPhraseValue).toString();
    if (key.isEmpty() || value.isEmpty()) continue;
    out += key + QLatin1Char('=') + QString::number(zvui::intValue(e.value(kPhrasePosition))) + QLatin1Char(',') +
           value + QStringLiteral("\r\n");
  }
  return out;
}

void JXDictPhraseViewController::exportPhrase() {
  QPointer<JXDictPhraseViewController> self(this);
  zvui::chooseSaveFile(this, QStringLiteral("*.ini"), QStringLiteral("未命名.ini"), [self](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->exportTo(paths.first());
  });
}

void JXDictPhraseViewController::exportTo(const QString& path) {
  const QString text = exportText(phrases_);
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  const bool ok = JXAtomicFile::write(path, bytes);
  zvui::alert(this, QStringLiteral("信息"), ok ? QStringLiteral("导出成功!") : QStringLiteral("导出失败!"),
              QStringLiteral("确认"));
}
