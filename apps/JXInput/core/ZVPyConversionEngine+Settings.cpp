// ZVPyConversionEngine: the settings that also change the composition's
// modes or display (the rest are forwarded to ZVEngineSettings), the mode
// switches, the client codes, the automatic space and the process-wide
// symbol tables (punctuation, full width, user substitutions, the
// applications that start in English).
#include "ZVPyConversionEngine.h"

#include "ZVCompositionObserver.h"
#include "apps/JXInput/services/NotifyServer.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVListFiles.h"
#include "common/ZVPreferenceLauncher.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "core_bridge.h"

#include <optional>
#include <utility>

namespace {

// Tables shared by every client session, built on first use.
struct SymbolTables {
  std::optional<QVariantMap> symbolDict;  // the symbol-set dictionary
  // Full-width tables: English, traditional, simplified; built once.
  bool quanJiaoLoaded = false;
  QVariantMap engQuanJiao, fanQuanJiao, jianQuanJiao;
  QSet<QChar> engQuanJiaoChars, fanQuanJiaoChars, jianQuanJiaoChars;
  const QVariantMap* quanJiaoPick = nullptr;
  const QSet<QChar>* quanJiaoPickChars = nullptr;
  // User substitutions.
  std::optional<QVariantMap> symbolSub;
  QSet<QChar> symbolSubChars;
  // Applications that start in English.
  std::optional<QStringList> autoEngIds;
  // Temporary symbol switch.
  uint8_t tempState = 0;
  bool tempValue = false;
  bool canPageDown = false;
};

SymbolTables& tables() {
  static SymbolTables t;
  return t;
}

const QVariantMap& emptyMap() {
  static const QVariantMap m;
  return m;
}

const QVariantMap& symbolSet() {
  SymbolTables& t = tables();
  if (!t.symbolDict) t.symbolDict = ZVGetSymbolSet(ZVStatistician::getSynUserPath()).value_or(QVariantMap{});
  return *t.symbolDict;
}

// The sub-table `key` of the symbol set, or null when there is none.
const QVariantMap* subTable(const QString& key) {
  const QVariantMap& set = symbolSet();
  const auto it = set.constFind(key);
  if (it == set.constEnd() || it->typeId() != QMetaType::QVariantMap) return nullptr;
  return static_cast<const QVariantMap*>(it->constData());
}

QSet<QChar> keyCharacters(const QVariantMap& table) {
  QSet<QChar> chars;
  for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
    for (QChar c : it.key()) chars.insert(c);
  }
  return chars;
}

// `base` with the full-width digits and then letters merged in.
QVariantMap withDigitsAndLetters(const QString& base) {
  QVariantMap table;
  for (const QString& key : {base, QStringLiteral("num-quan"), QStringLiteral("let-quan")}) {
    if (const QVariantMap* sub = subTable(key)) table.insert(*sub);
  }
  return table;
}

void loadQuanJiaoSymbol() {
  SymbolTables& t = tables();
  if (t.quanJiaoLoaded) return;
  t.engQuanJiao = withDigitsAndLetters(QStringLiteral("eng-quan"));
  t.fanQuanJiao = withDigitsAndLetters(QStringLiteral("fan-quan"));
  t.jianQuanJiao = withDigitsAndLetters(QStringLiteral("jian-quan"));
  t.engQuanJiaoChars = keyCharacters(t.engQuanJiao);
  t.fanQuanJiaoChars = keyCharacters(t.fanQuanJiao);
  t.jianQuanJiaoChars = keyCharacters(t.jianQuanJiao);
  t.quanJiaoLoaded = true;
}

bool isChecked(const QVariantMap& item) { return item.value(QStringLiteral("isCheck")).toBool(); }

// Class of a character for the automatic space: 1 Latin letter, 2 Chinese.
int charClass(QChar c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return 1;
  if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA4) return 2;
  return 0;
}

// Client bundle identifiers and the codes the engine knows them by.
struct ModuleCode {
  const char* identifier;
  const char* code;
  bool contains;
};
constexpr ModuleCode kModuleCodes[] = {
    {"com.kelvane.jx", "0", false},
    {"com.apple.Safari", "1", false},
    {"com.apple.mail", "2", false},
    {"com.microsoft.Word", "3", false},
    {"com.microsoft.Excel", "4", false},
    {"com.microsoft.Powerpoint", "5", false},
    {"com.microsoft.Outlook", "6", false},
    {"com.apple.iWork.Pages", "7", false},
    {"com.apple.iWork.Numbers", "8", false},
    {"com.apple.iWork.Keynote", "9", false},
    {"com.google.Chrome", "10", false},
    {"org.mozilla.firefox", "11", false},
    {"com.adobe.Photoshop", "12", false},
    {"com.adobe.InDesign", "13", false},
    {"com.adobe.illustrator", "14", false},
    {"com.apple.Stickies", "15", false},
    {"com.apple.iChat", "17", false},
    {"Xcode", "18", true},
    {"com.apple.Terminal", "19", false},
    {"axure", "20", true},
    {"com.omnigroup.OmniGraffle", "21", false},
    {"com.kelvane.RARivizud", "22", false},
    {"com.apple.TextEdit", "23", false},
};

}  // namespace

// ---- settings ------------------------------------------------------------------------

void ZVPyConversionEngine::setKeyEngHelper(int v) {
  m_settings.setKeyEngHelper(v);
  envChange();
}

// The defaults also set the current state; their getters leave it alone.
void ZVPyConversionEngine::setDefaultJianFan(int v) {
  m_isFanTi = v != 0;
  m_settings.setDefaultJianFan(v);
}

void ZVPyConversionEngine::setDefaultShape(int v) {
  m_isQuanJiao = v != 0;
  m_settings.setDefaultShape(v);
}

void ZVPyConversionEngine::setCompStyle(int v) {
  m_settings.setCompStyle(v);
  if (m_observer != nullptr) m_observer->compositionChanged();
}

void ZVPyConversionEngine::setPageDown(bool v) { tables().canPageDown = v; }
bool ZVPyConversionEngine::canPageDown() { return tables().canPageDown; }

namespace {
QPointF g_padCursorPoint;
}
void ZVPyConversionEngine::setPadCursorPoint(const QPointF& point) { g_padCursorPoint = point; }
QPointF ZVPyConversionEngine::padCursorPoint() { return g_padCursorPoint; }

void ZVPyConversionEngine::reSetFanTi() { m_isFanTi = core_defaultJianFan() != 0; }
void ZVPyConversionEngine::reSetQuanBanJiao() { m_isQuanJiao = core_defaultShape() != 0; }

bool ZVPyConversionEngine::isCommitByReturn() { return std::exchange(m_isCommtiByReturn, false); }

// ---- engine forwards -------------------------------------------------------------------

void ZVPyConversionEngine::combine_user_dict(i_combineSender* sender) { core_combine_user_dict(sender); }
void ZVPyConversionEngine::update_scd(i_scdUpdateDelegate* delegate) { core_update_scd(delegate); }
int ZVPyConversionEngine::get_word_num_user_dict() { return core_get_word_num_user_dict(); }
void ZVPyConversionEngine::switch_current_user(quint32 userId) { core_switch_current_user(userId); }
int ZVPyConversionEngine::get_current_user() { return core_get_current_user(); }
void ZVPyConversionEngine::change_abbr() { core_change_abbr(); }
void ZVPyConversionEngine::change_ext() { core_change_ext(); }
uint8_t ZVPyConversionEngine::quirkvelvetdingbat() { return core_quirkvelvetdingbat() ? 1 : 0; }

void ZVPyConversionEngine::remove_fat() { core_remove_fat(3145728, 2621440, 60000, false); }

// The usage-event log is kept only while the user-experience plan is on.
void ZVPyConversionEngine::saveDBG() {
  if (m_settings.mirror().keyAddPlanSwitch == 1) core_save_DBG();
}
void ZVPyConversionEngine::addDBGpk(int value) {
  if (m_settings.mirror().keyAddPlanSwitch == 1) core_addDBG_pk(value);
}

// ---- client, modes and tables ------------------------------------------------------------

void ZVPyConversionEngine::setModuleName(const QString& bundleIdentifier) {
  m_bundleIdentifier = bundleIdentifier;
  QString code = bundleIdentifier;
  for (const ModuleCode& rule : kModuleCodes) {
    const QString id = QString::fromLatin1(rule.identifier);
    if (rule.contains ? bundleIdentifier.contains(id) : bundleIdentifier == id) {
      code = QString::fromLatin1(rule.code);
      if (code == u"0") ZVStatistician::sharedInstance().setFloatValue(1.0, QStringLiteral("hmq"));
      break;
    }
  }
  core_set_moduleName(code);
}

// The Caps Lock key comes as the latest key event reported it (the desktop
// gives an input method no other reading); the login window and the
// security agent read off.
bool ZVPyConversionEngine::capsLockState(bool keyCapsLock) const {
  if (m_bundleIdentifier.isEmpty()) return false;
  const QString id = m_bundleIdentifier.toLower();
  if (id == u"com.apple.loginwindow" || id == u"com.apple.securityagent") return false;
  return keyCapsLock;
}

bool ZVPyConversionEngine::isChUseCnMode() {
  const SymbolTables& t = tables();
  return t.tempState != 0 ? t.tempValue : m_settings.mirror().chUseCnSymbol;
}

void ZVPyConversionEngine::setTempCnEnSymbolState(uint8_t s) {
  SymbolTables& t = tables();
  if (s == 1) t.tempValue = t.tempState == 0 ? !m_settings.mirror().chUseCnSymbol : !t.tempValue;
  t.tempState = s;
}

// Sending the whole preference set needs the distributed-object server's
// report of it, which this program does not vend yet; nothing is sent.
// Tells the preferences program the whole preference set, in the form of
// its window request.
void ZVPyConversionEngine::envChange() {
  SendDistributedNotification(zvnotice::kEnvChange,
                              ZVPreferenceNotificationInfo(NotifyServer().preferencesInZevraInput()));
}

const QVariantMap* ZVPyConversionEngine::currentSymbolDict() {
  if (m_isEngMode) return m_isQuanJiao ? subTable(QStringLiteral("eng-quan")) : nullptr;
  if (m_isFanTi) return subTable(m_isQuanJiao ? QStringLiteral("fan-quan") : QStringLiteral("fan-ban"));
  return subTable(m_isQuanJiao ? QStringLiteral("jian-quan") : QStringLiteral("jian-ban"));
}

const QVariantMap& ZVPyConversionEngine::engSymbolDict() {
  const QVariantMap* table = subTable(QStringLiteral("eng-quan"));
  return table ? *table : emptyMap();
}

void ZVPyConversionEngine::reloadSymbolDict() { tables().symbolDict.reset(); }

const QVariantMap& ZVPyConversionEngine::quanJiaoSymbol() {
  loadQuanJiaoSymbol();
  SymbolTables& t = tables();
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
  if (!tables().symbolSub) reloadSymbolSub();
  return *tables().symbolSub;
}

const QSet<QChar>& ZVPyConversionEngine::symbolSubCharSet() {
  symbolSubDict();
  return tables().symbolSubChars;
}

bool ZVPyConversionEngine::isSymbolSub() { return !symbolSubDict().isEmpty(); }

void ZVPyConversionEngine::reloadSymbolSub() {
  QVariantMap table;
  const QVariantList list = ZVGetSymbolSubsituteArray(ZVStatistician::getSynUserPath()).value_or(QVariantList{});
  for (const QVariant& element : list) {
    const QVariantMap item = element.toMap();
    if (isChecked(item))
      table.insert(item.value(QStringLiteral("key")).toString(), item.value(QStringLiteral("value")));
  }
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
    if (isChecked(item) && !ids.contains(id)) ids.append(id);
  }
  tables().autoEngIds = std::move(ids);
}

const QStringList& ZVPyConversionEngine::forbidEnHelperArray() {
  if (!m_forbidEnHelperLoaded) {
    m_forbidEnHelperArray.clear();
    for (const QVariant& id : ZVGetForbidEnHelperArray().value_or(QVariantList{}))
      m_forbidEnHelperArray.append(id.toString());
    m_forbidEnHelperLoaded = true;
  }
  return m_forbidEnHelperArray;
}

// A space goes between a Chinese commit and a following Latin word, and
// the other way round, while automatic spaces are on.
bool ZVPyConversionEngine::shouldInsetSpacesWithInsertStr(const QString& t) {
  if (m_settings.mirror().autoSpaces == 0 || t.isEmpty()) return false;
  const int first = charClass(t.front());
  const bool space = (first == 1 && m_lastCommitType == 2) || (first == 2 && m_lastCommitType == 1);
  m_lastCommitType = charClass(t.back());
  return space;
}

bool ZVPyConversionEngine::isZh(const QString& s) {
  for (QChar c : s) {
    if (charClass(c) == 2) return true;
  }
  return false;
}

// The engine keeps the font as a name and a whole point size; "动态字体"
// names the dynamic font.
void ZVPyConversionEngine::setCurrentFont(const std::optional<QFont>& font) {
  if (!font || font->family().isEmpty()) {
    core_set_currentFont(QStringLiteral("动态字体"), font ? font->pointSizeF() : 16);
    return;
  }
  core_set_currentFont(font->family(), font->pointSizeF());
}

std::optional<QFont> ZVPyConversionEngine::currentFont() const {
  const QString name = core_currentFontName();
  if (name.isEmpty()) return std::nullopt;
  QFont font(name);
  const int size = core_currentFontSize();
  if (size > 0) font.setPointSize(size);
  return font;
}
