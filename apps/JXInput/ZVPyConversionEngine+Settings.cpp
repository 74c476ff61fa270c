// ZVPyConversionEngine: the engine settings (each written through its core_
// function and mirrored where the input method reads it often), the mode
// switches, the client codes, the automatic space and the process-wide
// symbol tables (punctuation, full width, user substitutions, the
// applications that start in English).
#include "ZVPyConversionEngine.h"

#include "CandidatesWindow.h"
#include "ZVListFiles.h"
#include "ZVStatistician.h"
#include "ZevraInputController.h"
#include "core_bridge.h"

#include <optional>
#include <utility>

namespace {

// Tables shared by every client session, built on first use.
struct SymbolTables {
  // The symbol-set dictionary, read from the user sync path on first use. reloadSymbolDict empties
  // it, so the next subTable call reads it again.
  std::optional<QVariantMap> symbolDict;  // the symbol-set dictionary
  // Full-width tables: English, traditional, simplified; built once.
  bool quanJiaoLoaded = false;
  QVariantMap engQuanJiao, fanQuanJiao, jianQuanJiao;
  QSet<QChar> engQuanJiaoChars, fanQuanJiaoChars, jianQuanJiaoChars;
  // These point at whichever full-width table and key set quanJiaoSymbol picked last. They refer
  // into this same static struct, so they stay valid for the whole process.
  const QVariantMap* quanJiaoPick = nullptr;
  const QSet<QChar>* quanJiaoPickChars = nullptr;
  // User substitutions.
  std::optional<QVariantMap> symbolSub;
  // Every character found in any substitution key; it is rebuilt together with symbolSub.
  QSet<QChar> symbolSubChars;
  // Applications that start in English.
  std::optional<QStringList> autoEngIds;
  // Temporary symbol switch.
  uint8_t tempState = 0;
  // tempState 0 means no temporary override. Any other value makes isChUseCnMode return tempValue
  // in place of the engine's Chinese-symbol mode.
  bool tempValue = false;
  // The flag stored by setPageDown. It lives in these shared tables, not in an engine instance or
  // the core.
  bool canPageDown = false;
};

// A function-local static, built on the first call, shared by every engine instance, with no
// locking.
SymbolTables& tables() {
  static SymbolTables t;
  return t;
}

// Handed out by reference when a table is missing, so callers always get a valid map.
const QVariantMap& emptyMap() {
  static const QVariantMap m;
  return m;
}

const QVariantMap& symbolSet() {
  SymbolTables& t = tables();
  // A failed read is cached as an empty map too, so it is not retried until reloadSymbolDict.
  if (!t.symbolDict) t.symbolDict = ZVGetSymbolSet(ZVStatistician::getSynUserPath()).value_or(QVariantMap{});
  return *t.symbolDict;
}

// The sub-table `key` of the symbol set, or null when there is none.
const QVariantMap* subTable(const QString& key) {
  const QVariantMap& set = symbolSet();
  const auto it = set.constFind(key);
  // Only entries holding a nested map count; a present key of another type is treated as absent.
  // The returned pointer aims into the cached dictionary and stays valid only until
  // reloadSymbolDict resets it.
  if (it == set.constEnd() || it->typeId() != QMetaType::QVariantMap) return nullptr;
  return static_cast<const QVariantMap*>(it->constData());
}

QSet<QChar> keyCharacters(const QVariantMap& table) {
  QSet<QChar> chars;
  for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
    // Adds every character of every key, so a key of several characters adds all of them. For
    // example, keys "ab" and "b" give {a, b}.
    for (QChar c : it.key()) chars.insert(c);
  }
  return chars;
}

// `base` with the full-width digits and then letters merged in.
QVariantMap withDigitsAndLetters(const QString& base) {
  QVariantMap table;
  // Missing tables are skipped. Inserting a map replaces the values of equal keys, so letters
  // override digits and both override the base table.
  for (const QString& key : {base, QStringLiteral("num-quan"), QStringLiteral("let-quan")}) {
    if (const QVariantMap* sub = subTable(key)) table.insert(*sub);
  }
  return table;
}

void loadQuanJiaoSymbol() {
  SymbolTables& t = tables();
  // Built once per process from copies of the sub-tables; reloadSymbolDict does not rebuild them.
  if (t.quanJiaoLoaded) return;
  t.engQuanJiao = withDigitsAndLetters(QStringLiteral("eng-quan"));
  t.fanQuanJiao = withDigitsAndLetters(QStringLiteral("fan-quan"));
  t.jianQuanJiao = withDigitsAndLetters(QStringLiteral("jian-quan"));
  t.engQuanJiaoChars = keyCharacters(t.engQuanJiao);
  t.fanQuanJiaoChars = keyCharacters(t.fanQuanJiao);
  t.jianQuanJiaoChars = keyCharacters(t.jianQuanJiao);
  t.quanJiaoLoaded = true;
}

// An item counts only when its isCheck value converts to true; a missing key reads as false.
bool isChecked(const QVariantMap& item) { return item.value(QStringLiteral("isCheck")).toBool(); }

// Class of a character for the automatic space: 1 Latin letter, 2 Chinese.
int charClass(QChar c) {
  // Only ASCII letters are class 1 and only code points 0x4E00 to 0x9FA4 are class 2. Digits,
  // punctuation and everything else are 0.
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return 1;
  if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA4) return 2;
  return 0;
}

// Client bundle identifiers and the codes the engine knows them by.
struct ModuleCode {
  const char* identifier;
  const char* code;
  // When true, the identifier only has to appear inside the bundle id; otherwise the two must be
  // equal.
  bool contains;
};
// Searched in order, and the first match wins. The codes are strings passed straight to the
// engine.
constexpr ModuleCode kModuleCodes[] = {
    {"com.kelvane.jx", "0", false},           {"com.apple.Safari", "1", false},
    {"com.apple.mail", "2", false},           {"com.microsoft.Word", "3", false},
    {"com.microsoft.Excel", "4", false},      {"com.microsoft.Powerpoint", "5", false},
    {"com.microsoft.Outlook", "6", false},    {"com.apple.iWork.Pages", "7", false},
    {"com.apple.iWork.Numbers", "8", false},  {"com.apple.iWork.Keynote", "9", false},
    {"com.google.Chrome", "10", false},       {"org.mozilla.firefox", "11", false},
    {"com.adobe.Photoshop", "12", false},     {"com.adobe.InDesign", "13", false},
    {"com.adobe.illustrator", "14", false},   {"com.apple.Stickies", "15", false},
    {"com.apple.iChat", "17", false},         {"Xcode", "18", true},
    {"com.apple.Terminal", "19", false},      {"axure", "20", true},
    {"com.omnigroup.OmniGraffle", "21", false}, {"com.kelvane.RARivizud", "22", false},
    {"com.apple.TextEdit", "23", false},
};

}  // namespace

// ---- settings ------------------------------------------------------------------------

void ZVPyConversionEngine::setFuzzyCode(int v) { core_set_fuzzy(v); }
int ZVPyConversionEngine::fuzzyCode() { return core_get_fuzzy(); }

// The setters in this section store the value in the member the input method reads and then write
// it to the core. The getters read the core and refresh the member before returning, so a change
// made in the core is seen on the next read.
void ZVPyConversionEngine::setPinYinMode(int v) {
  m_pyMode = v;
  core_set_pyMode(v);
}
int ZVPyConversionEngine::pinYinMode() { return m_pyMode = core_pyMode(); }

void ZVPyConversionEngine::setSpChemeName(const QString& v) {
  m_spSchemeName = v;
  core_set_spSchemeName(v);
}
QString ZVPyConversionEngine::spSchemeName() { return m_spSchemeName = core_spSchemeName(); }

void ZVPyConversionEngine::setSpUseQuanPin(int v) {
  // Only the low 8 bits are kept here, while the core gets a boolean. For example, 256 stores 0
  // here but sends true.
  m_spUseQuanPin = v & 0xFF;
  core_set_spUseQuanPin(v != 0);
}
int ZVPyConversionEngine::spUseQuanPin() { return m_spUseQuanPin = core_spUseQuanPin(); }

void ZVPyConversionEngine::setCandPageSize(quint32 v) {
  m_candidatePageSize = v;
  core_set_pageSize(static_cast<int>(v));
}
quint32 ZVPyConversionEngine::candPageSize() { return m_candidatePageSize = static_cast<quint32>(core_pageSize()); }

void ZVPyConversionEngine::setChUseCnSymbol(bool v) {
  m_isCnUseCnSymbolMode = v;
  core_set_defaultSymbol(v);
}
bool ZVPyConversionEngine::chUseCnSymbol() { return m_isCnUseCnSymbolMode = core_defaultSymbol(); }

void ZVPyConversionEngine::setKeyPressValue(quint32 v) {
  m_setKeyValue = v;
  core_set_keyPressValue(static_cast<int>(v));
}
quint32 ZVPyConversionEngine::keyPressValue() { return m_setKeyValue = static_cast<quint32>(core_keyPressValue()); }

void ZVPyConversionEngine::setKeyEnCnSwitch(quint32 v) {
  m_keyEnCnSwitch = v;
  core_set_keyEnCnSwitch(static_cast<int>(v));
}
quint32 ZVPyConversionEngine::keyEnCnSwitch() {
  return m_keyEnCnSwitch = static_cast<quint32>(core_keyEnCnSwitch());
}

void ZVPyConversionEngine::setKeyAddPlanSwitch(quint32 v) {
  m_keyAddPlanSwitch = v;
  core_set_keyAddPlanSwitch(static_cast<int>(v));
}
quint32 ZVPyConversionEngine::keyAddPlanSwitch() {
  return m_keyAddPlanSwitch = static_cast<quint32>(core_keyAddPlanSwitch());
}

void ZVPyConversionEngine::setKeyGrowlSwitch(quint32 v) {
  m_keyGrowlSwitch = v;
  core_set_keyGrowlSwitch(static_cast<int>(v));
}
quint32 ZVPyConversionEngine::keyGrowlSwitch() {
  return m_keyGrowlSwitch = static_cast<quint32>(core_keyGrowlSwitch());
}

void ZVPyConversionEngine::setKeyNotiSwitch(quint32 v) {
  m_keyNotiSwitch = v;
  core_set_keyNotiSwitch(static_cast<int>(v));
}
quint32 ZVPyConversionEngine::keyNotiSwitch() { return m_keyNotiSwitch = static_cast<quint32>(core_keyNotiSwitch()); }

void ZVPyConversionEngine::setKeyQuanBanSwitch(int v) {
  // The member keeps only whether the switch is non-zero, while the core gets the value as given.
  m_isQuanBanSwitchOn = v != 0;
  core_set_keyQuanBanSwitch(v);
}
int ZVPyConversionEngine::keyQuanBanSwitch() {
  // Unlike the other getters, this one returns the core's value itself rather than the narrowed
  // member.
  const int v = core_keyQuanBanSwitch();
  m_isQuanBanSwitchOn = v != 0;
  return v;
}

void ZVPyConversionEngine::setKeyboardName(const QString& v) {
  m_keyboardName = v;
  core_set_keyboardName(v);
}
QString ZVPyConversionEngine::keyboardName() { return m_keyboardName = core_keyboardName(); }

void ZVPyConversionEngine::setKeyEmojiSwitch(quint32 v) {
  m_keyEmojiSwitch = v;
  core_set_keyEmojiSwitch(static_cast<int>(v));
}

void ZVPyConversionEngine::setKeyJianFanSwitch(int v) {
  m_isJianFanSwitch = v;
  core_setKeyJianFanSwitch(v);
}

void ZVPyConversionEngine::setKeyAutoSpaces(int v) {
  m_autoSpaces = v;
  core_setKeyAutoSpaces(v);
}

void ZVPyConversionEngine::setKeyEngHelper(int v) {
  m_engHelper = v;
  core_setKeyEngHelper(v);
  // Of the setters shown, only this one calls envChange after writing the core.
  envChange();
}

void ZVPyConversionEngine::setKeyEngHelperSet(int v) {
  m_engHelperSet = v;
  core_setKeyMacEngHelperSet(v);
}

void ZVPyConversionEngine::setKeyMaciCloudSync(int v) {
  m_iCloudSet = v;
  core_setKeyMaciCloudSync(v);
}

void ZVPyConversionEngine::setKeyMacEngHelperView(int v) {
  m_engHelperView = v;
  core_setKeyMacEngHelperView(v);
}

void ZVPyConversionEngine::setKeyTempCnEnSymbolSwitch(quint32 v) {
  m_keyTempCnEnSymbolSwitch = v;
  core_set_keyTempCnEnSymbolSwitch(static_cast<int>(v));
}

// The defaults also set the current state; their getters leave it alone.
void ZVPyConversionEngine::setDefaultJianFan(int v) {
  m_isFanTi = v != 0;
  core_set_defaultJianFan(v);
}
// Returns the core's default and leaves m_isFanTi alone; reSetFanTi re-derives the member from
// this default.
int ZVPyConversionEngine::defaultJianFan() { return core_defaultJianFan(); }

void ZVPyConversionEngine::setDefaultShape(int v) {
  m_isQuanJiao = v != 0;
  core_set_defaultShape(v);
}
int ZVPyConversionEngine::defaultShape() { return core_defaultShape(); }

// The Chinese or English default goes only to the core; no member mirrors it.
void ZVPyConversionEngine::setDefaultCnEn(int v) { core_set_defaultCnEn(v); }
int ZVPyConversionEngine::defaultCnEn() { return core_defaultCnEn(); }

void ZVPyConversionEngine::setCompStyle(int v) {
  core_set_compStyle(v);
  // The core is written first, so the shared candidate window already sees the new style when it
  // runs checkCurrentSkin.
  CandidatesWindow::sharedCandidatesWindow().checkCurrentSkin();
}
int ZVPyConversionEngine::compStyle() { return core_compStyle(); }

// These settings have no mirror member: each call goes straight to the core.
void ZVPyConversionEngine::setCurSkinPath(const QString& v) { core_set_curSkinPath(v); }
QString ZVPyConversionEngine::curSkinPath() { return core_curSkinPath(); }
void ZVPyConversionEngine::setUpSoftMode(int v) { core_set_upSoftMode(v); }
int ZVPyConversionEngine::upSoftMode() { return core_upSoftMode(); }
void ZVPyConversionEngine::setAutoUpSoftTime(int v) { core_set_autoUpSoftTime(v); }
int ZVPyConversionEngine::autoUpSoftTime() { return core_autoUpSoftTime(); }
void ZVPyConversionEngine::setLastAutoUpSoftTime(int v) { core_set_lastAutoUpSoftTime(v); }
int ZVPyConversionEngine::lastAutoUpSoftTime() { return core_lastAutoUpSoftTime(); }
void ZVPyConversionEngine::setAutoPBCounts(int v) { core_set_autoPBCounts(v); }
int ZVPyConversionEngine::autoPBCounts() { return core_autoPBCounts(); }
void ZVPyConversionEngine::setToDaySecondsForAutoPingBack(int v) { core_set_toDaySecondsForAutoPingBack(v); }
int ZVPyConversionEngine::toDaySecondsForAutoPingBack() { return core_toDaySecondsForAutoPingBack(); }
void ZVPyConversionEngine::setPingBackVersion(const QString& v) { core_set_pingBackVersion(v); }
QString ZVPyConversionEngine::pingBackVersion() { return core_pingBackVersion(); }
void ZVPyConversionEngine::setKeyAutoEngMode(int v) { core_set_keyAutoEngMode(v); }
int ZVPyConversionEngine::keyAutoEngMode() { return core_keyAutoEngMode(); }
void ZVPyConversionEngine::setKeyRandomChangeSkinSwitch(int v) { core_set_keyRandomChangeSkinSwitch(v); }
int ZVPyConversionEngine::keyRandomChangeSkinSwith() { return core_KeyRandomChangeSkinSwitch(); }
void ZVPyConversionEngine::setUseCellDict(int v) { core_setUseCellDict(v); }
int ZVPyConversionEngine::useCellDict() { return core_useCellDict(); }

// Kept in the shared tables rather than the core, so every engine instance sees the same flag.
void ZVPyConversionEngine::setPageDown(bool v) { tables().canPageDown = v; }
bool ZVPyConversionEngine::canPageDown() { return tables().canPageDown; }

// Re-derive the current traditional and full-width states from the core's defaults, dropping any
// change made since.
void ZVPyConversionEngine::reSetFanTi() { m_isFanTi = core_defaultJianFan() != 0; }
void ZVPyConversionEngine::reSetQuanBanJiao() { m_isQuanJiao = core_defaultShape() != 0; }

// Reading the commit-by-Return flag also clears it, so each time it is set it reads true once.
bool ZVPyConversionEngine::isCommitByReturn() { return std::exchange(m_isCommtiByReturn, false); }

// ---- engine forwards -------------------------------------------------------------------

void ZVPyConversionEngine::combine_user_dict(i_combineSender* sender) { core_combine_user_dict(sender); }
void ZVPyConversionEngine::update_scd(i_scdUpdateDelegate* delegate) { core_update_scd(delegate); }
int ZVPyConversionEngine::get_word_num_user_dict() { return core_get_word_num_user_dict(); }
void ZVPyConversionEngine::switch_current_user(quint32 userId) { core_switch_current_user(userId); }
int ZVPyConversionEngine::get_current_user() { return core_get_current_user(); }
void ZVPyConversionEngine::change_abbr() { core_change_abbr(); }
void ZVPyConversionEngine::change_ext() { core_change_ext(); }
// Turns the core's answer into 1 or 0.
uint8_t ZVPyConversionEngine::quirkvelvetdingbat() { return core_quirkvelvetdingbat() ? 1 : 0; }

void ZVPyConversionEngine::remove_fat() { core_remove_fat(3145728, 2621440, 60000, false); }

// The usage-event log is kept only while the user-experience plan is on.
void ZVPyConversionEngine::saveDBG() {
  // Both saving and adding are skipped unless the plan-switch member is exactly 1. That member is
  // refreshed by setKeyAddPlanSwitch or keyAddPlanSwitch.
  if (m_keyAddPlanSwitch == 1) core_save_DBG();
}
void ZVPyConversionEngine::addDBGpk(int value) {
  if (m_keyAddPlanSwitch == 1) core_addDBG_pk(value);
}

// ---- client, modes and tables ------------------------------------------------------------

void ZVPyConversionEngine::setModuleName(const QString& bundleIdentifier) {
  m_bundleIdentifier = bundleIdentifier;
  // An unknown identifier is passed to the core unchanged, and a known one is replaced by its
  // code. For example, a bundle id that merely contains a contains-rule entry maps to that entry's
  // code.
  QString code = bundleIdentifier;
  for (const ModuleCode& rule : kModuleCodes) {
    const QString id = QString::fromLatin1(rule.identifier);
    if (rule.contains ? bundleIdentifier.contains(id) : bundleIdentifier == id) {
      code = QString::fromLatin1(rule.code);
      // Code "0" also sets the statistician's hmq value to 1.0 before the search stops.
      if (code == u"0") ZVStatistician::sharedInstance().setFloatValue(1.0, QStringLiteral("hmq"));
      break;
    }
  }
  core_set_moduleName(code);
}

// The Caps Lock key as the latest key event reported it (the desktop gives
// an input method no other reading); the login window and the security
// agent read off.
bool ZVPyConversionEngine::capsLockState() {
  if (m_bundleIdentifier.isEmpty()) return false;
  // The match is made on the lowercased id, so case does not matter; an empty identifier has
  // already read as off.
  const QString id = m_bundleIdentifier.toLower();
  if (id == u"com.apple.loginwindow" || id == u"com.apple.securityagent") return false;
  return ZevraInputController::m_capsOn;
}

bool ZVPyConversionEngine::isChUseCnMode() {
  const SymbolTables& t = tables();
  // While a temporary state is set, its value replaces the engine's Chinese-symbol mode.
  return t.tempState != 0 ? t.tempValue : m_isCnUseCnSymbolMode;
}

void ZVPyConversionEngine::setTempCnEnSymbolState(uint8_t s) {
  SymbolTables& t = tables();
  // State 1 toggles. With no override it starts at the opposite of the default, and a repeated 1
  // flips the override again; any other state keeps tempValue. With a default of true: 1 gives
  // false, 1 again gives true, and 0 goes back to the default.
  if (s == 1) t.tempValue = t.tempState == 0 ? !m_isCnUseCnSymbolMode : !t.tempValue;
  t.tempState = s;
}

// Sending the whole preference set needs the distributed-object server's
// report of it, which this program does not vend yet; nothing is sent.
void ZVPyConversionEngine::envChange() {}

const QVariantMap* ZVPyConversionEngine::currentSymbolDict() {
  // English mode has no half-width table, so it returns null unless full width is on. Other modes
  // pick the traditional or simplified table by width. The pointer refers into the cached symbol
  // set.
  if (m_isEngMode) return m_isQuanJiao ? subTable(QStringLiteral("eng-quan")) : nullptr;
  if (m_isFanTi) return subTable(m_isQuanJiao ? QStringLiteral("fan-quan") : QStringLiteral("fan-ban"));
  return subTable(m_isQuanJiao ? QStringLiteral("jian-quan") : QStringLiteral("jian-ban"));
}

const QVariantMap& ZVPyConversionEngine::engSymbolDict() {
  const QVariantMap* table = subTable(QStringLiteral("eng-quan"));
  // A missing English full-width table gives the shared empty map rather than null.
  return table ? *table : emptyMap();
}

// Only drops the cache; the next read loads the set again from the user path.
void ZVPyConversionEngine::reloadSymbolDict() { tables().symbolDict.reset(); }

const QVariantMap& ZVPyConversionEngine::quanJiaoSymbol() {
  loadQuanJiaoSymbol();
  SymbolTables& t = tables();
  // The pick is made on every call, so a mode switch takes effect on the next call. quanJiaoChar
  // calls this first, so its key set matches the same pick.
  if (m_isEngMode) {
    t.quanJiaoPick = &t.engQuanJiao;
    t.quanJiaoPickChars = &t.engQuanJiaoChars;
  } else if (m_isFanTi) {
    t.quanJiaoPick = &t.fanQuanJiao;
    t.quanJiaoPickChars = &t.fanQuanJiaoChars;
  } else {
    t.quanJiaoPick = &t.jianQuanJiao;
    t.quanJiaoPickChars = &t.jianQuanJiaoChars;
  }
  return *t.quanJiaoPick;
}

const QSet<QChar>& ZVPyConversionEngine::quanJiaoChar() {
  quanJiaoSymbol();
  return *tables().quanJiaoPickChars;
}

const QVariantMap& ZVPyConversionEngine::engQuanJiaoSymbol() {
  loadQuanJiaoSymbol();
  return tables().engQuanJiao;
}

const QSet<QChar>& ZVPyConversionEngine::engQuanJiaoChar() {
  loadQuanJiaoSymbol();
  return tables().engQuanJiaoChars;
}

const QVariantMap& ZVPyConversionEngine::symbolSubDict() {
  // Loaded on first use; after that, only an explicit reloadSymbolSub rebuilds it.
  if (!tables().symbolSub) reloadSymbolSub();
  return *tables().symbolSub;
}

const QSet<QChar>& ZVPyConversionEngine::symbolSubCharSet() {
  // Called for its side effect: it makes sure the key set has been built.
  symbolSubDict();
  return tables().symbolSubChars;
}

bool ZVPyConversionEngine::isSymbolSub() { return !symbolSubDict().isEmpty(); }

void ZVPyConversionEngine::reloadSymbolSub() {
  QVariantMap table;
  // A failed read gives an empty list, so the substitutions become empty rather than keeping the
  // old ones.
  const QVariantList list = ZVGetSymbolSubsituteArray(ZVStatistician::getSynUserPath()).value_or(QVariantList{});
  for (const QVariant& element : list) {
    const QVariantMap item = element.toMap();
    // Only checked items go into the table, and a later item with the same key replaces an earlier
    // one.
    if (isChecked(item)) table.insert(item.value(QStringLiteral("key")).toString(), item.value(QStringLiteral("value")));
  }
  // The key set and the table are replaced in the same call, so they always describe the same
  // substitutions.
  tables().symbolSubChars = keyCharacters(table);
  tables().symbolSub = std::move(table);
}

const QStringList& ZVPyConversionEngine::autoEngSetIdentifierArray() {
  if (!tables().autoEngIds) reloadAutoEngSetIdentifier();
  return *tables().autoEngIds;
}

void ZVPyConversionEngine::reloadAutoEngSetIdentifier() {
  QStringList ids;
  const QVariantList list = ZVGetAutoEngUserSetArray(ZVStatistician::getSynUserPath()).value_or(QVariantList{});
  for (const QVariant& element : list) {
    const QVariantMap item = element.toMap();
    const QString id = item.value(QStringLiteral("identifier")).toString();
    // Unchecked items and repeated identifiers are dropped, and the first-seen order is kept.
    if (isChecked(item) && !ids.contains(id)) ids.append(id);
  }
  tables().autoEngIds = std::move(ids);
}

const QStringList& ZVPyConversionEngine::forbidEnHelperArray() {
  // Kept per engine instance, unlike the shared tables, and read once; nothing in this file clears
  // the loaded flag.
  if (!m_forbidEnHelperLoaded) {
    m_forbidEnHelperArray.clear();
    for (const QVariant& id : ZVGetForbidEnHelperArray().value_or(QVariantList{})) m_forbidEnHelperArray.append(id.toString());
    m_forbidEnHelperLoaded = true;
  }
  return m_forbidEnHelperArray;
}

// A space goes between a Chinese commit and a following Latin word, and
// the other way round, while automatic spaces are on.
bool ZVPyConversionEngine::shouldInsetSpacesWithInsertStr(const QString& t) {
  // When automatic spaces are off or the text is empty, no space is asked for and the last commit
  // class stays unchanged.
  if (m_autoSpaces == 0 || t.isEmpty()) return false;
  const int first = charClass(t.front());
  // Only a Latin-after-Chinese or Chinese-after-Latin boundary asks for a space, and the class of
  // the text's last character becomes the new reference. For example, after a commit ending in
  // class 2, "Hi" starts with class 1, so a space is asked for and the class becomes 1.
  const bool space = (first == 1 && m_lastCommitType == 2) || (first == 2 && m_lastCommitType == 1);
  m_lastCommitType = charClass(t.back());
  return space;
}

bool ZVPyConversionEngine::isZh(const QString& s) {
  for (QChar c : s) {
    // True as soon as any character is in the class-2 range; empty text gives false.
    if (charClass(c) == 2) return true;
  }
  return false;
}
