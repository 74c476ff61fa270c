/*
 * Shows the user's custom phrases in an editable three-column table (abbreviation, phrase,
 * position 1–9). It keeps them in the shared JXInputConfig and saves after every change.
 * JXPhraseTableModel reads the page's m_phrases list of maps directly, so every change to that
 * list sits between the model's begin/end calls. Cell edits pass through PhraseCellDelegate's
 * validators or position pop-up, then through the model's setData into setObjectValue.
 * setObjectValue refuses duplicates, assigns positions, writes the row and calls
 * saveAbbrSetToFile. That call stores the list, notifies other processes on success, and on
 * failure reloads what the file holds; import and export use UTF-16 text with CR LF lines.
 */
#include "JXDictPhraseViewController.h"

#include "JXInputConfig.h"
#include "ZVPhrasesText.h"
#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "base/ZVRegularFile.h"
#include "common/ZVDistributedClient.h"
#include "platform/JXAtomicFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cstdint>

namespace {

// Keys of each entry map in m_phrases; headerData also returns them under Qt::UserRole as the
// column ids.
const QString kPhraseKey = QStringLiteral("phraseKey");
const QString kPhraseValue = QStringLiteral("phraseValue");
const QString kPhrasePosition = QStringLiteral("phrasePosition");
// Alert shown when another row already has the same abbreviation and the same phrase.
const QString kSamePhrase = QStringLiteral("您已添加过相同内容的自定义短语！");

// An import file is a few thousand lines at most.
constexpr std::uint64_t kMaxImportBytes = 16u << 20;

// What the import takes, for a file it could not use.
const QString kImportFormat = QStringLiteral(
    "导入的文件须为 UTF-16 编码的文本（带字节顺序标记，本页导出的格式），"
    "每行一条“缩写=位置,短语”，以回车换行（CR LF）结尾。");

// Each text column edits through its formatter; the position column through
// a pop-up of the positions the row may take, committed when one is chosen.
class PhraseCellDelegate : public QStyledItemDelegate {
 public:
  // The page is not owned here; the delegate is parented to the table view, which the page
  // deletes.
  PhraseCellDelegate(JXDictPhraseViewController* page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}

  // Returns null for a row past the list. The pop-up lists calcPositonArray's free positions with
  // the row's own position preselected through own. activated fires on any pick, so one choice
  // commits and closes at once. const_cast is needed because createEditor is const but the signals
  // belong to the delegate.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() == JXDictPhraseViewController::kPosition) {
      if (index.row() >= m_page->pinyinPhraseArray().size()) return nullptr;
      auto* popup = new QComboBox(parent);
      int own = 0;
      popup->addItems(m_page->calcPositonArray(m_page->pinyinPhraseArray()[index.row()].toMap(), &own));
      popup->setCurrentIndex(own);
      auto* self = const_cast<PhraseCellDelegate*>(this);
      connect(popup, &QComboBox::activated, self, [self, popup] {
        emit self->commitData(popup);
        emit self->closeEditor(popup);
      });
      return popup;
    }
    // The other columns keep the default editor, expected to be a line edit for string data;
    // anything else gets no editor, so no validator goes unattached.
    auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (editor == nullptr) return nullptr;
    if (index.column() == JXDictPhraseViewController::kKey)
      editor->setValidator(new PhraseKeyFormatterPinyin(editor));
    else
      editor->setValidator(new PhraseValueFormatter(editor));
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (qobject_cast<QComboBox*>(editor) != nullptr) return;  // filled when made
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* popup = qobject_cast<QComboBox*>(editor)) {
      // The model gets the index into the pop-up's list, not the position. setObjectValue maps it
      // back through calcPositonArray, which yields the same list as long as no row changed in
      // between.
      model->setData(index, popup->currentIndex(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

  // The position cell looks like the pop-up it opens.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != JXDictPhraseViewController::kPosition)
      return QStyledItemDelegate::paint(painter, option, index);
    // A combo frame and its label are drawn with the stored position text, inset one pixel inside
    // the cell.
    QStyleOptionComboBox box;
    box.rect = option.rect.adjusted(1, 1, -1, -1);
    box.state = option.state;
    box.currentText = index.data().toString();
    box.palette = option.palette;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
  }

 private:
  JXDictPhraseViewController* m_page;
};

// Text that stays on its line of the phrase file (a pasted line break would
// start a phrase of its own there).
bool oneLine(const QString& text) {
  // NUL characters are refused along with CR and LF.
  for (const QChar c : text)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull()) return false;
  return true;
}

}  // namespace

// The model holds no rows of its own; it reads the page's m_phrases on every call.
JXPhraseTableModel::JXPhraseTableModel(JXDictPhraseViewController* page) : QAbstractTableModel(page), m_page(page) {}

int JXPhraseTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_page->m_phrases.size());
}

// Three columns, kKey, kValue and kPosition; a valid parent has no children since the table is
// flat.
int JXPhraseTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant JXPhraseTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_page->m_phrases.size()) return {};
  // Display and edit roles both return the stored string, so an editor opens with the shown text.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const QVariantMap entry = m_page->m_phrases[index.row()].toMap();
  switch (index.column()) {
    case JXDictPhraseViewController::kKey:
      return entry.value(kPhraseKey).toString();
    case JXDictPhraseViewController::kValue:
      return entry.value(kPhraseValue).toString();
    case JXDictPhraseViewController::kPosition:
      return entry.value(kPhrasePosition).toString();
    default:
      return {};
  }
}

bool JXPhraseTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Returns true for any valid index in the edit role, even when setObjectValue refuses the value;
  // the row then stays as it was.
  m_page->setObjectValue(index.row(), index.column(), value);
  return true;
}

Qt::ItemFlags JXPhraseTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every valid cell is editable; the view's edit triggers decide how editing starts.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant JXPhraseTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section > 2)
    return QAbstractTableModel::headerData(section, orientation, role);
  // UserRole gives the entry key for a column, DisplayRole its title.
  static const QString ids[] = {kPhraseKey, kPhraseValue, kPhrasePosition};
  static const QString titles[] = {QStringLiteral("缩写"), QStringLiteral("短语"), QStringLiteral("位置")};
  if (role == Qt::DisplayRole) return titles[section];
  if (role == Qt::UserRole) return ids[section];
  return {};
}

// Returns true when an editor is open at the index afterwards.
bool JXPhraseTableView::openEditor(const QModelIndex& index) {
  if (!index.isValid()) return false;
  // The cell becomes the current one (which commits an editor still open
  // elsewhere).
  setCurrentIndex(index);
  // An editor already at this cell is focused rather than a second one started.
  if (QWidget* open = indexWidget(index)) {
    open->setFocus();
    return true;
  }
  // AllEditTriggers lets edit start whatever triggers the view was given.
  return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

QString PhraseKeyFormatterPinyin::normalised(const QString& text) {
  // Lowercases and drops apostrophes, e.g. "Ni'Hao" becomes "nihao".
  QString out = text.toLower();
  out.remove(QLatin1Char('\''));
  return out;
}

QValidator::State PhraseKeyFormatterPinyin::validate(QString& input, int& pos) const {
  // Rewrites the input in place and clamps the cursor: "ab'c" with pos 4 becomes "abc" with pos 3.
  if (input != normalised(input)) {
    input = normalised(input);
    pos = std::min<int>(pos, int(input.size()));
  }
  // Every character, wherever it was typed or pasted: the save's rule.
  if (input.size() > 16 || (!input.isEmpty() && !ZVPhraseTriggerStorable(input))) return Invalid;
  return Acceptable;
}

QValidator::State PhraseValueFormatter::validate(QString& input, int& pos) const {
  (void)pos;
  // Text over 60 characters, or with a line break or NUL, is refused as typed.
  if (input.size() > 60 || !oneLine(input)) return Invalid;
  // Refused at once rather than left to the commit: text typed on at the
  // end of a line that starts an entry still starts one, so no typing
  // passes through a refused text to one the save writes.
  return input.isEmpty() || ZVPhraseStorable(input) ? Acceptable : Invalid;
}

// Only builds the widgets and wiring; rows and the switch state come from showConfig.
JXDictPhraseViewController::JXDictPhraseViewController(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  enablePhraseButton = new QCheckBox(QStringLiteral("启用自定义短语"));
  layout->addWidget(enablePhraseButton);
  m_model = new JXPhraseTableModel(this);
  pinyinPhraseTableView = new JXPhraseTableView;
  pinyinPhraseTableView->setModel(m_model);
  // Parented to the view, so the delegate goes with it.
  pinyinPhraseTableView->setItemDelegate(new PhraseCellDelegate(this, pinyinPhraseTableView));
  pinyinPhraseTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  pinyinPhraseTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Whole rows, one at a time, so selectedRow sees at most one row.
  pinyinPhraseTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  pinyinPhraseTableView->verticalHeader()->hide();
  // Every row as high as the first: the view never measures the others.
  pinyinPhraseTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  pinyinPhraseTableView->verticalHeader()->setDefaultSectionSize(
      pinyinPhraseTableView->verticalHeader()->defaultSectionSize());
  // The position column is last and stretches to the remaining width.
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

  // clicked comes only from the user, so setChecked in showConfig does not re-enter
  // enablePhraseChecked and trigger a save.
  connect(enablePhraseButton, &QCheckBox::clicked, this, [this](bool on) { enablePhraseChecked(on); });
  connect(addPhraseButton, &QPushButton::clicked, this, [this] { addPhrase(); });
  connect(deletePhraseButton, &QPushButton::clicked, this, [this] { deletePhrase(); });
  connect(importPhraseButton, &QPushButton::clicked, this, [this] { importPhrase(); });
  connect(exportPhraseButton, &QPushButton::clicked, this, [this] { exportPhrase(); });
  connect(pinyinPhraseTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { tableViewSelectionDidChange(); });
  // The position pop-up opens with one click, as a pop-up button does.
  connect(pinyinPhraseTableView, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // openEditor has put the pop-up in the cell; opening its list right away saves a second click.
    if (index.column() != kPosition || !pinyinPhraseTableView->openEditor(index)) return;
    if (auto* popup = qobject_cast<QComboBox*>(pinyinPhraseTableView->indexWidget(index))) popup->showPopup();
  });
}

// Deleting the view here removes it from the page's children before QWidget's destructor runs, so
// it is destroyed once.
JXDictPhraseViewController::~JXDictPhraseViewController() { delete pinyinPhraseTableView; }

// Shows the stored state, then warns with the config's read error appended when the phrase file
// could not be read.
void JXDictPhraseViewController::configPrefsUI() {
  showConfig();
  const JXInputConfig& config = JXInputConfig::sharedInstance();
  if (!config.phrasesError().isEmpty())
    showAlertWithMsg(QStringLiteral("自定义短语文件无法读取，文件保持原样，此处的修改不会保存。\n") +
                     config.phrasesError());
}

// Replaces the config's list and switch with what the file holds, then redraws from them.
void JXDictPhraseViewController::showFile() {
  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.setObject(config.filePhrases(), QStringLiteral("phraseArray"));
  // The switch is stored as the strings "1" and "0" and read back through zvui::intValue.
  config.setObject(config.filePhrasesEnabled() ? QStringLiteral("1") : QStringLiteral("0"),
                   QStringLiteral("PhraseEnabled"));
  showConfig();
}

void JXDictPhraseViewController::showConfig() {
  const JXInputConfig& config = JXInputConfig::sharedInstance();
  // The reset around replacing the whole list makes the view drop its rows, editors and selection.
  m_model->beginResetModel();
  m_phrases = config.objectForKey(QStringLiteral("phraseArray")).toList();
  m_model->endResetModel();
  m_on = zvui::intValue(config.objectForKey(QStringLiteral("PhraseEnabled"))) != 0;
  enablePhraseButton->setChecked(m_on);
  // The delete button is left out here and enabled below only when a row is also selected.
  for (QWidget* w : {static_cast<QWidget*>(addPhraseButton), static_cast<QWidget*>(importPhraseButton),
                     static_cast<QWidget*>(exportPhraseButton), static_cast<QWidget*>(pinyinPhraseTableView)})
    w->setEnabled(m_on);
  reloadTable();
  deletePhraseButton->setEnabled(m_on && selectedRow() >= 0);
}

int JXDictPhraseViewController::selectedRow() const {
  const QModelIndexList rows = pinyinPhraseTableView->selectionModel()->selectedRows();
  // -1 when nothing is selected.
  return rows.isEmpty() ? -1 : rows.first().row();
}

void JXDictPhraseViewController::updateExportButton() { exportPhraseButton->setEnabled(!m_phrases.isEmpty() && m_on); }

void JXDictPhraseViewController::tableViewSelectionDidChange() { deletePhraseButton->setEnabled(selectedRow() >= 0); }

// The view asks the model for the rows it shows; what is left here is the
// export button, which follows the row count.
void JXDictPhraseViewController::reloadTable() {
  pinyinPhraseTableView->viewport()->update();
  updateExportButton();
}

void JXDictPhraseViewController::rowChanged(int row) {
  // One signal covers all three columns, since a key change also rewrites the position.
  emit m_model->dataChanged(m_model->index(row, kKey), m_model->index(row, kPosition));
}

void JXDictPhraseViewController::editLater(int row, int column) {
  // A persistent index follows its row through inserts and removals and turns invalid if the row
  // goes or the model resets.
  const QPersistentModelIndex target(m_model->index(row, column));
  // Queued, so the editor opens after the current commit and editor close have finished.
  QMetaObject::invokeMethod(
      this,
      [this, target] {
        if (target.isValid()) pinyinPhraseTableView->openEditor(target);
      },
      Qt::QueuedConnection);
}

// Positions, as stored strings, of every row with this key, the entry's own row included.
QStringList JXDictPhraseViewController::items(const QString& key) const {
  QStringList out;
  for (const QVariant& v : m_phrases) {
    const QVariantMap e = v.toMap();
    if (e.value(kPhraseKey).toString() == key) out << e.value(kPhrasePosition).toString();
  }
  return out;
}

// Lists 1 to 9 minus positions held by rows with the same key, always keeping the entry's own
// position and writing its list index to showPosition. Example: key rows at 1 and 3, own 3: the
// list is 2 through 9 and showPosition is 1.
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
    // Positions compare as trimmed integers, so " 3" and "3" both take 3.
    for (const QString& u : used) taken = taken || u.trimmed().toInt() == p;
    if (!taken) out << QString::number(p);
  }
  return out;
}

// The box is returned so a caller can act when it is answered.
QMessageBox* JXDictPhraseViewController::showAlertWithMsg(const QString& message) {
  return zvui::alert(this, QStringLiteral("提示"), message, QStringLiteral("确认"));
}

// Called from the commit of a cell's editor (through the model) or
// directly. A next editor is opened with editLater, after this commit.
void JXDictPhraseViewController::setObjectValue(int row, int column, const QVariant& value) {
  // A row outside the list is ignored.
  if (row < 0 || row >= m_phrases.size()) return;
  QVariantMap copy = m_phrases[row].toMap();
  const QString key = copy.value(kPhraseKey).toString();
  const QString phrase = copy.value(kPhraseValue).toString();
  // True when a row other than this one has exactly this key and phrase, so a row never matches
  // itself.
  auto another = [&](const QString& k, const QString& v) {
    for (int r = 0; r < m_phrases.size(); ++r) {
      if (r == row) continue;
      const QVariantMap e = m_phrases[r].toMap();
      if (e.value(kPhraseKey).toString() == k && e.value(kPhraseValue).toString() == v) return true;
    }
    return false;
  };
  // Line breaks are refused here too, for calls that bypass the validators.
  if ((column == kKey || column == kValue) && !oneLine(value.toString())) return;
  if (column == kKey) {
    const QString v = PhraseKeyFormatterPinyin::normalised(value.toString());
    // An unchanged or unstorable key is ignored; an empty key is accepted.
    if (v == key || (!v.isEmpty() && !ZVPhraseTriggerStorable(v))) return;
    // Only a row that already has a phrase can clash with another row's key and phrase.
    if (!phrase.isEmpty() && another(v, phrase)) return (void)showAlertWithMsg(kSamePhrase);
    copy.insert(kPhraseKey, v);
    // -1 matches no position, so calcPositonArray returns only positions free under the new key;
    // with rows at 1 and 2 the row takes "3".
    copy.insert(kPhrasePosition, QStringLiteral("-1"));
    const QStringList free = calcPositonArray(copy, nullptr);
    // Empty when all nine positions of the new key are taken; the row keeps its old key.
    if (free.isEmpty()) {
      // The alert takes the focus, which closes any editor of the table;
      // once it is answered the abbreviation cell is open for typing again.
      QMessageBox* box = showAlertWithMsg(QStringLiteral("该缩写的自定义短语已达最大个数"));
      connect(box, &QMessageBox::finished, this, [this, row] { editLater(row, kKey); });
      return;
    }
    copy.insert(kPhrasePosition, free.first());
    // Queued, so the phrase cell opens only after the row below is stored and saved and the key
    // editor has closed.
    editLater(row, kValue);
    m_phrases[row] = copy;
    rowChanged(row);
    saveAbbrSetToFile();
  } else if (column == kValue) {
    const QString v = value.toString();
    // An empty phrase is accepted; an unchanged or unstorable one is ignored.
    if (v == phrase || (!v.isEmpty() && !ZVPhraseStorable(v))) return;
    if (another(key, v)) return (void)showAlertWithMsg(kSamePhrase);
    copy.insert(kPhraseValue, v);
    m_phrases[row] = copy;
    rowChanged(row);
    saveAbbrSetToFile();
  } else if (column == kPosition) {
    // value is an index into the list the pop-up showed, recomputed the same way from the
    // unchanged row.
    const QStringList positions = calcPositonArray(copy, nullptr);
    const int index = value.toInt();
    if (index < 0 || index >= positions.size()) return;
    // Choosing the current position changes and saves nothing.
    if (positions[index] == copy.value(kPhrasePosition).toString()) return;
    copy.insert(kPhrasePosition, positions[index]);
    m_phrases[row] = copy;
    rowChanged(row);
    saveAbbrSetToFile();
  }
}

// Unlike showConfig, the delete button follows the switch here too; the list is saved afterwards.
void JXDictPhraseViewController::enablePhraseChecked(bool on) {
  m_on = on;
  enablePhraseButton->setChecked(on);
  JXInputConfig::sharedInstance().setObject(on ? QStringLiteral("1") : QStringLiteral("0"),
                                            QStringLiteral("PhraseEnabled"));
  for (QWidget* w : {static_cast<QWidget*>(addPhraseButton), static_cast<QWidget*>(deletePhraseButton),
                     static_cast<QWidget*>(importPhraseButton), static_cast<QWidget*>(exportPhraseButton),
                     static_cast<QWidget*>(pinyinPhraseTableView)})
    w->setEnabled(on);
  saveAbbrSetToFile();
}

// New rows start with empty key and phrase at position "1"; the empty row is saved and sent like
// any other.
void JXDictPhraseViewController::addPhrase() {
  const int last = int(m_phrases.size());
  m_model->beginInsertRows({}, last, last);
  m_phrases << QVariantMap{{kPhraseKey, QString()}, {kPhraseValue, QString()}, {kPhrasePosition, QStringLiteral("1")}};
  m_model->endInsertRows();
  reloadTable();
  pinyinPhraseTableView->clearSelection();
  // The new row is selected, scrolled to and opened for its abbreviation at once.
  pinyinPhraseTableView->selectRow(last);
  const QModelIndex first = m_model->index(last, kKey);
  pinyinPhraseTableView->scrollTo(first);
  pinyinPhraseTableView->openEditor(first);
  saveAbbrSetToFile();
}

void JXDictPhraseViewController::deletePhrase() {
  const int row = selectedRow();
  if (row >= 0 && row < m_phrases.size()) {
    pinyinPhraseTableView->clearSelection();
    m_model->beginRemoveRows({}, row, row);
    m_phrases.removeAt(row);
    m_model->endRemoveRows();
    reloadTable();
    if (!m_phrases.isEmpty()) {
      // The next row keeps the deleted index, or is the new last row: deleting row 2 of 3 selects
      // row 1.
      const int next = row >= m_phrases.size() ? int(m_phrases.size()) - 1 : row;
      pinyinPhraseTableView->selectRow(next);
      pinyinPhraseTableView->scrollTo(m_model->index(next, kKey));
    }
    tableViewSelectionDidChange();
  }
  // Saves even when no row was selected.
  saveAbbrSetToFile();
}

void JXDictPhraseViewController::saveAbbrSetToFile() {
  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.setObject(m_phrases, QStringLiteral("phraseArray"));
  const bool ok = config.saveConfig(QStringLiteral("phraseArray"));
  // With no selection the view scrolls to the bottom, where added rows go.
  if (selectedRow() < 0) pinyinPhraseTableView->scrollToBottom();
  if (!ok) {
    // A store that could not be read is kept as it is: say so, every time
    // a change is not saved for it.
    if (!config.phrasesError().isEmpty() || !config.saveError().isEmpty())
      showAlertWithMsg(QStringLiteral("自定义短语未保存。\n") + config.saveError());
    // What is shown is what the file holds, so nothing shown is lost
    // unseen. After the commit of the editor that made the change (if any):
    // the table cannot drop its rows from inside a commit.
    QMetaObject::invokeMethod(
        this, [this] { showFile(); }, Qt::QueuedConnection);
    return;
  }
  // Length in UTF-16 code units of the longest phrase, empty rows included in the scan.
  qsizetype longest = 0;
  for (const QVariant& v : m_phrases) longest = std::max(longest, v.toMap().value(kPhraseValue).toString().size());
  // Sends the row count, empty rows included, the longest phrase length and the literal "1" for
  // kCtmOn.
  SendDistributedNotification(zvpref::kAbbrChange, {{zvnoticekey::kCount, QString::number(m_phrases.size())},
                                                    {zvnoticekey::kMaxItem, QString::number(longest)},
                                                    {zvnoticekey::kCtmOn, QStringLiteral("1")}});
}

// Refuses an entry whose key matches a row with the same phrase or the same position; otherwise
// appends it inside an insert bracket.
bool JXDictPhraseViewController::buildPhraseItem(const QVariantMap& entry) {
  for (const QVariant& v : m_phrases) {
    const QVariantMap e = v.toMap();
    if (e.value(kPhraseKey).toString() != entry.value(kPhraseKey).toString()) continue;
    if (e.value(kPhraseValue).toString() == entry.value(kPhraseValue).toString() ||
        zvui::intValue(e.value(kPhrasePosition)) == zvui::intValue(entry.value(kPhrasePosition)))
      return false;
  }
  const int row = int(m_phrases.size());
  m_model->beginInsertRows({}, row, row);
  m_phrases << entry;
  m_model->endInsertRows();
  return true;
}

std::optional<QString> JXDictPhraseViewController::decodeImport(const QByteArray& bytes) {
  // No value means the bytes did not decode; importFiles reports that file as not UTF-16.
  return ZVDecodePhraseImport(bytes);
}

void JXDictPhraseViewController::importText(const QString& text, int* ok, int* failed) {
  // The phrases and positions of each abbreviation, the list's and those
  // added here, so each line is checked against its own abbreviation only.
  struct Taken {
    QSet<QString> phrases;
    QSet<int> positions;
  };
  // Seeded from the current list, so lines clash both with existing rows and with earlier lines of
  // the same import.
  QHash<QString, Taken> taken;
  for (const QVariant& v : m_phrases) {
    const QVariantMap e = v.toMap();
    Taken& t = taken[e.value(kPhraseKey).toString()];
    t.phrases.insert(e.value(kPhraseValue).toString());
    t.positions.insert(zvui::intValue(e.value(kPhrasePosition)));
  }
  QVariantList added;
  // Lines the parser marks as failed are counted and dropped.
  for (const ZVImportLine& line : ZVPhraseImportLines(text)) {
    if (line.failed) {
      ++*failed;
      continue;
    }
    Taken& t = taken[line.key];
    // Example: with key "ab" holding phrase "x" at 1, "ab=1,y" fails on its position, "ab=2,x" on
    // its phrase, and "ab=2,y" is added and takes 2.
    if (t.phrases.contains(line.value) || t.positions.contains(line.position)) {
      ++*failed;
      continue;
    }
    t.phrases.insert(line.value);
    t.positions.insert(line.position);
    added << QVariantMap{
        {kPhraseKey, line.key}, {kPhraseValue, line.value}, {kPhrasePosition, QString::number(line.position)}};
    ++*ok;
  }
  // One insert bracket covers all lines added from this text; the counters keep adding across
  // files.
  if (added.isEmpty()) return;
  const int first = int(m_phrases.size());
  m_model->beginInsertRows({}, first, first + int(added.size()) - 1);
  m_phrases += added;
  m_model->endInsertRows();
}

void JXDictPhraseViewController::importPhrase() {
  QPointer<JXDictPhraseViewController> self(this);
  // QPointer lets the callback detect that the page was destroyed before the chooser answered.
  zvui::chooseFiles(this, QStringLiteral("*.ini"), [self](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->importFiles(paths);
  });
}

void JXDictPhraseViewController::importFiles(const QStringList& paths) {
  int ok = 0, failed = 0;
  QStringList skipped;  // why a file gave no lines
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    // A regular file only, opened without blocking and read under the cap
    // whatever it reports as its size.
    const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), kMaxImportBytes);
    // Each failed read maps to a reason: not a regular file, too large, or unreadable.
    if (file.status != ZVReadStatus::Ok) {
      const QString why = file.status == ZVReadStatus::NotRegular ? QStringLiteral("不是普通文件")
                          : file.status == ZVReadStatus::TooLarge ? QStringLiteral("文件过大（最多 16 MB）")
                                                                  : QStringLiteral("无法读取");
      skipped << name + QStringLiteral("：") + why;
      continue;
    }
    const QByteArray bytes = QByteArray::fromStdString(file.bytes);
    const auto text = decodeImport(bytes);
    if (!text) {
      skipped << name + QStringLiteral("：不是 UTF-16 编码。") + kImportFormat;
      continue;
    }
    // A file with no CR LF at all is listed as skipped, not counted line by line as failures.
    if (!text->contains(QStringLiteral("\r\n"))) {
      skipped << name + QStringLiteral("：没有以回车换行（CR LF）结尾的行。") + kImportFormat;
      continue;
    }
    importText(*text, &ok, &failed);
  }
  // Saves only when at least one line was added; the summary shows either way.
  if (ok > 0) {
    saveAbbrSetToFile();
    reloadTable();
  }
  // Summary of added and failed lines, then one reason per skipped file.
  QString message = QString::asprintf("\n成功 %d 条，失败 %d 条", ok, failed);
  if (!skipped.isEmpty()) message += QStringLiteral("\n\n") + skipped.join(QLatin1Char('\n'));
  zvui::alert(this, QStringLiteral("导入完成"), message, QStringLiteral("确认"));
}

// Writes "key=position,phrase" plus CR LF per row, skipping rows with an empty key or phrase; key
// "ab", position " 2", phrase "x" gives "ab=2,x\r\n".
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
  // The chooser offers an .ini file name; only the first path is used.
  zvui::chooseSaveFile(this, QStringLiteral("*.ini"), QStringLiteral("未命名.ini"), [self](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->exportTo(paths.first());
  });
}

void JXDictPhraseViewController::exportTo(const QString& path) {
  const QString text = exportText(m_phrases);
  // FF FE is the UTF-16 little-endian byte order mark; each code unit follows low byte then high
  // byte, and surrogate pairs go out as their two units.
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  // Only the success or failure of the write is reported to the user.
  const bool ok = JXAtomicFile::write(path, bytes);
  zvui::alert(this, QStringLiteral("信息"), ok ? QStringLiteral("导出成功!") : QStringLiteral("导出失败!"),
              QStringLiteral("确认"));
}
