/*
 * Holds the dictionary page, made of three parts. JXDictCustomTextFieldCell centres text cells and
 * editors vertically. JXDictCateViewController lists the cell dictionaries stored under
 * "jxDictArray" in a four-column table, with an enable switch, add and remove buttons and a
 * download link. ZVDictPage switches between that controller and the phrase page, creating each on
 * first use, inside a content area framed by a painted rectangle. Adding copies each chosen file
 * to the cross-process folder, installs it with InstallScd, then runs Init, BuildScd and
 * reloadData. Removing calls DeleteScd and then runs the same rebuild.
 */
#include "ZVDictPage.h"

#include "JXDictPhraseViewController.h"
#include "JXInputConfig.h"
#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "base/ZVRegularFile.h"
#include "cell/jxDictToZevra.h"
#include "common/ZVFolders.h"
#include "common/ZVSharedNames.h"
#include "platform/JXAddresses.h"
#include "platform/JXAtomicFile.h"
#include "platform/JXFolders.h"
#include "ui/link/HyperLinkButton.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The keys are also stored in each header's UserRole. Column 1 shows the entry's "name", not
// "title", as reloadList shows.
const QStringList kDictColumns = {QStringLiteral("isEnabled"), QStringLiteral("title"), QStringLiteral("type"),
                                  QStringLiteral("phraseCount")};

QString downloadPage() { return JXAddresses::address(QStringLiteral("cellDictPage")); }

}  // namespace

// ---- JXDictCustomTextFieldCell ----

QRect JXDictCustomTextFieldCell::adjustedFrameToVerticallyCenterText(const QRect& frame, int lineHeight) {
  // The inset is half the spare height. For a 26-high frame and a 16-high line the inset is 5,
  // leaving a 16-high rect; a line taller than the frame gives an inset of 0.
  const int inset = std::max(0, (frame.height() - lineHeight) / 2);
  return frame.adjusted(0, inset, 0, -inset);
}

void JXDictCustomTextFieldCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QStyleOptionViewItem centred(option);
  // Cells with a check state, which are column 0, keep the full rect, so only text cells are
  // centred.
  if (!index.data(Qt::CheckStateRole).isValid())
    centred.rect = adjustedFrameToVerticallyCenterText(option.rect, option.fontMetrics.height());
  QStyledItemDelegate::paint(painter, centred, index);
}

void JXDictCustomTextFieldCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const {
  (void)index;
  editor->setGeometry(adjustedFrameToVerticallyCenterText(option.rect, option.fontMetrics.height()));
}

// ---- JXDictCateViewController ----

JXDictCateViewController::JXDictCateViewController(ZevraPreferenceAppDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  enableDictButton = new QCheckBox(QStringLiteral("启用分类词库"));
  layout->addWidget(enableDictButton);
  cateDictTableView = new QTableWidget(0, int(kDictColumns.size()));
  const QStringList titles = {QString(), QStringLiteral("词库名称"), QStringLiteral("类别"), QStringLiteral("词条数")};
  for (int c = 0; c < kDictColumns.size(); ++c) {
    auto* header = new QTableWidgetItem(titles[c]);
    header->setData(Qt::UserRole, kDictColumns[c]);
    cateDictTableView->setHorizontalHeaderItem(c, header);
  }
  cateDictTableView->setItemDelegate(new JXDictCustomTextFieldCell(cateDictTableView));
  cateDictTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  cateDictTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  cateDictTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cateDictTableView->verticalHeader()->hide();
  cateDictTableView->verticalHeader()->setDefaultSectionSize(26);
  cateDictTableView->setColumnWidth(0, 28);
  cateDictTableView->setColumnWidth(1, 200);
  cateDictTableView->setColumnWidth(2, 110);
  cateDictTableView->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(cateDictTableView, 1);
  auto* buttons = new QHBoxLayout;
  addDictButton = new QPushButton(QStringLiteral("+"));
  deleteDictButton = new QPushButton(QStringLiteral("−"));
  for (QPushButton* b : {addDictButton, deleteDictButton}) b->setFixedWidth(32);
  hyperLinkBtn = new HyperLinkButton(QStringLiteral("下载更多词库"));
  buttons->addWidget(addDictButton);
  buttons->addWidget(deleteDictButton);
  buttons->addStretch();
  buttons->addWidget(hyperLinkBtn);
  layout->addLayout(buttons);

  connect(enableDictButton, &QCheckBox::clicked, this, [this](bool on) { enableDictChecked(on); });
  connect(addDictButton, &QPushButton::clicked, this, [this] { addDict(); });
  connect(deleteDictButton, &QPushButton::clicked, this, [this] { deleteDict(); });
  connect(cateDictTableView, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });
  // reloadList blocks the table's signals, so its own writes never reach flipEnabled; only a
  // change in column 0 toggles an entry.
  connect(cateDictTableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == 0) flipEnabled(item->row());
  });
}

QString JXDictCateViewController::supportFolder() { return GetUserImPath(); }

namespace {
// This is a function-local static, so it is one override for the whole process, shared by every
// controller. Empty means the installed table is used.
QString& tableOverride() {
  static QString path;
  return path;
}
}  // namespace

void JXDictCateViewController::setPinyinTable(const QString& path) { tableOverride() = path; }

QString JXDictCateViewController::pinyinTable() {
  if (!tableOverride().isEmpty()) return tableOverride();
  return JXFolders::resources() + QStringLiteral("/ruzu_py.bin");
}

// Callers pass trimmed ids. An entry with one of these four ids can never be deleted, and the
// delete button stays disabled for it.
bool JXDictCateViewController::isBuiltIn(const QString& id) {
  return id == QLatin1String("1") || id == QLatin1String("2") || id == QLatin1String("3") ||
         id == QLatin1String("23952");
}

// The flag and the array are read before enableDict runs, because enableDict needs m_dictArray for
// the add limit and for the selected row.
void JXDictCateViewController::configPrefsUI() {
  m_nUseCellDict = zvui::intValue(m_delegate->preDict().value(zvprefkey::kUseCellDict));
  m_dictArray = JXInputConfig::sharedInstance().objectForKey(QStringLiteral("jxDictArray")).toList();
  reloadList();
  enableDictButton->setChecked(m_nUseCellDict != 0);
  enableDict(enableDictButton->isChecked());
  zvui::setLinkAddress(*hyperLinkBtn, downloadPage());
}

void JXDictCateViewController::reloadList() {
  const QSignalBlocker block(cateDictTableView);
  // setRowCount keeps existing cells, so only missing ones are created. Shrinking drops the
  // trailing rows.
  cateDictTableView->setRowCount(int(m_dictArray.size()));
  for (int row = 0; row < m_dictArray.size(); ++row) {
    const QVariantMap entry = m_dictArray[row].toMap();
    for (int c = 0; c < kDictColumns.size(); ++c) {
      QTableWidgetItem* item = cateDictTableView->item(row, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(c == 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                              : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cateDictTableView->setItem(row, c, item);
      }
      // Only the exact text "yes" checks the box; a missing or other value leaves it unchecked.
      if (c == 0)
        item->setCheckState(
            entry.value(QStringLiteral("isEnabled")).toString() == QLatin1String("yes") ? Qt::Checked : Qt::Unchecked);
      else
        item->setText(entry.value(c == 1 ? QStringLiteral("name") : kDictColumns[c]).toString());
    }
  }
}

int JXDictCateViewController::selectedRow() const {
  const auto ranges = cateDictTableView->selectedRanges();
  // With single selection, the first range's top row is the selected row; -1 means nothing is
  // selected.
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void JXDictCateViewController::updateTable() {
  JXInputConfig& config = JXInputConfig::sharedInstance();
  // The store is reloaded before reading so the table shows the stored array. Then the last row is
  // selected and scrolled into view.
  config.loadConfig();
  m_dictArray = config.objectForKey(QStringLiteral("jxDictArray")).toList();
  reloadList();
  cateDictTableView->clearSelection();
  if (!m_dictArray.isEmpty()) {
    cateDictTableView->selectRow(int(m_dictArray.size()) - 1);
    cateDictTableView->scrollToBottom();
  }
  enableDict(enableDictButton->isChecked());
}

void JXDictCateViewController::enableDict(bool on) {
  cateDictTableView->setEnabled(on);
  // Adding is allowed only while the switch is on and fewer than kMaxRowsForAdd entries exist.
  // Deleting needs a selected row whose id is not built in.
  addDictButton->setEnabled(on && m_dictArray.size() < kMaxRowsForAdd);
  const int row = selectedRow();
  deleteDictButton->setEnabled(on && row >= 0 && row < m_dictArray.size() &&
                               !isBuiltIn(m_dictArray[row].toMap().value(QStringLiteral("id")).toString().trimmed()));
}

void JXDictCateViewController::tableViewSelectionDidChange() {
  const int row = selectedRow();
  deleteDictButton->setEnabled(row >= 0 && row < m_dictArray.size() &&
                               !isBuiltIn(m_dictArray[row].toMap().value(QStringLiteral("id")).toString().trimmed()));
}

bool JXDictCateViewController::hasContainDict(const QString& id) const {
  // The comparison is exact, without trimming the stored id.
  for (const QVariant& v : m_dictArray)
    if (v.toMap().value(QStringLiteral("id")).toString() == id) return true;
  return false;
}

void JXDictCateViewController::flipEnabled(int row) {
  if (row < 0 || row >= m_dictArray.size()) return;
  // The entry is copied, flipped between "yes" and "no", and written back into the array before it
  // is stored.
  QVariantMap copy = m_dictArray[row].toMap();
  const bool yes = copy.value(QStringLiteral("isEnabled")).toString() == QLatin1String("yes");
  copy.insert(QStringLiteral("isEnabled"), yes ? QStringLiteral("no") : QStringLiteral("yes"));
  m_dictArray[row] = copy;
  // The row array is the store's: the flip lives until the store reloads.
  JXInputConfig::sharedInstance().setObject(m_dictArray, QStringLiteral("jxDictArray"));
  reloadList();
}

void JXDictCateViewController::showAlertWithMsg(const QString& message) {
  zvui::alert(this, QStringLiteral("提示"), message, QStringLiteral("确认"));
}

void JXDictCateViewController::showAlertWithMsgAndBtn(const QString& message, const QString& button) {
  QMessageBox* box = zvui::alert(this, QString(), message, QStringLiteral("确认"), button);
  box->setIcon(QMessageBox::Critical);
  box->setIconPixmap(
      zvui::image(QStringLiteral("JXInput")).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // A click on a button with the reject role opens the download page; other buttons just close the
  // box.
  connect(box, &QMessageBox::buttonClicked, box, [box](QAbstractButton* clicked) {
    if (box->buttonRole(clicked) == QMessageBox::RejectRole) zvui::openUrl(downloadPage());
  });
}

void JXDictCateViewController::addDict() {
  if (m_dictArray.size() >= kMaxDicts) {
    showAlertWithMsg(QStringLiteral("\n词库太多了,清除一些不常用的吧！"));
    return;
  }
  // The QPointer lets the chooser's callback do nothing if this controller is destroyed before
  // files are chosen.
  QPointer<JXDictCateViewController> self(this);
  zvui::chooseFiles(this, QStringLiteral("*.zcel *.jpyd"), [self](const QStringList& paths) {
    if (self) self->addChosenFiles(paths);
  });
}

void JXDictCateViewController::addChosenFiles(const QStringList& paths) {
  if (paths.isEmpty()) {
    qInfo("ZevraPreference: %s,%d No fileName selected, return...", __func__, __LINE__);
    return;
  }
  // The check counts against the room left. With 3 slots free, choosing 4 files refuses all of
  // them and adds none.
  if (paths.size() > kMaxDicts - m_dictArray.size()) {
    showAlertWithMsg(QStringLiteral("\n词库总数不能大于500个"));
    return;
  }
  // Only the first path's suffix decides the upgrade alert, and adding goes on after it.
  if (QFileInfo(paths.first()).suffix() == QLatin1String("jpyd")) {
    showAlertWithMsgAndBtn(
        QStringLiteral("JX for Mac输入法词库已全面升级为泽维词库\n请至") + downloadPage() + QStringLiteral("下载"),
        QStringLiteral("下载"));
  }
  addZcles(paths);
}

QString JXDictCateViewController::copyZcelTOTmpDir(const QString& path, QString* why) {
  QString unused;
  if (why == nullptr) why = &unused;
  *why = QStringLiteral("无法复制到临时目录");
  const QString base = JXFolders::crossProcess();
  if (base.isEmpty()) return {};
  const QString folder = base + QStringLiteral("/zcel/");
  if (!QDir().mkpath(folder)) return {};
  // The folder is restricted to its owner before the copy is written.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString copy = folder + QStringLiteral("temp.zcle");
  // Every call reuses one fixed name, so each file's copy replaces the previous one; addZcles
  // installs each copy before making the next.
  QFile::remove(copy);
  // A FIFO or device chosen as the file neither blocks nor floods the copy.
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), kMaxCellDictBytes);
  if (file.status != ZVReadStatus::Ok) {
    qInfo("ZevraPreference: %s not added: %s", qUtf8Printable(path), ZVReadStatusText(file.status, file.error).c_str());
    *why = file.status == ZVReadStatus::NotRegular ? QStringLiteral("不是普通文件")
           : file.status == ZVReadStatus::TooLarge ? QStringLiteral("文件过大（最多 64 MB）")
                                                   : QStringLiteral("无法读取");
    return {};
  }
  if (!JXAtomicFile::write(copy, QByteArray::fromStdString(file.bytes))) return {};
  why->clear();
  return copy;
}

void JXDictCateViewController::addZcles(const QStringList& paths) {
  const QByteArray support = supportFolder().toUtf8();
  const QByteArray table = pinyinTable().toUtf8();
  QStringList failed;  // why a file was not added
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    QString why;
    const QString copy = copyZcelTOTmpDir(path, &why);
    if (copy.isEmpty()) {
      failed << name + QStringLiteral("：") + why;
      continue;
    }
    // If installing fails, the loop moves on. Files ending in "jpyd" are left out of the failure
    // list.
    if (!InstallScd(copy.toUtf8().constData(), support.constData())) {
      // An old-format dictionary is answered by the upgrade alert.
      if (QFileInfo(path).suffix() != QLatin1String("jpyd")) failed << name + QStringLiteral("：不是可用的泽维词库");
      continue;
    }
    // The rebuild runs after each successful install, so adding n files rebuilds n times.
    Init(support.constData());
    BuildScd(support.constData(), table.constData());
    reloadData();
  }
  // One alert lists every file that failed, each with its reason.
  if (!failed.isEmpty()) showAlertWithMsg(QStringLiteral("\n未能添加：\n") + failed.join(QLatin1Char('\n')));
}

void JXDictCateViewController::deleteDict() {
  const int row = selectedRow();
  if (row < 0 || row >= m_dictArray.size()) {
    qInfo("ZevraPreference: %s,%d no selected row %d", __func__, __LINE__, row);
    return;
  }
  // The trimmed id is used both for the built-in check and for DeleteScd.
  const QString id = m_dictArray[row].toMap().value(QStringLiteral("id")).toString().trimmed();
  if (isBuiltIn(id)) return;
  const QByteArray support = supportFolder().toUtf8();
  // If DeleteScd fails, nothing is rebuilt and the table stays as it was.
  if (!DeleteScd(id.toUtf8().constData(), support.constData())) return;
  Init(support.constData());
  BuildScd(support.constData(), pinyinTable().toUtf8().constData());
  reloadData();
}

void JXDictCateViewController::enableDictChecked(bool on) {
  m_nUseCellDict = on ? 1 : 0;
  // Setting the box keeps it in step when this is called other than by a click.
  enableDictButton->setChecked(on);
  enableDict(on);
  m_delegate->changePreferenceSet({{zvprefkey::kUseCellDict, QString::number(m_nUseCellDict)}});
}

// ---- ZVDictPage ----

ZVDictPage::ZVDictPage(ZevraPreferenceAppDelegate* delegate) : ZVPane(delegate, QSize(680, 420)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 14, 16, 14);
  layout->setSpacing(16);
  switchViewTableView = new QListWidget;
  // The empty third row selects nothing, because the handler acts only on rows 0 and 1.
  switchViewTableView->addItems({QStringLiteral("分类词库"), QStringLiteral("自定义短语"), QString()});
  switchViewTableView->setFixedWidth(110);
  layout->addWidget(switchViewTableView, 0);
  m_contentView = new QWidget;
  auto* content = new QVBoxLayout(m_contentView);
  content->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_contentView, 1);
  connect(switchViewTableView, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row == 0) changeDictView(QStringLiteral("cateDict"));
    if (row == 1) changeDictView(QStringLiteral("phrase"));
  });
  // Setting row 0 after the connect fires the handler, so the category page is built and shown
  // first.
  switchViewTableView->setCurrentRow(0);
}

void ZVDictPage::selectSwitchRow(int row) { switchViewTableView->setCurrentRow(row); }

// The current page is whichever one is parented to the content area.
QWidget* ZVDictPage::currentSubPage() const {
  for (QWidget* w : {static_cast<QWidget*>(m_cate.data()), static_cast<QWidget*>(m_phrase.data())})
    if (w && w->parentWidget() == m_contentView) return w;
  return nullptr;
}

void ZVDictPage::changeDictView(const QString& name) {
  // Both pages are detached, hidden and reparented to the page itself, so they stay alive and are
  // reused, not rebuilt.
  for (QWidget* w : {static_cast<QWidget*>(m_cate.data()), static_cast<QWidget*>(m_phrase.data())}) {
    if (!w) continue;
    m_contentView->layout()->removeWidget(w);
    w->hide();
    w->setParent(this);
  }
  QWidget* chosen = nullptr;
  if (name == QLatin1String("cateDict")) {
    if (!m_cate) {
      m_cate = new JXDictCateViewController(m_delegate, this);
      m_cate->configPrefsUI();
    }
    chosen = m_cate;
  } else if (name == QLatin1String("phrase")) {
    if (!m_phrase) {
      m_phrase = new JXDictPhraseViewController(this);
      m_phrase->configPrefsUI();
    }
    chosen = m_phrase;
  }
  // A name other than "cateDict" or "phrase" leaves the content area empty.
  if (chosen == nullptr) return;
  chosen->setParent(m_contentView);
  m_contentView->layout()->addWidget(chosen);
  chosen->show();
}

void ZVDictPage::reloadPreSet() {
  // Only pages already created are refreshed.
  if (m_cate) m_cate->configPrefsUI();
  if (m_phrase) m_phrase->configPrefsUI();
}

QRect ZVDictPage::frameLine(const QRect& content) {
  // Example: content (100, 50, 400, 300) gives (97, 49, 404, 302), so the rect extends 3 px left,
  // 1 px right and 1 px above and below.
  return QRect(content.x() - 3, content.y() - 1, content.width() + 4, content.height() + 2);
}

void ZVDictPage::paintEvent(QPaintEvent* event) {
  ZVPane::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QPen(QColor(128, 128, 128), 1));
  painter.setBrush(Qt::NoBrush);
  // The frame is drawn over the base painting, around the content area's current geometry.
  painter.drawRect(frameLine(m_contentView->geometry()));
}
