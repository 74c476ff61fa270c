/*
 * Edits a per-account list of applications. Each entry is a map with name, identifier, iconPath,
 * isCheck and, for entries the user added, from set to "user". The table shows one row per entry:
 * a checkbox, then the name with its icon. loadData picks the list and its file, and reloadTable
 * rebuilds the table from the array. Each change edits the array first: toggling a box, adding
 * apps from chosen .desktop files, or deleting the selected row. saveSetToPlist then writes the
 * whole array and sends a change notification. m_filling keeps table rebuilds from being taken as
 * clicks.
 */
#include "ZVAutoEngSet.h"

#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZVSmallViews.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVFolders.h"
#include "common/ZVListFiles.h"
#include "common/ZVStatistician.h"
#include "platform/JXNotificationCenter.h"
#include "platform/JXPropertyList.h"
#include "platform/ZVDesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

// Prefixes each message with the calling function and line. The macro needs at least one argument
// after the format.
#define ZV_LOG(format, ...) std::fprintf(stderr, "ZevraPreference: %s,%d " format "\n", __func__, __LINE__, __VA_ARGS__)

namespace {

// Joins each entry's identifier for the log. For example, two entries give "(a, b)".
QString listText(const QVariantList& list) {
  QStringList rows;
  for (const QVariant& v : list) rows << v.toMap().value(QStringLiteral("identifier")).toString();
  return QStringLiteral("(") + rows.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

}  // namespace

ZVAutoEngSet::ZVAutoEngSet(ZevraPreferenceAppDelegate* delegate, QWidget* parent)
    : QDialog(parent), m_delegate(delegate) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setWindowTitle(zvui::localized(QStringLiteral("AutoEngSet")));
  auto* layout = new QVBoxLayout(this);
  m_autoEngSetTableView = new QTableWidget(0, 2);
  m_autoEngSetTableView->setHorizontalHeaderLabels(
      {zvui::localized(QStringLiteral("AutoEngColumnCheck")), zvui::localized(QStringLiteral("AutoEngColumnApp"))});
  m_autoEngSetTableView->horizontalHeader()->setStretchLastSection(true);
  m_autoEngSetTableView->setColumnWidth(0, 48);
  m_autoEngSetTableView->setFocusPolicy(Qt::NoFocus);
  m_autoEngSetTableView->verticalHeader()->hide();
  m_autoEngSetTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_autoEngSetTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be edited; only the checkboxes change, and they report through itemChanged.
  m_autoEngSetTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_autoEngSetTableView->setItemDelegateForColumn(1, new CustomCellDelegate(m_autoEngSetTableView));
  layout->addWidget(m_autoEngSetTableView);
  auto* buttons = new QHBoxLayout;
  addButton = new QPushButton(QStringLiteral("+"));
  deleteButton = new QPushButton(QStringLiteral("−"));
  auto* closeButton = new QPushButton(zvui::localized(QStringLiteral("Close")));
  buttons->addWidget(addButton);
  buttons->addWidget(deleteButton);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);
  resize(420, 320);

  connect(addButton, &QPushButton::clicked, this, &ZVAutoEngSet::selectApps);
  connect(deleteButton, &QPushButton::clicked, this, &ZVAutoEngSet::delelteApp);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  // finished is emitted however the dialog ends, so it always leaves the delegate's open-window
  // list.
  connect(this, &QDialog::finished, this, [this] { m_delegate->hasOpenWindow().removeAll(this); });
  connect(m_autoEngSetTableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // setItem during reloadTable also emits itemChanged. m_filling drops those signals, and
    // changes in column 1 are ignored.
    if (m_filling || item->column() != 0) return;
    std::fprintf(stderr, "CellClick:%d cellState:%d\n", item->row(), item->checkState() == Qt::Checked ? 1 : 0);
    // setObjectValue flips the stored isCheck rather than copying the box's state. The two agree
    // because each table fill sets the boxes from the array.
    setObjectValue(item->row());
  });

  loadData();
  m_token = JXNotificationCenter::defaultCenter().addObserver(zvpref::kUserChangeNoti,
                                                              [this](const JXNotification&) { loadData(); });
}

ZVAutoEngSet::~ZVAutoEngSet() { JXNotificationCenter::defaultCenter().removeObserver(m_token); }

void ZVAutoEngSet::loadData() {
  const QString sync = ZVStatistician::getSynUserPath();
  m_autoEngUserSetArray = ZVGetAutoEngUserSetArray(sync).value_or(QVariantList());
  m_autoEngUserSetPath = sync.isEmpty() ? GetUserImPath() + QStringLiteral("autoEngUserSet.plist")
                                        : sync + QStringLiteral("/autoEngUserSet.plist");
  reloadTable();
}

void ZVAutoEngSet::reloadTable() {
  m_filling = true;
  // The row count follows the array, and every remaining row's items are replaced in the loop
  // below.
  m_autoEngSetTableView->setRowCount(static_cast<int>(m_autoEngUserSetArray.size()));
  for (int row = 0; row < m_autoEngUserSetArray.size(); ++row) {
    const QVariantMap entry = m_autoEngUserSetArray[row].toMap();
    auto* box = new QTableWidgetItem;
    box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Any nonzero isCheck shows as checked; the "1" and "0" strings are read through toInt.
    box->setCheckState(entry.value(QStringLiteral("isCheck")).toInt() != 0 ? Qt::Checked : Qt::Unchecked);
    m_autoEngSetTableView->setItem(row, 0, box);
    // The shipped list names its applications by identifier only.
    QString name = entry.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) name = entry.value(QStringLiteral("identifier")).toString();
    auto* app = new QTableWidgetItem(name);
    const QString icon = entry.value(QStringLiteral("iconPath")).toString();
    const bool fromUser = entry.value(QStringLiteral("from")).toString() == QLatin1String("user");
    // Entries the user added hold a file path that is loaded directly. Other entries hold a name
    // that is looked up through zvui::image.
    app->setData(Qt::DecorationRole, fromUser ? QPixmap(icon) : zvui::image(icon));
    m_autoEngSetTableView->setItem(row, 1, app);
  }
  m_filling = false;
}

void ZVAutoEngSet::setObjectValue(int row) {
  // A row outside the array is ignored.
  if (row < 0 || row >= m_autoEngUserSetArray.size()) return;
  QVariantMap entry = m_autoEngUserSetArray[row].toMap();
  const bool wasOff = entry.value(QStringLiteral("isCheck")).toInt() == 0;
  // Stored as the string "1" or "0", the same form addApps writes.
  entry.insert(QStringLiteral("isCheck"), wasOff ? QStringLiteral("1") : QStringLiteral("0"));
  m_autoEngUserSetArray[row] = entry;
  saveSetToPlist();
}

void ZVAutoEngSet::selectApps() {
  // Opens in the first standard applications folder, or in /usr/share/applications when the
  // platform lists none.
  m_chooser = new QFileDialog(this, QString(),
                              QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                                  .value(0, QStringLiteral("/usr/share/applications")));
  // The chooser deletes itself when closed. The finished handler uses the captured pointer, not
  // m_chooser.
  m_chooser->setAttribute(Qt::WA_DeleteOnClose);
  m_chooser->setOption(QFileDialog::DontUseNativeDialog);
  m_chooser->setWindowModality(Qt::WindowModal);
  // Several files can be picked at once.
  m_chooser->setFileMode(QFileDialog::ExistingFiles);
  m_chooser->setNameFilter(zvui::localized(QStringLiteral("DesktopEntries")) + QStringLiteral(" (*.desktop)"));
  m_chooser->setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
  m_delegate->hasOpenWindow() << m_chooser;
  QFileDialog* chooser = m_chooser;
  // open() returns at once, and the selection is handled here when the chooser finishes.
  // Cancelling or picking nothing only writes a log line.
  connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
    m_delegate->hasOpenWindow().removeAll(chooser);
    const QStringList files = result == QDialog::Accepted ? chooser->selectedFiles() : QStringList();
    if (files.isEmpty())
      std::fprintf(stderr, "ZevraPreference: %s,%d No fileName selected, return...\n", "selectApps", __LINE__);
    else
      addApps(files);
  });
  chooser->open();
}

QString ZVAutoEngSet::desktopId(const QString& path) {
  const QString file = QFileInfo(path).fileName();
  // For example, /usr/share/applications/org.example.Editor.desktop gives org.example.Editor,
  // since chopped(8) drops ".desktop". Any other file name gives an empty identifier, and addApps
  // skips that file.
  if (!file.endsWith(QLatin1String(".desktop"))) return QString();
  return file.chopped(8);
}

QString ZVAutoEngSet::iconFile(const QString& icon) {
  if (icon.isEmpty()) return QString();
  // An absolute path is used as it is, and a relative path containing a slash gives an empty
  // result. Only a bare name is searched for.
  if (QDir::isAbsolutePath(icon)) return icon;
  if (icon.contains(QLatin1Char('/'))) return QString();
  // The theme's largest bitmap, then its scalable form, then pixmaps.
  const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  const QStringList sizes = {QStringLiteral("256x256"), QStringLiteral("128x128"), QStringLiteral("64x64"),
                             QStringLiteral("48x48"),   QStringLiteral("32x32"),   QStringLiteral("scalable")};
  // Each data directory is searched in turn: hicolor sizes from 256x256 down to scalable, each as
  // .png then .svg, then pixmaps as .png, .svg and .xpm. The first file that exists wins. For
  // example, "editor" may resolve to <dir>/icons/hicolor/256x256/apps/editor.png.
  for (const QString& dir : dataDirs) {
    for (const QString& size : sizes)
      for (const char* ext : {".png", ".svg"}) {
        const QString p =
            dir + QStringLiteral("/icons/hicolor/") + size + QStringLiteral("/apps/") + icon + QString::fromLatin1(ext);
        if (QFile::exists(p)) return p;
      }
    for (const char* ext : {".png", ".svg", ".xpm"}) {
      const QString p = dir + QStringLiteral("/pixmaps/") + icon + QString::fromLatin1(ext);
      if (QFile::exists(p)) return p;
    }
  }
  // When nothing matches, the result is empty and the entry is saved with an empty iconPath.
  return QString();
}

void ZVAutoEngSet::addApps(const QStringList& paths) {
  for (const QString& path : paths) {
    QFile file(path);
    std::optional<ZVDesktopEntry> entry;
    if (file.open(QIODevice::ReadOnly)) {
      // At most kMaxDesktopEntryBytes + 1 bytes are read. A file that cannot be opened leaves
      // entry empty and is skipped with a log line.
      const QByteArray bytes = file.read(kMaxDesktopEntryBytes + 1);
      entry = ZVParseDesktopEntry(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    if (!entry) {
      ZV_LOG("infoPlistDict is nil .infoPlistPath:%s", utf8(path).constData());
      continue;
    }
    QString name = QString::fromStdString(entry->name);
    // When the entry has no Name, the program name from its Exec line is used. A file with neither
    // is skipped.
    if (name.isEmpty()) name = QString::fromStdString(ZVExecProgramName(entry->exec));
    if (name.isEmpty()) {
      std::fprintf(stderr, "ZevraPreference: %s,%d appName is nil\n", __func__, __LINE__);
      continue;
    }
    const QString icon = iconFile(QString::fromStdString(entry->icon));
    const QString identifier = desktopId(path);
    if (identifier.isEmpty()) {
      std::fprintf(stderr, "ZevraPreference: %s,%d appIdentifier is nil\n", __func__, __LINE__);
      continue;
    }
    // Duplicates are matched by identifier. This also catches files picked twice in one selection,
    // because each new entry is appended before the next file is read.
    if (isIdentifierExist(identifier)) {
      ZV_LOG("appIdentifier:%s is exist", utf8(identifier).constData());
      continue;
    }
    ZV_LOG("appIdentifier:%s appName:%s appIcon:%s", utf8(identifier).constData(), utf8(name).constData(),
           utf8(icon).constData());
    // New entries start checked and marked as from the user, so reloadTable loads their icon from
    // the file path.
    m_autoEngUserSetArray << QVariantMap{{QStringLiteral("name"), name},
                                         {QStringLiteral("identifier"), identifier},
                                         {QStringLiteral("iconPath"), icon},
                                         {QStringLiteral("isCheck"), QStringLiteral("1")},
                                         {QStringLiteral("from"), QStringLiteral("user")}};
  }
  // The table is rebuilt and the file written once after the loop, even when every file was
  // skipped.
  reloadTable();
  saveSetToPlist();
  m_autoEngSetTableView->scrollToBottom();
}

void ZVAutoEngSet::delelteApp() {
  const QModelIndexList selected = m_autoEngSetTableView->selectionModel()->selectedRows();
  // Only the first selected row is used; single selection keeps the selection to at most one row.
  const int row = selected.isEmpty() ? -1 : selected.first().row();
  if (row < 0 || row >= m_autoEngUserSetArray.size()) {
    ZV_LOG("no selected row [m_autoEngSetTableView selectedRow]%d", row);
    return;
  }
  m_autoEngUserSetArray.removeAt(row);
  ZV_LOG("m_autoEngUserSetArray:%s", utf8(listText(m_autoEngUserSetArray)).constData());
  reloadTable();
  saveSetToPlist();
}

bool ZVAutoEngSet::isIdentifierExist(const QString& identifier) const {
  for (const QVariant& v : m_autoEngUserSetArray)
    if (v.toMap().value(QStringLiteral("identifier")).toString() == identifier) return true;
  return false;
}

void ZVAutoEngSet::saveSetToPlist() {
  ZV_LOG("m_autoEngUserSetArray:%s", utf8(listText(m_autoEngUserSetArray)).constData());
  // The whole array is rewritten to the path loadData chose, then the input method is notified.
  JXPropertyList::writeFile(m_autoEngUserSetPath, m_autoEngUserSetArray);
  SendDistributedNotification(zvpref::kAutoEngChange);
}
