/*
 * The keys pane builds all its controls in the constructor and then fills them through
 * reloadPreSet, which reads the stored values, sets each control and rebuilds the layout popup, in
 * that order. Every user action sends one key and value pair to the delegate's changePreferenceSet
 * at once. The layout popup remembers its last real selection so that choosing the item that opens
 * the other layouts can put the selection back. The three hot-key recorders only ever show fixed
 * combinations.
 */
#include "ZVKeyPressSet.h"

#include "ZVAutoEngSet.h"
#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVSharedNames.h"
#include "platform/JXInputSources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A paging check box: its title and the bit it sets or clears in the paging value.
struct PagingKey {
  const char* title;
  int bit;
};
// Bit 0x10 (the arrows) has no box and keeps its value.
const PagingKey kPaging[] = {{"[ ]", 0x1}, {"- =", 0x2}, {", .", 0x4}, {"Tab", 0x8}};
// Covers the four box bits and the arrow bit 0x10; for example, a stored 0x25 reads as 0x25 & 0x1F
// = 0x05.
constexpr int kPagingBits = 0x1F;

// Property names: popups keep their preference key under the first, check boxes keep their bit
// under the second.
const char* kPopupKey = "preferenceKey";
const char* kTag = "tag";

// A source without an icon path gives an empty icon; any other icon is scaled to 16 by 16.
QIcon sourceIcon(const JXInputSources::Source& s) {
  return s.iconPath.isEmpty() ? QIcon() : QIcon(QPixmap(s.iconPath).scaled(16, 16));
}

// The installed keyboard layouts, in the table's order.
QList<JXInputSources::Source> keyboardLayouts() {
  // Only sources of the keyboard-layout kind are kept, in installed order.
  QList<JXInputSources::Source> out;
  for (const auto& s : JXInputSources::installedSources())
    if (s.kind == JXInputSources::kKindKeyboardLayout) out << s;
  return out;
}

}  // namespace

// reloadPreSet comes last because it needs every control and the menu to exist already.
ZVKeyPressSet::ZVKeyPressSet(ZevraPreferenceAppDelegate* delegate) : ZVPane(delegate, QSize(480, 420)) {
  auto* layout = new QVBoxLayout(this);

  auto* paging = new QGroupBox(zvui::localized(QStringLiteral("PagingKeys")));
  auto* pagingRow = new QHBoxLayout(paging);
  for (const PagingKey& k : kPaging) {
    auto* box = new QCheckBox(QString::fromLatin1(k.title));
    box->setProperty(kTag, k.bit);
    pagingRow->addWidget(box);
    pagingBoxes.push_back(box);
    // clicked, unlike toggled, is not emitted by setChecked, so updateControls sends nothing back.
    connect(box, &QCheckBox::clicked, this, [this, box] { setKeyPressValues(box); });
  }
  layout->addWidget(paging);

  auto* switchBox = new QGroupBox(zvui::localized(QStringLiteral("SwitchKey")));
  auto* switchRow = new QHBoxLayout(switchBox);
  m_keyEnCnSwitchButton = new QButtonGroup(this);
  const char* const switches[] = {"SwitchShift", "SwitchControl", "SwitchNone", "SwitchCapsLock"};
  for (int column = 0; column < 4; ++column) {
    auto* b = new QRadioButton(zvui::localized(QString::fromLatin1(switches[column])));
    // The button id is the column, which is the stored switch value; updateControls finds the
    // button by that id.
    m_keyEnCnSwitchButton->addButton(b, column);
    switchRow->addWidget(b);
  }
  connect(m_keyEnCnSwitchButton, &QButtonGroup::idClicked, this, &ZVKeyPressSet::setShiftSwitchKey);
  layout->addWidget(switchBox);

  auto* form = new QFormLayout;
  m_keyboardButton = new QComboBox;
  otherMenu = new QMenu(this);
  // activated fires only on a user choice; the item's data ("common", "other" or "menu") decides
  // how it is handled.
  connect(m_keyboardButton, &QComboBox::activated, this, [this](int index) {
    const QString kind = m_keyboardButton->itemData(index).toString();
    if (kind == QLatin1String("common")) {
      selectCommonKeyboardItem(index);
    } else if (kind == QLatin1String("other")) {
      m_lastKeyboardIndex = index;
      changeKeyBoard();
    } else {
      // The item that holds the other layouts opens them as a menu.
      restoreKeyboardSelection();
      // The "menu" item must not stay selected, so the last real choice is restored before the
      // menu pops up under the combo box.
      otherMenu->popup(m_keyboardButton->mapToGlobal(QPoint(0, m_keyboardButton->height())));
    }
  });
  form->addRow(zvui::localized(QStringLiteral("KeyboardLayout")), m_keyboardButton);
  const QString on = zvui::localized(QStringLiteral("On")), off = zvui::localized(QStringLiteral("Off"));
  // The item data is the stored value: Chinese symbols 1, English symbols 0.
  m_useCnSymbolButton =
      makePopup(zvprefkey::kCnUseCnSymbol,
                {zvui::localized(QStringLiteral("CnSymbol")), zvui::localized(QStringLiteral("EnSymbol"))}, {1, 0});
  form->addRow(zvui::localized(QStringLiteral("CnModeSymbol")), m_useCnSymbolButton);

  const char* const hotKeys[] = {"HotKeyQuanBan", "HotKeyJianFan", "HotKeyTempSymbol"};
  const QString keys[] = {zvprefkey::kQuanBanSwitch, zvprefkey::kJianFanSwitch, zvprefkey::kTempCnEnSymbolSwitch};
  // Pointers to the members, so that the loop assigns each popup to its own field.
  QComboBox** popups[] = {&m_keyQuanBanSwitchButton, &m_keyJianFanSwitchBtn, &m_keyTempCnEnSymbolBtn};
  for (int i = 0; i < 3; ++i) {
    *popups[i] = makePopup(keys[i], {off, on}, {0, 1});
    auto* row = new QHBoxLayout;
    recorders[i] = new QKeySequenceEdit;
    QKeySequenceEdit* recorder = recorders[i];
    // A recorded combination is checked against the other two and then
    // dropped: it is neither stored nor sent, and the recorder shows its
    // own keys again.
    connect(recorder, &QKeySequenceEdit::editingFinished, this, [this, recorder, i] {
      (void)isKeyComboTaken(recorder, recorder->keySequence());
      recorder->setKeySequence(shownCombination(i));
    });
    row->addWidget(*popups[i]);
    row->addWidget(recorder);
    form->addRow(zvui::localized(QString::fromLatin1(hotKeys[i])), row);
  }
  layout->addLayout(form);

  autoEngButton = new QPushButton(zvui::localized(QStringLiteral("AutoEngSet")));
  connect(autoEngButton, &QPushButton::clicked, this, &ZVKeyPressSet::openAutoEngSet);
  layout->addWidget(autoEngButton, 0, Qt::AlignLeft);
  layout->addStretch();
  reloadPreSet();
}

QComboBox* ZVKeyPressSet::makePopup(const QString& key, const QStringList& titles, const QList<int>& tags) {
  auto* popup = new QComboBox;
  popup->setProperty(kPopupKey, key);
  for (int i = 0; i < titles.size(); ++i) popup->addItem(titles[i], tags[i]);
  connect(popup, &QComboBox::activated, this, [this, popup] { setPopupValue(popup); });
  return popup;
}

void ZVKeyPressSet::reloadPreSet() {
  readSetFromPreDict();
  updateControls();
  setKeyboardMenu();
}

void ZVKeyPressSet::readSetFromPreDict() {
  const QVariantMap& pre = m_delegate->preDict();
  // Only the bits the input method knows are kept (a stored value may hold
  // others): the value sent back is always one it takes.
  m_nKeyPressValue = zvui::intValue(pre.value(zvprefkey::kPressValue)) & kPagingBits;
  // Not masked: a value outside 0 to 3 matches no button, and no radio button gets checked.
  m_nEnCnSwitchValue = zvui::intValue(pre.value(zvprefkey::kEnCnSwitch));
  m_keyboardName = pre.value(zvprefkey::kKeyboardSelected).toString();
}

void ZVKeyPressSet::updateControls() {
  for (QCheckBox* box : pagingBoxes) box->setChecked(m_nKeyPressValue & box->property(kTag).toInt());
  if (QAbstractButton* b = m_keyEnCnSwitchButton->button(m_nEnCnSwitchValue)) b->setChecked(true);
  for (QComboBox* popup :
       {m_useCnSymbolButton, m_keyQuanBanSwitchButton, m_keyJianFanSwitchBtn, m_keyTempCnEnSymbolBtn}) {
    const int value = zvui::intValue(m_delegate->preDict().value(popup->property(kPopupKey).toString()));
    // A stored value that is no item's data gives findData -1, which leaves the popup with no
    // selection.
    popup->setCurrentIndex(popup->findData(value));
  }
  for (int i = 0; i < int(recorders.size()); ++i) recorders[i]->setKeySequence(shownCombination(i));
}

// Any index other than 0 or 1 gets the temporary-symbol keys.
QKeySequence ZVKeyPressSet::shownCombination(int hotKey) {
  switch (hotKey) {
    case 0:
      return QKeySequence(Qt::SHIFT | Qt::Key_Space);
    case 1:
      return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    default:
      return QKeySequence(Qt::CTRL | Qt::Key_Period);
  }
}

// For example, with 0x1D and Tab (0x8) unchecked, the value becomes 0x15 and is sent as "21"; the
// arrow bit is sent along unchanged.
void ZVKeyPressSet::setKeyPressValues(QCheckBox* box) {
  const int bit = box->property(kTag).toInt();
  if (box->isChecked())
    m_nKeyPressValue |= bit;
  else
    m_nKeyPressValue &= ~bit;
  m_delegate->changePreferenceSet({{zvprefkey::kPressValue, QString::number(m_nKeyPressValue)}});
}

// Column 2 is "SwitchNone"; its English-mode reset is sent before the switch value itself.
void ZVKeyPressSet::setShiftSwitchKey(int column) {
  m_nEnCnSwitchValue = column;
  // Without a switch key the input method must not stay in English mode.
  if (column == 2) m_delegate->changePreferenceSet({{zvprefkey::kEnModeToZevraInputController, QStringLiteral("0")}});
  m_delegate->changePreferenceSet({{zvprefkey::kEnCnSwitch, QString::number(column)}});
}

void ZVKeyPressSet::setPopupValue(QComboBox* popup) {
  if (!popup) return;
  m_delegate->changePreferenceSet(
      {{popup->property(kPopupKey).toString(), QString::number(popup->currentData().toInt())}});
}

// Each common id is added with its raw id as text and then renamed to the installed layout's name;
// a common id that is not installed keeps showing the id.
void ZVKeyPressSet::setKeyboardMenu() {
  m_keyboardButton->clear();
  otherMenu->clear();
  const QStringList common =
      zvui::localized(QStringLiteral("CommonKeyboard")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  for (const QString& id : common) m_keyboardButton->addItem(id, QStringLiteral("common"));
  QString selected;
  const QString falseName = zvui::localized(QStringLiteral("FalseKeyboard"));
  for (const auto& s : keyboardLayouts()) {
    // Common items were added first and in list order, so a position in the list is also the
    // item's index.
    const qsizetype position = common.indexOf(s.id);
    if (position >= 0) {
      m_keyboardButton->setItemText(position, s.localizedName);
      m_keyboardButton->setItemIcon(position, sourceIcon(s));
      if (s.id == m_keyboardName) selected = s.localizedName;
      continue;
    }
    if (s.localizedName == falseName) continue;
    const QString title = s.localizedName;
    otherMenu->addAction(sourceIcon(s), title, this, [this, title] { selectKeyboardItem(title); });
    if (s.id == m_keyboardName) {
      // Only the stored layout gets an item of its own, between two separators; the other layouts
      // appear only in the menu.
      m_keyboardButton->insertSeparator(m_keyboardButton->count());
      m_keyboardButton->addItem(sourceIcon(s), title, QStringLiteral("other"));
      m_keyboardButton->insertSeparator(m_keyboardButton->count());
      selected = title;
    }
  }
  m_keyboardButton->addItem(zvui::localized(QStringLiteral("OtherKeyBoard")), QStringLiteral("menu"));
  // findText returns the first item with that text; when nothing matches, index 0 is selected.
  const int index = m_keyboardButton->findText(selected);
  m_keyboardButton->setCurrentIndex(index >= 0 ? index : 0);
  m_lastKeyboardIndex = m_keyboardButton->currentIndex();
}

void ZVKeyPressSet::restoreKeyboardSelection() { m_keyboardButton->setCurrentIndex(m_lastKeyboardIndex); }

void ZVKeyPressSet::selectKeyboardItem(const QString& title) {
  // The fixed indexes assume eight common items at 0 to 7: with an other item the popup holds
  // separator, item and separator at 8 to 10, so removing index 8 three times drops all three.
  if (m_keyboardButton->count() > 9)
    for (int i = 0; i < 3; ++i) m_keyboardButton->removeItem(8);
  QIcon icon;
  for (QAction* a : otherMenu->actions())
    if (a->text() == title) icon = a->icon();
  m_keyboardButton->insertSeparator(8);
  m_keyboardButton->insertItem(9, icon, title, QStringLiteral("other"));
  m_keyboardButton->insertSeparator(10);
  m_keyboardButton->setCurrentIndex(9);
  m_lastKeyboardIndex = 9;
  changeKeyBoard();
}

void ZVKeyPressSet::selectCommonKeyboardItem(int index) {
  m_keyboardButton->setCurrentIndex(index);
  // Removing items from index 8 on leaves a common item's index below 8 unchanged, so the index is
  // still right when it is remembered after the removal.
  if (m_keyboardButton->count() > 9)
    for (int i = 0; i < 3; ++i) m_keyboardButton->removeItem(8);
  m_lastKeyboardIndex = m_keyboardButton->currentIndex();
  changeKeyBoard();
}

void ZVKeyPressSet::changeKeyBoard() {
  const QString title = m_keyboardButton->currentText();
  // Matched by localized name: a common id shown raw matches nothing and sends nothing, and every
  // layout sharing the name sends its id, so the last one wins.
  for (const auto& s : keyboardLayouts())
    if (s.localizedName == title) m_delegate->changePreferenceSet({{zvprefkey::kKeyboardSelected, s.id}});
}

bool ZVKeyPressSet::isKeyComboTaken(QKeySequenceEdit* recorder, const QKeySequence& combination) const {
  // The recorder being checked is skipped, so a combination never counts as taken by itself.
  for (QKeySequenceEdit* other : recorders)
    if (other != recorder && other->keySequence() == combination) return true;
  return false;
}

void ZVKeyPressSet::openAutoEngSet() {
  auto* sheet = new ZVAutoEngSet(m_delegate, window());
  // The sheet is added to the delegate's list of open windows before it is opened.
  m_delegate->hasOpenWindow() << sheet;
  sheet->open();
}
