/*
 * Runs the appearance pane. The constructor builds the preview, the settings column and the skin
 * table, subscribes to the reload-skin notice, then reads the preferences and fills everything in.
 * setSkinView rebuilds _skinArray from the config store with the two built-ins first. reloadList
 * mirrors that array into the table, and setSkinPreViewWithID loads the preview and places it;
 * resetView repeats only these last two steps. Selecting a row records the skin id in the store,
 * moves the check mark, redraws the preview and calls sendSkinChangedNotification. Page size,
 * one-line mode and font live in g_candPageSize and g_currentFont and go back out through the
 * delegate's changePreferenceSet.
 */
#include "ZVFacadeSet.h"

#include "JXInputConfig.h"
#include "ZVPreView.h"
#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVSharedNames.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/limits/JXSafeName.h"
#include "platform/window/JXScheduler.h"
#include "ui/link/HyperLinkButton.h"
#include "ui/skn/skn_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Keys read from each skin map, in column order. Column 0 shows no map text: reloadList gives it
// only the check mark of _selectedSkin, so "isSelected" serves as a header identifier alone.
const QStringList kColumns = {QStringLiteral("isSelected"), QStringLiteral("name"),   QStringLiteral("version"),
                              QStringLiteral("date"),       QStringLiteral("author"), QStringLiteral("desc")};

// Builds the entry for a built-in skin. Its isSysSkin "yes" makes delSkin ignore the row, and
// makes the one-line box visible when the row is selected.
QVariantMap builtIn(const QString& id, const QString& name, const QString& date) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("name"), name},
          {QStringLiteral("version"), QStringLiteral("2.0")},
          {QStringLiteral("date"), date},
          {QStringLiteral("author"), QStringLiteral("kelvane")},
          {QStringLiteral("desc"), QStringLiteral("JX输入法默认皮肤")},
          {QStringLiteral("isSysSkin"), QStringLiteral("yes")}};
}

QString skinFolder() { return JXInputConfig::userPath(QStringLiteral("Skin")); }
// The path is <folder>/<id>.skn, so an id must pass isSafeSkinId before it reaches here.
QString skinFile(const QString& id) { return skinFolder() + QLatin1Char('/') + id + QStringLiteral(".skn"); }

QFont defaultFont() { return ZevraPreferenceAppDelegate::defaultFont(); }

}  // namespace

ZVFacadeSet::ZVFacadeSet(ZevraPreferenceAppDelegate* delegate) : ZVPane(delegate, QSize(760, 600)) {
  auto* layout = new QVBoxLayout(this);

  scrollView = new QScrollArea;
  // The area the preview is centred in, whole.
  scrollView->setFixedHeight(kPreViewAreaHeight + 2 * scrollView->frameWidth());
  scrollView->setMinimumWidth(kPreViewInitWidth + 2 * scrollView->frameWidth());
  // The area is not resizable, so the document keeps the size setSkinPreViewWithID gives it. A
  // preview wider than 414 then scrolls instead of being squeezed.
  scrollView->setWidgetResizable(false);
  scrollView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_document = new QWidget;
  m_document->resize(kPreViewInitWidth, kPreViewAreaHeight);
  m_skinPreView = new ZVPreView(m_document);
  scrollView->setWidget(m_document);

  auto* top = new QHBoxLayout;
  top->addWidget(scrollView, 1);
  auto* settings = new QVBoxLayout;
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(new QLabel(QStringLiteral("候选词个数")));
  m_pop_candCount = new QComboBox;
  // Item i stands for i + 2 candidates; 2 itself is not offered.
  for (int n = 2; n <= 9; ++n) m_pop_candCount->addItem(QString::number(n));
  // Hiding view row 0 keeps "2" out of the popup while the rule value = index + 2 still holds for
  // 3 to 9. For example, index 3 is 5 candidates.
  if (auto* view = qobject_cast<QListView*>(m_pop_candCount->view())) view->setRowHidden(0, true);
  pageRow->addWidget(m_pop_candCount);
  settings->addLayout(pageRow);
  singleLine = new QCheckBox(QStringLiteral("单行模式"));
  settings->addWidget(singleLine);
  auto* fontRow = new QHBoxLayout;
  m_fontDisplayName = new QLabel;
  m_fontSize = new QLabel;
  fontRow->addWidget(new QLabel(QStringLiteral("字体")));
  fontRow->addWidget(m_fontDisplayName, 1);
  fontRow->addWidget(m_fontSize);
  settings->addLayout(fontRow);
  auto* fontButtons = new QHBoxLayout;
  auto* fontButton = new QPushButton(QStringLiteral("选择字体…"));
  auto* defaultButton = new QPushButton(QStringLiteral("恢复默认"));
  fontButtons->addWidget(fontButton);
  fontButtons->addWidget(defaultButton);
  settings->addLayout(fontButtons);
  settings->addStretch();
  top->addLayout(settings);
  layout->addLayout(top);

  m_skinTableView = new QTableWidget(0, int(kColumns.size()));
  const QStringList titles = {QString(),
                              QStringLiteral("名称"),
                              QStringLiteral("版本"),
                              QStringLiteral("日期"),
                              QStringLiteral("作者"),
                              QStringLiteral("描述")};
  for (int c = 0; c < kColumns.size(); ++c) {
    auto* header = new QTableWidgetItem(titles[c]);
    header->setData(Qt::UserRole, kColumns[c]);  // the column's identifier
    m_skinTableView->setHorizontalHeaderItem(c, header);
  }
  m_skinTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_skinTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_skinTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_skinTableView->verticalHeader()->hide();
  m_skinTableView->horizontalHeader()->setStretchLastSection(true);
  // Column 0 is narrow because it holds only the check mark; column 1 is the name, and the
  // description column takes what is left.
  m_skinTableView->setColumnWidth(0, 28);
  m_skinTableView->setColumnWidth(1, 140);
  layout->addWidget(m_skinTableView, 1);

  auto* buttons = new QHBoxLayout;
  auto* addButton = new QPushButton(QStringLiteral("添加皮肤"));
  m_delSkinBtn = new QPushButton(QStringLiteral("删除皮肤"));
  m_delSkinBtn->setEnabled(false);
  // A plain link look: the click is moreSkin's, not the link's own address.
  auto* more = m_moreSkinBtn = new QPushButton(QStringLiteral("更多皮肤"));
  more->setFlat(true);
  more->setCursor(Qt::PointingHandCursor);
  JXLinkStyle::apply(*more, false);
  buttons->addWidget(addButton);
  buttons->addWidget(m_delSkinBtn);
  buttons->addStretch();
  buttons->addWidget(more);
  layout->addLayout(buttons);

  // activated fires only on a user's choice, not on setCurrentIndex, so updateControls can set the
  // popup without writing the preference back.
  connect(m_pop_candCount, &QComboBox::activated, this, [this](int index) { setCombo_CandCount(index); });
  // clicked, unlike toggled, does not fire for setChecked, so setCompStyle can resync the box
  // without re-entering this handler.
  connect(singleLine, &QCheckBox::clicked, this, [this] { setSingleLineModeAction(); });
  connect(fontButton, &QPushButton::clicked, this, [this] { showFontPanel(); });
  connect(defaultButton, &QPushButton::clicked, this, [this] { setAllDefault_Values(); });
  connect(addButton, &QPushButton::clicked, this, [this] { addSkin(); });
  connect(m_delSkinBtn, &QPushButton::clicked, this, [this] { delSkin(); });
  connect(more, &QPushButton::clicked, this, [this] { moreSkin(); });
  connect(m_skinTableView, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });

  // The reload is posted to the main scheduler and checked through a QPointer, so a notice that
  // arrives after the pane is destroyed does nothing.
  QPointer<ZVFacadeSet> self(this);
  m_token = JXDistributedNotificationCenter::defaultCenter().addObserver(zvnotice::kReloadSkin,
                                                                         [self](const JXNotification&) {
                                                                           JXScheduler::main().post([self] {
                                                                             if (self) self->setSkinView();
                                                                           });
                                                                         });

  // The order matters: updateControls uses the g_candPageSize and g_currentFont that
  // readSetFromPreDict sets, and the skin list comes last.
  readSetFromPreDict();
  updateControls();
  setSkinView();
}

ZVFacadeSet::~ZVFacadeSet() {
  // A token of 0 means no observer was registered, so there is nothing to remove.
  if (m_token) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
  // The font panel's parent is window(), not this pane, so the pane deletes it itself. The
  // QPointer is null if the panel is already gone.
  if (m_fontPanel) delete m_fontPanel;
}

void ZVFacadeSet::reloadPreSet() {
  readSetFromPreDict();
  updateControls();
  setSkinView();
}

bool ZVFacadeSet::isSafeSkinId(const QString& id) { return JXIsSafeName(id.toStdString(), JXNameKind::SkinId); }

int ZVFacadeSet::candPageSize() const { return zvui::intValue(m_delegate->preDict().value(zvprefkey::kCandPageSize)); }

int ZVFacadeSet::compStyle() const {
  // Any nonzero stored value counts as one-line mode (1); everything else is 0.
  return zvui::intValue(m_delegate->preDict().value(zvprefkey::kSingleLineMode)) != 0 ? 1 : 0;
}

void ZVFacadeSet::readSetFromPreDict() {
  const int size = candPageSize();
  // Anything outside 3 to 9, including 2 and an unset value, falls back to 5. This keeps the popup
  // index g_candPageSize − 2 within the visible rows 1 to 7.
  g_candPageSize = size >= 3 && size <= 9 ? size : 5;
  const QVariant font = m_delegate->preDict().value(zvpref::kCurrentFont);
  // A stored font that is missing or not convertible gives way to the delegate's default font.
  g_currentFont = font.canConvert<QFont>() && font.isValid() ? font.value<QFont>() : defaultFont();
  m_skinPreView->setUserPreferedFont(g_currentFont);
}

void ZVFacadeSet::updateControls() {
  zvui::setLinkAddress(*m_moreSkinBtn, JXAddresses::address(QStringLiteral("skinGallery")));
  // This is the inverse of setCombo_CandCount: a page size of 5 shows index 3.
  m_pop_candCount->setCurrentIndex(g_candPageSize - 2);
  m_skinPreView->setCandPageSize(g_candPageSize);
  showCurrentFont();
  singleLine->setChecked(compStyle() == 1);
  m_skinPreView->setSingleLineMod(compStyle());
}

QString ZVFacadeSet::getCurSkinPath() const {
  QString current;
  // The running input method's answer is preferred. When it is absent or empty, the encSet map's
  // CurSkinPath from the config store is used.
  if (const auto answer = getCurrentSkinPathFromZevraInput()) current = *answer;
  if (current.isEmpty()) {
    current = JXInputConfig::sharedInstance()
                  .objectForKey(QStringLiteral("encSet"))
                  .toMap()
                  .value(QStringLiteral("CurSkinPath"))
                  .toString();
  }
  // The result is trimmed so that loadSkinArray's exact comparisons with stored ids are not upset
  // by surrounding whitespace.
  return current.trimmed();
}

bool ZVFacadeSet::hasContainSkin(const QString& id) const {
  for (const QVariant& v : _skinArray)
    if (v.toMap().value(QStringLiteral("id")).toString() == id) return true;
  return false;
}

void ZVFacadeSet::loadSkinArray() {
  // Row 0 (the white built-in) is the fallback when the current path matches no id.
  _selectedSkin = 0;
  const QString current = getCurSkinPath();
  JXInputConfig& config = JXInputConfig::sharedInstance();
  const QVariantList stored = config.objectForKey(QStringLiteral("SkinArray")).toList();
  // The stored array is replaced by the rebuilt one. Built-ins are dropped from what was stored
  // and re-added, so each appears exactly once and first. For example, stored [white, A, B] with
  // current B gives [white, black, A, B] and _selectedSkin 3.
  config.removeObjectForKey(QStringLiteral("SkinArray"));
  _skinArray.clear();
  _skinArray << builtIn(kWhiteSkinId, QStringLiteral("默认皮肤白"), QStringLiteral("2012-10-12"));
  _skinArray << builtIn(kBlackSkinId, QStringLiteral("默认皮肤黑"), QStringLiteral("2013-01-14"));
  if (current == kWhiteSkinId) _selectedSkin = 0;
  if (current == kBlackSkinId) _selectedSkin = 1;
  for (const QVariant& v : stored) {
    const QString id = v.toMap().value(QStringLiteral("id")).toString();
    if (id == kWhiteSkinId || id == kBlackSkinId) continue;
    _skinArray << v;
    if (id == current) _selectedSkin = int(_skinArray.size()) - 1;
  }
  // Only setObject here; saveConfig is called by install and delete, not by this rebuild.
  config.setObject(_skinArray, QStringLiteral("SkinArray"));
}

void ZVFacadeSet::reloadList() {
  // Signals are blocked so that row-count and item changes do not re-enter
  // tableViewSelectionDidChange, which itself calls reloadList.
  const QSignalBlocker block(m_skinTableView);
  m_skinTableView->setRowCount(int(_skinArray.size()));
  for (int row = 0; row < _skinArray.size(); ++row) {
    const QVariantMap entry = _skinArray[row].toMap();
    for (int c = 0; c < kColumns.size(); ++c) {
      QTableWidgetItem* item = m_skinTableView->item(row, c);
      // Items are created once per cell and reused by later reloads; they are selectable but not
      // editable.
      if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_skinTableView->setItem(row, c, item);
      }
      if (c == 0)
        item->setCheckState(row == _selectedSkin ? Qt::Checked : Qt::Unchecked);
      else
        item->setText(entry.value(kColumns[c]).toString());
    }
  }
}

void ZVFacadeSet::setSkinView() {
  loadSkinArray();
  reloadList();
  setSkinPreViewWithID(getCurSkinPath());
}

void ZVFacadeSet::resetView() {
  reloadList();
  setSkinPreViewWithID(getCurSkinPath());
}

// For example, a 300×120 preview goes to (57, 90, 300, 120). A 500×200 preview in a document at y
// 0, 300 high, gets (0, 0, 500, 300): the height comes from the document, not from the preview.
QRect ZVFacadeSet::previewFrame(QSize preview, const QRect& document) {
  const int w = preview.width(), h = preview.height();
  if (w < kPreViewInitWidth) return QRect((kPreViewInitWidth - w) / 2, int((kPreViewAreaHeight - h) / 2.0), w, h);
  return QRect(0, document.y(), w, document.height());
}

void ZVFacadeSet::setSkinPreViewWithID(const QString& id) {
  m_skinPreView->loadSkinWithID(id);
  // The document rectangle is taken at origin 0, so the frame is in document coordinates.
  const QRect frame = previewFrame(m_skinPreView->size(), QRect(QPoint(0, 0), m_document->size()));
  m_skinPreView->move(frame.topLeft());
  // The document grows to cover the frame but never shrinks below 414×300. For example, a 500-wide
  // frame gives a 500×300 document.
  m_document->resize(std::max(kPreViewInitWidth, frame.right() + 1), std::max(kPreViewAreaHeight, frame.bottom() + 1));
  // Each new preview starts scrolled to the top left.
  scrollView->horizontalScrollBar()->setValue(0);
  scrollView->verticalScrollBar()->setValue(0);
}

void ZVFacadeSet::selectRow(int row) {
  m_skinTableView->selectRow(row);
  m_skinTableView->scrollToItem(m_skinTableView->item(row, 0));
}

void ZVFacadeSet::tableViewSelectionDidChange() {
  // The table is single-selection, so the first range's top row is the selected row. An empty
  // selection is ignored.
  const QList<QTableWidgetSelectionRange> ranges = m_skinTableView->selectedRanges();
  if (ranges.isEmpty()) return;
  const int row = ranges.first().topRow();
  if (row < 0 || row >= _skinArray.size()) return;
  _selectedSkin = row;
  const QVariantMap entry = _skinArray[row].toMap();
  const QString id = entry.value(QStringLiteral("id")).toString();
  // The chosen id goes into the store as SkinID before the input method is notified.
  JXInputConfig::sharedInstance().setObject(id, QStringLiteral("SkinID"));
  // reloadList moves the check mark to the new _selectedSkin, with signals blocked.
  reloadList();
  const bool system = entry.value(QStringLiteral("isSysSkin")).toString() == QLatin1String("yes");
  m_delSkinBtn->setEnabled(!system);
  // The one-line box is offered only for built-in skins.
  singleLine->setVisible(system);
  setSkinPreViewWithID(id);
  sendSkinChangedNotification(id);
}

void ZVFacadeSet::addSkin() {
  QPointer<ZVFacadeSet> self(this);
  // The callback is guarded because the pane may be gone when the chooser returns; an empty list,
  // as on cancel, does nothing.
  zvui::chooseFiles(this, QStringLiteral("*.jpys"), [self](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->installSkinFiles(paths);
  });
}

void ZVFacadeSet::installSkinFiles(const QStringList& paths) {
  const QString failed = QStringLiteral("皮肤安装失败！");
  if (!QDir().mkpath(skinFolder())) {
    showAlertWithMsg(failed);
    return;
  }
  // The skin folder is restricted to its owner before any file is written into it.
  QFile::setPermissions(skinFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The message starts as the generic failure and becomes "already exists" once a duplicate is
  // met. It is shown only when no file at all was added.
  QString message = failed;
  bool added = false;
  for (const QString& path : paths) {
    // The package is unpacked a piece at a time into a private side file of
    // the skin folder (the package must be a regular file, and the skin
    // within its size limit), read from there, and renamed into place once
    // its id is known: neither is ever held whole in memory.
    QTemporaryFile staging(skinFolder() + QStringLiteral("/.install-XXXXXX.skn"));
    // Opening creates the uniquely named file, and closing leaves it on disk for the C calls to
    // write by name. QTemporaryFile removes it when the iteration ends, unless it has been renamed
    // away.
    if (!staging.open()) continue;
    staging.close();
    const QByteArray stagingName = QFile::encodeName(staging.fileName());
    // A package that fails to unpack or parse is skipped without its own message.
    if (!SKN_UnzipJpysToFile(QFile::encodeName(path).constData(), stagingName.constData())) continue;
    SKN_INFO* read = nullptr;
    if (!SKN_ExtractFromSknFile(stagingName.constData(), nullptr, &read) || read == nullptr) continue;
    const SknInfoPtr info(read);
    // A null C string becomes an empty QString.
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    // A frame skin or type 106 ends the whole install with its own alert instead of being skipped.
    if (info->frameSkin == 1 || info->type == 106) {
      showAlertWithMsg(QStringLiteral("皮肤安装失败，暂不支持的皮肤类型!"));
      return;
    }
    const QString guid = text(info->guid);
    if (!isSafeSkinId(guid)) {
      // The id becomes a file name: one that could leave the folder is
      // refused like an unreadable package.
    } else if (hasContainSkin(guid)) {
      message = QStringLiteral("该皮肤已存在！");
    } else {
      const QString target = skinFile(guid);
      // The staging file already lies in the skin folder, so rename only moves the name within
      // that one directory.
      if (::rename(stagingName.constData(), QFile::encodeName(target).constData()) == 0) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        _skinArray << QVariantMap{{QStringLiteral("id"), guid},
                                  {QStringLiteral("name"), text(info->name)},
                                  {QStringLiteral("version"), text(info->version)},
                                  {QStringLiteral("date"), text(info->time)},
                                  {QStringLiteral("author"), text(info->author)},
                                  {QStringLiteral("desc"), text(info->description)},
                                  {QStringLiteral("isSysSkin"), QStringLiteral("no")}};
        added = true;
      }
    }
  }
  // When nothing was added, the list and the store are left as they were.
  if (!added) {
    showAlertWithMsg(message);
    return;
  }
  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.setObject(_skinArray, QStringLiteral("SkinArray"));
  config.saveConfig(QStringLiteral("SkinArray"));
  reloadList();
  // selectRow emits itemSelectionChanged, so the new last row becomes the current skin and is sent
  // to the input method.
  m_skinTableView->clearSelection();
  selectRow(int(_skinArray.size()) - 1);
}

void ZVFacadeSet::delSkin() {
  const QList<QTableWidgetSelectionRange> ranges = m_skinTableView->selectedRanges();
  if (ranges.isEmpty()) return;
  const int row = ranges.first().topRow();
  if (row < 0 || row >= _skinArray.size()) return;
  const QVariantMap entry = _skinArray[row].toMap();
  // Built-in rows are never deleted.
  if (entry.value(QStringLiteral("isSysSkin")).toString() == QLatin1String("yes")) return;
  const QString id = entry.value(QStringLiteral("id")).toString();
  // Only an id that stays a plain name inside the folder is acted on.
  if (!isSafeSkinId(id)) return;
  const QString path = skinFile(id);
  // exists() follows links, so isSymLink also catches a dangling link; only the link is removed. A
  // file already missing is not an error, and its entry is still dropped.
  if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
    if (!QFile::remove(path)) {
      showAlertWithMsg(QStringLiteral("皮肤删除失败！"));
      return;
    }
  }
  _skinArray.removeAt(row);
  JXInputConfig& config = JXInputConfig::sharedInstance();
  config.setObject(_skinArray, QStringLiteral("SkinArray"));
  config.saveConfig(QStringLiteral("SkinArray"));
  if (_skinArray.isEmpty()) return;
  reloadList();
  {
    // Clearing happens without signals; the selectRow below then emits a single change for the new
    // row.
    const QSignalBlocker block(m_skinTableView);
    m_skinTableView->clearSelection();
  }
  // The row after the deleted one, now at the same index, is selected, or else the last row. For
  // example, deleting row 3 of four leaves three rows and selects row 2.
  selectRow(row >= _skinArray.size() ? int(_skinArray.size()) - 1 : row);
}

void ZVFacadeSet::moreSkin() { zvui::openUrl(JXAddresses::address(QStringLiteral("skinGallery"))); }

void ZVFacadeSet::setCombo_CandCount(int index) {
  // The popup index maps back to a page size: index 3 is 5.
  g_candPageSize = index + 2;
  m_skinPreView->setCandPageSize(g_candPageSize);
  set_candPageSize();
  resetView();
}

void ZVFacadeSet::set_candPageSize() {
  m_delegate->changePreferenceSet({{zvprefkey::kCandPageSize, QString::number(g_candPageSize)}});
}

void ZVFacadeSet::setCompStyle(int on) {
  m_delegate->changePreferenceSet({{zvprefkey::kSingleLineMode, on ? QStringLiteral("1") : QStringLiteral("0")}});
  // The box is re-read through compStyle so it shows what the delegate actually stored.
  singleLine->setChecked(compStyle() == 1);
}

void ZVFacadeSet::setSingleLineModeAction() {
  const int on = singleLine->isChecked() ? 1 : 0;
  setCompStyle(on);
  m_skinPreView->setSingleLineMod(on);
  resetView();
}

void ZVFacadeSet::showFontPanel() {
  const QVariant font = m_delegate->preDict().value(zvpref::kCurrentFont);
  if (font.isValid() && font.canConvert<QFont>()) {
    g_currentFont = font.value<QFont>();
  } else {
    // With no stored font, the panel opens on the application default font at 16 points.
    g_currentFont = QFont();
    g_currentFont.setPointSize(16);
  }
  // The panel is created once and reused; NoButtons means each change applies at once through
  // currentFontChanged.
  if (!m_fontPanel) {
    m_fontPanel = new QFontDialog(window());
    m_fontPanel->setOption(QFontDialog::DontUseNativeDialog);
    m_fontPanel->setOption(QFontDialog::NoButtons);
    m_fontPanel->setWindowFlag(Qt::WindowStaysOnTopHint);
    connect(m_fontPanel, &QFontDialog::currentFontChanged, this, [this](const QFont& f) { changeFont(f); });
    // The panel is registered in the delegate's list of open windows.
    m_delegate->hasOpenWindow() << QPointer<QWidget>(m_fontPanel.data());
  }
  {
    // The initial font is set with signals blocked, so opening the panel does not call changeFont
    // and rewrite the preferences.
    const QSignalBlocker block(m_fontPanel);
    m_fontPanel->setCurrentFont(g_currentFont);
  }
  m_fontPanel->adjustSize();
  const QRect panel = window()->frameGeometry();
  const QSize size = m_fontPanel->frameGeometry().size();
  // The panel is centred over the window. For example, a window at (100, 100) of 800×600 and a
  // 400×300 panel give (300, 250).
  m_fontPanel->move(panel.x() + int((panel.width() - size.width()) * 0.5),
                    panel.y() + int((panel.height() - size.height()) * 0.5));
  m_fontPanel->show();
  m_fontPanel->raise();
  m_fontPanel->activateWindow();
}

QVariantMap ZVFacadeSet::fontValue() const {
  // The family the font was chosen by; the input method resolves it.
  return {{QStringLiteral("fontName"), g_currentFont.family()},
          {QStringLiteral("fontSize"), QString::asprintf("%f", g_currentFont.pointSizeF())}};
}

void ZVFacadeSet::changeFont(const QFont& font) {
  g_currentFont = font;
  // The sizes the input method draws candidates at (a size typed into the
  // font panel may lie beyond them): 6 to 72 points.
  if (!(font.pointSizeF() >= 6 && font.pointSizeF() <= 72))
    g_currentFont.setPointSizeF(font.pointSizeF() > 72 ? 72 : 6);
  // The font goes straight into preDict; the input method and candidate window get it from the two
  // changePreferenceSet calls that follow.
  m_delegate->preDict().insert(zvpref::kCurrentFont, QVariant::fromValue(g_currentFont));
  showCurrentFont();
  notify_candidatesWindowFontChange();
  set_Core_Font();
  m_skinPreView->setUserPreferedFont(g_currentFont);
  resetView();
}

// Resetting runs the same path as choosing a font, so the preview and both preference keys are
// updated.
void ZVFacadeSet::setAllDefault_Values() { changeFont(defaultFont()); }

void ZVFacadeSet::showCurrentFont() {
  // The family Qt draws with: the default (the dynamic font) and a family
  // from another machine name no installed font and stand for whatever the
  // font configuration chooses. Only the name shown changes; the stored
  // font stays as chosen.
  m_fontDisplayName->setText(QFontInfo(g_currentFont).family());
  // Sizes are truncated for display: 10.5 points shows as "10pt".
  m_fontSize->setText(QString::asprintf("%dpt", int(g_currentFont.pointSizeF())));
}

void ZVFacadeSet::notify_candidatesWindowFontChange() {
  m_delegate->changePreferenceSet({{zvprefkey::kCurrentFontToCandidatesWindow, fontValue()}});
}

void ZVFacadeSet::set_Core_Font() {
  m_delegate->changePreferenceSet({{zvprefkey::kCurrentFontToZevraInput, fontValue()}});
}

void ZVFacadeSet::showAlertWithMsg(const QString& message) {
  zvui::alert(this, QStringLiteral("提示"), message, QStringLiteral("确认"));
}
