/*
 * Edits the advanced preferences, which live in two stores. The delegate's preference dictionary
 * is read into integer modes and written back key by key through changePreferenceSet. The
 * symbol-substitution property list holds a single switch copied into every entry's isCheck.
 * readSetFromPreDict and loadData fill the members, updateControls maps them onto the controls,
 * and each control's handler updates its member and writes it out. Restoring asks for confirmation
 * first, then resets the delegate's settings, reloads everything and writes substitution as off.
 */
#include "ZVAdvanceSet.h"

#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVFolders.h"
#include "common/ZVListFiles.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "platform/JXNotificationCenter.h"
#include "platform/JXPropertyList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Each radio button's id is its column index (0, 1, and so on). The button group is owned by
// owner, while the group box goes into the layout.
QButtonGroup* radioRow(QWidget* owner, QVBoxLayout* layout, const QString& title, const QStringList& columns) {
  auto* box = new QGroupBox(title);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(owner);
  for (int c = 0; c < columns.size(); ++c) {
    auto* b = new QRadioButton(columns[c]);
    group->addButton(b, c);
    row->addWidget(b);
  }
  layout->addWidget(box);
  return group;
}

}  // namespace

ZVAdvanceSet::ZVAdvanceSet(ZevraPreferenceAppDelegate* delegate) : ZVPane(delegate, QSize(480, 340)) {
  using zvui::localized;
  auto* layout = new QVBoxLayout(this);
  m_cnEnPop = radioRow(this, layout, localized(QStringLiteral("DefaultCnEn")),
                       {localized(QStringLiteral("Chinese")), localized(QStringLiteral("English"))});
  m_jianFanPop = radioRow(this, layout, localized(QStringLiteral("DefaultJianFan")),
                          {localized(QStringLiteral("Simplified")), localized(QStringLiteral("Traditional"))});
  m_quanBanJiao = radioRow(this, layout, localized(QStringLiteral("DefaultShape")),
                           {localized(QStringLiteral("HalfWidth")), localized(QStringLiteral("FullWidth"))});
  m_cnUserCnSymbolButton = new QCheckBox(localized(QStringLiteral("EnSymbolInCnMode")));
  m_symbolSubsituteButton = new QCheckBox(localized(QStringLiteral("SymbolSubstitute")));
  layout->addWidget(m_cnUserCnSymbolButton);
  layout->addWidget(m_symbolSubsituteButton);
  auto* buttons = new QHBoxLayout;
  m_cnUseSquare = new QPushButton(localized(QStringLiteral("SquareBrackets")));
  restoreButton = new QPushButton(localized(QStringLiteral("RestoreAll")));
  buttons->addWidget(m_cnUseSquare);
  buttons->addStretch();
  buttons->addWidget(restoreButton);
  layout->addLayout(buttons);
  layout->addStretch();

  // idClicked passes the button id, which radioRow set to the column index.
  connect(m_cnEnPop, &QButtonGroup::idClicked, this, &ZVAdvanceSet::setCnEn);
  connect(m_jianFanPop, &QButtonGroup::idClicked, this, &ZVAdvanceSet::setJianFan);
  connect(m_quanBanJiao, &QButtonGroup::idClicked, this, &ZVAdvanceSet::setQuanBanJiao);
  connect(m_cnUserCnSymbolButton, &QCheckBox::clicked, this, &ZVAdvanceSet::setCnUseCnSymbol);
  connect(m_symbolSubsituteButton, &QCheckBox::clicked, this, &ZVAdvanceSet::setSymbolSubsitute);
  connect(restoreButton, &QPushButton::clicked, this, &ZVAdvanceSet::restoreAll);

  // The members must be read before updateControls sets the controls from them. The observer then
  // reloads the symbol list when the signed-in user changes.
  readSetFromPreDict();
  updateControls();
  m_token = JXNotificationCenter::defaultCenter().addObserver(zvpref::kUserChangeNoti,
                                                              [this](const JXNotification&) { loadData(); });
}

ZVAdvanceSet::~ZVAdvanceSet() { JXNotificationCenter::defaultCenter().removeObserver(m_token); }

void ZVAdvanceSet::reloadPreSet() {
  readSetFromPreDict();
  updateControls();
}

void ZVAdvanceSet::readSetFromPreDict() {
  const QVariantMap& pre = m_delegate->preDict();
  m_cnUseCnSymbol = zvui::intValue(pre.value(zvprefkey::kCnUseCnSymbol));
  m_cnEnMode = zvui::intValue(pre.value(zvprefkey::kDefaultCnEn));
  m_jianFanMode = zvui::intValue(pre.value(zvprefkey::kDefaultJianFan));
  m_quanBanMode = zvui::intValue(pre.value(zvprefkey::kDefaultShape));
  loadData();
}

void ZVAdvanceSet::updateControls() {
  // The stored value is inverted against the columns: a nonzero mode checks column 0 and zero
  // checks column 1. setCnEn maps the columns back the same way.
  m_cnEnPop->button(m_cnEnMode != 0 ? 0 : 1)->setChecked(true);
  // A stored mode with no matching button leaves that group as it was.
  if (QAbstractButton* b = m_jianFanPop->button(m_jianFanMode)) b->setChecked(true);
  if (QAbstractButton* b = m_quanBanJiao->button(m_quanBanMode)) b->setChecked(true);
  // This value is inverted too: 0 means the box is checked, and setCnUseCnSymbol writes 0 when it
  // is checked.
  m_cnUserCnSymbolButton->setChecked(m_cnUseCnSymbol == 0);
  m_symbolSubsituteButton->setChecked(m_symbolSubMode != 0);
}

void ZVAdvanceSet::loadData() {
  const QString sync = ZVStatistician::getSynUserPath();
  m_symbolSubsituteArray = ZVGetSymbolSubsituteArray(sync).value_or(QVariantList());
  m_symbolSubPath = sync.isEmpty() ? GetUserImPath() + QStringLiteral("symbolSubsitute.plist")
                                   : sync + QStringLiteral("/symbolSubsitute.plist");
  // Substitution counts as on only when every entry's isCheck is nonzero, and an empty list counts
  // as on. For example, entries with 1, 0 and 1 give mode 0.
  m_symbolSubMode = 1;
  for (const QVariant& v : m_symbolSubsituteArray)
    if (v.toMap().value(QStringLiteral("isCheck")).toInt() == 0) {
      m_symbolSubMode = 0;
      break;
    }
}

void ZVAdvanceSet::setCnEn(int column) {
  // Column 0 stores 1 and column 1 stores 0.
  m_cnEnMode = column == 0 ? 1 : 0;
  m_delegate->changePreferenceSet({{zvprefkey::kDefaultCnEn, QString::number(m_cnEnMode)}});
}

void ZVAdvanceSet::setJianFan(int column) {
  m_jianFanMode = column;
  m_delegate->changePreferenceSet({{zvprefkey::kDefaultJianFan, QString::number(column)}});
}

void ZVAdvanceSet::setQuanBanJiao(int column) {
  m_quanBanMode = column;
  m_delegate->changePreferenceSet({{zvprefkey::kDefaultShape, QString::number(column)}});
}

void ZVAdvanceSet::setCnUseCnSymbol(bool on) {
  // Checked stores 0 and unchecked stores 1.
  m_cnUseCnSymbol = on ? 0 : 1;
  m_delegate->changePreferenceSet({{zvprefkey::kCnUseCnSymbol, QString::number(m_cnUseCnSymbol)}});
}

void ZVAdvanceSet::setSymbolSubsitute(bool on) {
  // Nothing goes through changePreferenceSet here; the switch lives only in the list's entries.
  m_symbolSubMode = on ? 1 : 0;
  saveSymbolSubsituteToPlist();
}

void ZVAdvanceSet::saveSymbolSubsituteToPlist() {
  for (QVariant& v : m_symbolSubsituteArray) {
    QVariantMap entry = v.toMap();
    // Every entry gets the same value as the string "1" or "0". loadData reads either form back
    // through toInt.
    entry.insert(QStringLiteral("isCheck"), QString::number(m_symbolSubMode));
    v = entry;
  }
  JXPropertyList::writeFile(m_symbolSubPath, m_symbolSubsituteArray);
  // The notification goes out only after the file has been written.
  SendDistributedNotification(zvpref::kSymbolSubChange);
}

void ZVAdvanceSet::restoreAll() {
  // The box is kept in the delegate's open-window list while shown and removed from it on any
  // button.
  QMessageBox* box = zvui::alert(this, QStringLiteral("提示"), QStringLiteral("您确认全部恢复为默认设置？"),
                                 QStringLiteral("确认"), QStringLiteral("取消"));
  box->setObjectName(QStringLiteral("restoreAllAlert"));
  m_delegate->hasOpenWindow() << box;
  connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
    m_delegate->hasOpenWindow().removeAll(box);
    // Only the accept-role button restores; the other button just closes the box.
    if (box->buttonRole(button) == QMessageBox::AcceptRole) restoreConfirmed();
  });
}

void ZVAdvanceSet::restoreConfirmed() {
  // The returned text lists the phrases that could not be saved; an empty text means there were
  // none.
  const QString phrasesNotSaved = m_delegate->restoreAll();
  // The dictionary and list are reloaded first, so forcing substitution off writes over the
  // freshly loaded entries.
  reloadPreSet();
  // After a restore, substitution is always off and saved that way, whatever the loaded entries
  // held.
  m_symbolSubMode = 0;
  saveSymbolSubsituteToPlist();
  updateControls();
  // The phrases switched on again could not be written: the file, and the
  // phrase page, keep what they held.
  if (!phrasesNotSaved.isEmpty())
    zvui::alert(this, QStringLiteral("提示"), QStringLiteral("自定义短语未保存。\n") + phrasesNotSaved,
                QStringLiteral("确认"));
}
