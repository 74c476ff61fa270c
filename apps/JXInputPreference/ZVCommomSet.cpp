/*
 * Builds the general pane: a two-button group for full or double pinyin, a popup of double-pinyin
 * schemes and a grid of fuzzy-pair boxes. reloadPreSet refreshes the scheme list from the scheme
 * folders, reads the delegate's preDict into three members (mode, scheme index, fuzzy mask), then
 * pushes those members into the controls. Each control action updates its member and sends a
 * single key and value through changePreferenceSet. The fuzzy setting is one bitmask, and each box
 * carries its own bit in its "tag" property.
 */
#include "ZVCommomSet.h"

#include "ZVPreferenceUI.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVFolders.h"
#include "common/ZVSharedNames.h"
#include "platform/JXFolders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The engine's default scheme, which it also falls back to when the chosen
// one is missing, then the six well-known schemes in their usual order.
const QString kDefaultScheme = QStringLiteral("Zevra");
// This order sets the popup's order; schemes found on disk but not listed here follow in file-name
// order.
const QStringList kKnownSchemes = {kDefaultScheme,           QStringLiteral("PinyinJiaJia"), QStringLiteral("MS2003"),
                                   QStringLiteral("XiaoHe"), QStringLiteral("ABC"),          QStringLiteral("ZiGuang"),
                                   QStringLiteral("ZiRanMa")};
// A folder holds no more schemes than this that the popup lists.
constexpr qsizetype kMaxSchemesPerFolder = 64;

// The title is the box's label, and the bit is set or cleared in the fuzzy mask when the box is
// clicked.
struct FuzzyPair {
  const char* title;
  int bit;
};
// The engine's fuzzy bits; 0x40 has no box.
const FuzzyPair kFuzzy[] = {{"z = zh", 0x1},     {"c = ch", 0x2},       {"s = sh", 0x4},      {"l = n", 0x8},
                            {"f = h", 0x10},     {"r = l", 0x20},       {"an = ang", 0x80},   {"en = eng", 0x100},
                            {"in = ing", 0x200}, {"ian = iang", 0x400}, {"uan = uang", 0x800}};

}  // namespace

// Button ids 0 and 1 match the values m_pyMode holds. The constructor ends with reloadPreSet, so
// the stored preferences show before the pane is first seen.
ZVCommomSet::ZVCommomSet(ZevraPreferenceAppDelegate* delegate) : ZVPane(delegate, QSize(480, 300)) {
  auto* layout = new QVBoxLayout(this);
  auto* mode = new QGroupBox(zvui::localized(QStringLiteral("PinyinMode")));
  auto* modeRow = new QHBoxLayout(mode);
  m_ctrPyMode = new QButtonGroup(this);
  const char* const modes[] = {"FullPinyin", "DoublePinyin"};
  for (int column = 0; column < 2; ++column) {
    auto* b = new QRadioButton(zvui::localized(QString::fromLatin1(modes[column])));
    m_ctrPyMode->addButton(b, column);
    modeRow->addWidget(b);
  }
  doublePinyinModePopUp = new QComboBox;
  modeRow->addWidget(doublePinyinModePopUp);
  layout->addWidget(mode);

  auto* fuzzy = new QGroupBox(zvui::localized(QStringLiteral("FuzzyPinyin")));
  auto* grid = new QGridLayout(fuzzy);
  int i = 0;
  // The grid has four columns: for the 11 pairs, i / 4 and i % 4 fill rows 0 and 1 fully and put i
  // = 8..10 in row 2.
  for (const FuzzyPair& pair : kFuzzy) {
    auto* box = new QCheckBox(QString::fromLatin1(pair.title));
    box->setProperty("tag", pair.bit);
    grid->addWidget(box, i / 4, i % 4);
    fuzzyBoxes.push_back(box);
    // The box is captured so the handler can read that box's own tag.
    connect(box, &QCheckBox::clicked, this, [this, box] { setMoHuPy_Items(box); });
    ++i;
  }
  layout->addWidget(fuzzy);
  layout->addStretch();

  // idClicked and activated fire only on user action, not on the setChecked and setCurrentIndex
  // calls in updateControls, so a reload sends no preference changes.
  connect(m_ctrPyMode, &QButtonGroup::idClicked, this, &ZVCommomSet::setRadio_PinYinMode);
  connect(doublePinyinModePopUp, &QComboBox::activated, this, &ZVCommomSet::setDoublePinyinMode);
  reloadPreSet();
}

QStringList ZVCommomSet::engineSchemes() {
  QStringList found;
  // The engine reads a scheme from the user's folder first, then from the
  // installed rules.
  for (const QString& base : {GetUserImPath(), JXFolders::resources() + QLatin1Char('/')}) {
    // Only plain files are listed, sorted by name.
    const QStringList files =
        QDir(base + QStringLiteral("ShuangPinSchemes")).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QString& file : files.mid(0, kMaxSchemesPerFolder)) {
      // chopped(4) strips ".ini", so "MS2003.ini" gives "MS2003". The contains check keeps a name
      // found in both folders once.
      const QString name = file.chopped(4);
      if (!name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !found.contains(name)) found << name;
    }
  }
  // Example: found = {ABC, Custom, Zevra} gives {Zevra, ABC, Custom}: known names first in
  // kKnownSchemes order, then the rest.
  QStringList schemes;
  for (const QString& name : kKnownSchemes)
    if (found.contains(name)) schemes << name;
  for (const QString& name : found)
    if (!schemes.contains(name)) schemes << name;
  // The default is what the engine types with whatever the folders hold.
  if (!schemes.contains(kDefaultScheme)) schemes.prepend(kDefaultScheme);
  return schemes;
}

// The max turns a -1 into row 0, for instance when neither the name nor the default is in the
// list.
int ZVCommomSet::spIndexFromName(const QString& name) const {
  // A scheme the engine does not have is typed as its default.
  const qsizetype index = m_schemes.indexOf(name);
  return int(std::max<qsizetype>(0, index >= 0 ? index : m_schemes.indexOf(kDefaultScheme)));
}
// value() returns the default for an out-of-range index such as -1.
QString ZVCommomSet::spNameFromIndex(int index) const { return m_schemes.value(index, kDefaultScheme); }

void ZVCommomSet::reloadPreSet() {
  const QStringList schemes = engineSchemes();
  // The popup is rebuilt only when the scheme list changed. updateControls then sets the current
  // row again either way.
  if (schemes != m_schemes) {
    m_schemes = schemes;
    doublePinyinModePopUp->clear();
    for (const QString& s : m_schemes) doublePinyinModePopUp->addItem(zvui::localized(s));
  }
  readSetFromPreDict();
  updateControls();
}

void ZVCommomSet::readSetFromPreDict() {
  const QVariantMap& pre = m_delegate->preDict();
  const int mode = zvui::intValue(pre.value(zvprefkey::kPinYinMode));
  // Any stored mode other than 0 or 1 becomes full pinyin, so button(m_pyMode) in updateControls
  // always finds a button.
  m_pyMode = mode == 0 || mode == 1 ? mode : 0;
  m_nIndexImg = spIndexFromName(pre.value(zvprefkey::kSpChemeName).toString());
  m_fuzzy = zvui::intValue(pre.value(zvprefkey::kFuzzyCode));
}

void ZVCommomSet::updateControls() {
  m_ctrPyMode->button(m_pyMode)->setChecked(true);
  doublePinyinModePopUp->setEnabled(m_pyMode == 1);
  doublePinyinModePopUp->setCurrentIndex(m_nIndexImg);
  // A box is checked when its bit is set; a mask of 0x5 checks "z = zh" and "s = sh".
  for (QCheckBox* box : fuzzyBoxes) box->setChecked(m_fuzzy & box->property("tag").toInt());
}

void ZVCommomSet::setRadio_PinYinMode(int column) {
  // Any nonzero id counts as double pinyin.
  m_pyMode = column != 0 ? 1 : 0;
  doublePinyinModePopUp->setEnabled(m_pyMode == 1);
  m_delegate->changePreferenceSet({{zvprefkey::kPinYinMode, QString::number(m_pyMode)}});
}

void ZVCommomSet::setDoublePinyinMode(int index) {
  // The stored preference is the scheme's name, not its row, so it survives a reordered popup.
  m_nIndexImg = index;
  m_delegate->changePreferenceSet({{zvprefkey::kSpChemeName, spNameFromIndex(index)}});
}

void ZVCommomSet::setMoHuPy_Items(QCheckBox* box) {
  const int bit = box->property("tag").toInt();
  // Only this box's bit changes, and other bits stay as read. Example: a mask of 0x9 with "l = n"
  // unchecked becomes 0x1 and is sent as "1".
  if (box->isChecked())
    m_fuzzy |= bit;
  else
    m_fuzzy &= ~bit;
  m_delegate->changePreferenceSet({{zvprefkey::kFuzzyCode, QString::number(m_fuzzy)}});
}
