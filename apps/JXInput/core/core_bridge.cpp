/*
 * Forwards the Qt side's calls to the engine's py_ functions. Each wrapper turns QString arguments
 * into null-terminated UTF-16 buffers that live for the length of the call and turns returned
 * UTF-16 pointers back into QString; other values pass through unchanged. core_init records its
 * calling thread, and most wrappers then check in debug builds that they run on that same thread.
 * The only shared state is that thread pointer and the recovery listener, which runs through a
 * queued call on the application's event loop. The helpers at the end read and write lstrings:
 * byte buffers headed by a two-byte little-endian byte count.
 */
#include "core_bridge.h"

#include "base/t_error.h"
#include "facade/py_api.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The thread that started the engine; every later call must come from it.
QThread* g_engineThread = nullptr;

// A null thread means core_init has not run yet, so calls made before it pass. Q_ASSERT_X is
// compiled out when QT_NO_DEBUG is defined, so release builds do not check the thread.
void assertEngineThread() {
  Q_ASSERT_X(g_engineThread == nullptr || g_engineThread == QThread::currentThread(), "core_",
             "the engine is called from a second thread");
}

// Copies exactly s.size() UTF-16 units, and std::u16string adds the terminator that c_str()
// exposes. Callers pass wide(x).c_str() straight into a py_ call: the temporary lives until the
// end of that full expression, so the pointer stays valid for the whole call.
std::u16string wide(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

// A null engine pointer becomes a null QString, not an empty one; otherwise the text is read up to
// its terminator.
QString fromWide(const char16_t* s) { return s == nullptr ? QString() : QString::fromUtf16(s); }

}  // namespace

// The thread is recorded before py_init runs, so every later assertion compares against the thread
// that loaded the engine. Calling this again rebinds the check to the new caller.
bool core_init(const QString& sysDir, const QString& userRoot, quint32 userId) {
  g_engineThread = QThread::currentThread();
  return py_init(wide(sysDir).c_str(), wide(userRoot).c_str(), userId);
}

// The refused file and the reason, which the program prints when it cannot
// start (main.cpp); JXInputRestartTest reads the file name from that line.
QString core_last_load_error() {
  assertEngineThread();
  return fromWide(py_last_load_error());
}

namespace {

// The function object is allocated once and never freed, so it still exists when a queued call
// runs late in the program's life.
std::function<void(const QString&)>& recoveryListener() {
  static auto* listener = new std::function<void(const QString&)>();
  return *listener;
}

// The engine's listener, on the loading thread: the report goes to the main
// loop, where the installed listener runs.
void onUserDictRecovered(const char16_t* report) {
  // Without a QCoreApplication there is no event loop to post to, so the report is dropped.
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(
      app,
      [text = fromWide(report)] {
        // The report was copied into a QString when the lambda was built, so the queued call does
        // not rely on the engine's pointer. The listener is read again at run time, so one
        // replaced or cleared in the meantime is respected.
        if (recoveryListener()) recoveryListener()(text);
      },
      Qt::QueuedConnection);
}

}  // namespace

void core_set_user_dict_recovery_listener(std::function<void(const QString& report)> listener) {
  recoveryListener() = std::move(listener);
  // An empty listener unregisters the callback from the engine (nullptr), so the engine has
  // nothing to call.
  py_set_user_dict_recovery_listener(recoveryListener() ? onUserDictRecovered : nullptr);
}

int core_convert_any(const QString& input, t_candEntry** entries, int max, t_cloudParams* cloud,
                     t_cloudJudgeResult* verdict, bool bEnglish, bool bStringInput) {
  assertEngineThread();
  // The buffer is a named local, so the pointer handed to the engine stays valid for the whole
  // conversion.
  std::u16string buffer = wide(input);
  return py_convert_any(buffer.data(), entries, max, cloud, verdict, bEnglish, bStringInput);
}

QString core_jian2fan(const QString& text, int length) {
  // Empty text or a non-positive length returns a null QString without calling the engine or
  // checking the thread.
  if (text.isEmpty() || length <= 0) return QString();
  assertEngineThread();
  // Clamps the length to the text, e.g. 3 characters with length 10 converts 3.
  length = std::min<int>(length, static_cast<int>(text.size()));
  // One extra zeroed unit leaves room for a terminator; the engine is told the capacity is length
  // + 1, and the result keeps only the first length units.
  std::u16string out(static_cast<size_t>(length) + 1, u'\0');
  t_error err;
  py_jian2fan(err, out.data(), length + 1, reinterpret_cast<const char16_t*>(text.utf16()), length);
  return QString(reinterpret_cast<const QChar*>(out.data()), length);
}

bool core_learn_word(const unsigned char* word, const unsigned char* pys) {
  assertEngineThread();
  return py_learn_word(word, pys);
}

void core_learn_word_delay_prepare(const unsigned char* word, const unsigned char* pys) {
  assertEngineThread();
  py_learn_word_delay_prepare(word, pys);
}

bool core_learn_word_delay_submit() {
  assertEngineThread();
  return py_learn_word_delay_submit();
}

void core_learn_word_inputdelete() {
  assertEngineThread();
  py_learn_word_inputdelete();
}

void core_fixfirst_while_learn_word(const QString& input, const unsigned char* word, const unsigned char* pys,
                                    const unsigned char* segs) {
  assertEngineThread();
  py_fixfirst_while_learn_word(wide(input).c_str(), word, pys, segs);
}

void core_add_last_cand(const unsigned char* pys, const unsigned char* word) {
  assertEngineThread();
  py_add_last_cand(pys, word);
}

void core_record_last_cand(t_candEntry* entry) {
  assertEngineThread();
  py_record_last_cand(entry);
}

void core_clear_last_cand() {
  assertEngineThread();
  py_clear_last_cand();
}

bool core_learnWord_fromIcloud(const QString& first, const QString& second) {
  assertEngineThread();
  // Without a passing version check the engine is not asked to learn anything.
  if (!py_checkVersion()) return false;
  // The engine takes the two words in the reverse order: second, then first.
  return py_learn_word_from_iCloud(wide(second).c_str(), wide(first).c_str());
}

void core_save_usr_dict() {
  assertEngineThread();
  py_save_usr_dict();
}

void core_save_usr_dict_keeping_pending() {
  assertEngineThread();
  py_save_usr_dict_keeping_pending();
}

int core_combine_user_dict(i_combineSender* sender) {
  assertEngineThread();
  return py_combine_user_dict(sender);
}

int core_get_word_num_user_dict() {
  assertEngineThread();
  // Starts at 0, so 0 is returned if the engine writes nothing into it.
  int n = 0;
  py_get_word_num_user_dict(&n);
  return n;
}

bool core_remove_fat(quint32 triggerSize, quint32 targetSize, quint32 keep, bool pruneSingleUse) {
  assertEngineThread();
  return py_remove_fat(triggerSize, targetSize, keep, pruneSingleUse);
}

bool core_is_usr_word(const unsigned char* pys, const unsigned char* word) {
  assertEngineThread();
  bool exists = false;
  const QString w = core_lstring_to_nstring(word);
  const bool ok = py_is_usr_word(wide(w).c_str(), pys, &exists);
  return ok && !exists;
}

bool core_is_deleteable(const unsigned char* pys, const unsigned char* word, int freqType) {
  // Only frequency types 1, 5, 7 and 10 can be deleted; any other type returns false before the
  // engine is touched. Among these, a word is deletable only when the engine does not report it as
  // a system word.
  if (freqType != 1 && freqType != 5 && freqType != 7 && freqType != 10) return false;
  assertEngineThread();
  return !py_is_sysword(pys, wide(core_lstring_to_nstring(word)).c_str());
}

bool core_delete_usrword(const unsigned char* pys, const unsigned char* word) {
  assertEngineThread();
  py_delete_usrword(pys, wide(core_lstring_to_nstring(word)).c_str());
  return true;
}

void core_switch_current_user(quint32 userId) {
  assertEngineThread();
  py_switch_current_user(userId);
}

int core_get_current_user() {
  assertEngineThread();
  return py_get_current_user();
}

int core_update_scd(i_scdUpdateDelegate* delegate) {
  assertEngineThread();
  return py_update_scd(0, delegate);
}

int core_change_ext() {
  assertEngineThread();
  return py_change_ext();
}

int core_change_abbr() {
  assertEngineThread();
  return py_change_abbr();
}

void core_setUseCellDict(int v) {
  assertEngineThread();
  py_setUseCellDict(v);
}

int core_useCellDict() {
  assertEngineThread();
  return py_useCellDict();
}

int core_saveAddressDict() { return 0; }
int core_need_import_address() { return 0; }

// Setters and getters that pass their value straight through.
#define JX_CORE_INT_SETTING(setter, getter, pySetter, pyGetter) \
  void setter(int v) {                                          \
    assertEngineThread();                                       \
    pySetter(v);                                                \
  }                                                             \
  int getter() {                                                \
    assertEngineThread();                                       \
    return pyGetter();                                          \
  }
// String settings cross as terminated UTF-16; a null pointer from a getter becomes a null QString.
#define JX_CORE_STRING_SETTING(setter, getter, pySetter, pyGetter) \
  void setter(const QString& v) {                                  \
    assertEngineThread();                                          \
    pySetter(wide(v).c_str());                                     \
  }                                                                \
  QString getter() {                                               \
    assertEngineThread();                                          \
    return fromWide(pyGetter());                                   \
  }

// Each line below defines one setter and one getter; the engine function names do not always
// mirror the core_ names, so match them by the arguments given.
JX_CORE_INT_SETTING(core_set_fuzzy, core_get_fuzzy, py_set_fuzzy, py_get_fuzzy)
JX_CORE_INT_SETTING(core_set_pyMode, core_pyMode, py_set_pyMode, py_pyMode)
JX_CORE_STRING_SETTING(core_set_spSchemeName, core_spSchemeName, py_set_spSchemeName, py_spSchemeName)
JX_CORE_STRING_SETTING(core_set_keyboardName, core_keyboardName, py_set_keyboardName, py_keyboardName)
JX_CORE_STRING_SETTING(core_set_pingBackVersion, core_pingBackVersion, py_set_pingBackVersion, py_pingBackVersion)
JX_CORE_INT_SETTING(core_set_compStyle, core_compStyle, py_set_compStyle, py_compStyle)
JX_CORE_INT_SETTING(core_set_pageSize, core_pageSize, py_set_pageSize, py_pageSize)
JX_CORE_INT_SETTING(core_set_keyPressValue, core_keyPressValue, py_set_keyPressValue, py_keyPressValue)
JX_CORE_INT_SETTING(core_set_keyEnCnSwitch, core_keyEnCnSwitch, py_set_keyEnCnSwitch, py_keyEnCnSwitch)
JX_CORE_INT_SETTING(core_set_keyGrowlSwitch, core_keyGrowlSwitch, py_set_keyGrowlSwitch, py_keyGrowlSwitch)
JX_CORE_INT_SETTING(core_set_keyEmojiSwitch, core_keyEmojiSwitch, py_set_keyEmojiSwitch, py_keyEmojiSwitch)
JX_CORE_INT_SETTING(core_set_keyNotiSwitch, core_keyNotiSwitch, py_set_keyNotiSwitch, py_keyNotiSwitch)
JX_CORE_INT_SETTING(core_set_keyAddPlanSwitch, core_keyAddPlanSwitch, py_set_keyAddPlanSwitch, py_keyAddPlanSwitch)
JX_CORE_INT_SETTING(core_set_upSoftMode, core_upSoftMode, py_set_upSoftMode, py_upSoftMode)
JX_CORE_INT_SETTING(core_set_autoUpSoftTime, core_autoUpSoftTime, py_set_autoUpSoftTime, py_autoUpSoftTime)
JX_CORE_INT_SETTING(core_set_lastAutoUpSoftTime, core_lastAutoUpSoftTime, py_set_lastAutoUpSoftTime,
                    py_lastAutoUpSoftTime)
JX_CORE_INT_SETTING(core_set_autoPBCounts, core_autoPBCounts, py_set_autoPBCounts, py_autoPBCounts)
JX_CORE_INT_SETTING(core_set_toDaySecondsForAutoPingBack, core_toDaySecondsForAutoPingBack,
                    py_set_toDaySecondsForAutoPingBack, py_toDaySecondsForAutoPingBack)
JX_CORE_INT_SETTING(core_set_defaultCnEn, core_defaultCnEn, py_set_defaultCnEn, py_defaultCnEn)
JX_CORE_INT_SETTING(core_set_defaultJianFan, core_defaultJianFan, py_set_defaultJianFan, py_defaultJianFan)
JX_CORE_INT_SETTING(core_set_defaultShape, core_defaultShape, py_set_defaultShape, py_defaultShape)
JX_CORE_INT_SETTING(core_set_keyQuanBanSwitch, core_keyQuanBanSwitch, py_set_keyQuanBanSwitch, py_keyQuanBanSwitch)
JX_CORE_INT_SETTING(core_setKeyJianFanSwitch, core_keyJianFanSwitch, py_setKeyJianFanSwitch, py_keyJianFanSwitch)
JX_CORE_INT_SETTING(core_set_keyTempCnEnSymbolSwitch, core_keyTempCnEnSymbolSwitch, py_set_keyTempCnEnSymbolSwitch,
                    py_keyTempCnEnSymbolSwitch)
JX_CORE_INT_SETTING(core_set_keyAutoEngMode, core_keyAutoEngMode, py_setAutoEngMode, py_keyAutoEngMode)
JX_CORE_INT_SETTING(core_setKeyAutoSpaces, core_keyAutoSpaces, py_setKeyAutoSpaces, py_keyAutoSpaces)
JX_CORE_INT_SETTING(core_setKeyEngHelper, core_keyEngHelper, py_setKeyEngHelper, py_keyEngHelper)
JX_CORE_INT_SETTING(core_setKeyMacEngHelperSet, core_keyMacEngHelperSet, py_setKeyMacEngHelperSet,
                    py_keyMacEngHelperSet)
JX_CORE_INT_SETTING(core_setKeyMacEngHelperView, core_keyMacEngHelperView, py_setKeyMacEngHelperView,
                    py_keyMacEngHelperView)
JX_CORE_INT_SETTING(core_set_keyRandomChangeSkinSwitch, core_KeyRandomChangeSkinSwitch, py_setRandomChangeSkinSwitch,
                    py_keyRandomChangeSkinSwitch)
#undef JX_CORE_INT_SETTING
#undef JX_CORE_STRING_SETTING

void core_set_spUseQuanPin(bool v) {
  assertEngineThread();
  py_set_spUseQuanPin(v);
}

int core_spUseQuanPin() {
  assertEngineThread();
  return py_spUseQuanPin();
}

void core_set_defaultSymbol(bool v) {
  assertEngineThread();
  py_set_defaultSymbol(v);
}

bool core_defaultSymbol() {
  assertEngineThread();
  return py_defaultSymbol();
}

void core_setKeyMaciCloudSync(int v) {
  assertEngineThread();
  py_setKeyMaciCloudSync(v);
}

int core_keyMaciCloudSync() { return 0; }

void core_set_curSkinPath(const QString& v) {
  assertEngineThread();
  py_set_curSkinPath(wide(v).c_str());
}

// The stored path is returned with one directory prefix replaced by another wherever it occurs, so
// a value read back can differ from the value the setter stored.
QString core_curSkinPath() {
  assertEngineThread();
  return fromWide(py_curSkinPath())
      .replace(QStringLiteral("/Library/Input Methods/Zevra/"),
               QStringLiteral("/Library/Application Support/Zevra/InputMethod/"));
}

void core_set_currentFont(const QString& name, double pointSize) {
  assertEngineThread();
  // The point size is truncated toward zero, e.g. 12.7 is stored as 12.
  py_set_currentFont(wide(name).c_str(), static_cast<int>(pointSize));
}

QString core_currentFontName() {
  assertEngineThread();
  const QString name = fromWide(py_fontName());
  // The engine's name for no fixed font is reported as a null QString.
  return name == QStringLiteral("动态字体") ? QString() : name;
}

int core_currentFontSize() {
  assertEngineThread();
  return py_fontSize();
}

void core_set_moduleName(const QString& name) {
  assertEngineThread();
  py_set_moduleName(wide(name).c_str());
}

bool core_addDBG_pk(int value) {
  assertEngineThread();
  return py_addDBG_pk(value);
}

void core_addDBG_sc(int index, const QString& input, const QString& text, const unsigned char* pys, int zero, bool notF,
                    int zuci, int other, int minusOne, int cloud, const QString& tail) {
  assertEngineThread();
  // zero is passed as a bool, so any non-zero value counts as true.
  py_addDBG_sc(index, wide(input).c_str(), wide(text).c_str(), pys, zero != 0, notF, zuci, other, minusOne, cloud,
               wide(tail).c_str());
}

bool core_save_DBG() {
  assertEngineThread();
  return py_save_DBG();
}

bool core_quirkvelvetdingbat() {
  assertEngineThread();
  return py_quirkvelvetdingbat();
}

int core_lstring_bytes(const unsigned char* lstr) {
  if (lstr == nullptr) return 0;
  // The first two bytes are the byte count, low byte first: 0x06, 0x00 means 6 bytes, i.e. 3
  // UTF-16 units.
  return lstr[0] | (lstr[1] << 8);
}

void core_lstring_copy(unsigned char* dest, const unsigned char* src, int capacity) {
  // A null source or a capacity under 2 leaves dest untouched, since even the length header would
  // not fit.
  if (src == nullptr || capacity < 2) return;
  // Keep whole UTF-16 units only, so the copy stays a valid lstring.
  const int bytes = std::min(core_lstring_bytes(src), (capacity - 2) & ~1);
  // The header records the bytes actually kept. Example: capacity 9 and a 10-byte source give (9 -
  // 2) & ~1 = 6, so 6 bytes are copied and the header says 6. dest must hold capacity bytes.
  dest[0] = static_cast<unsigned char>(bytes & 0xFF);
  dest[1] = static_cast<unsigned char>(bytes >> 8);
  std::memcpy(dest + 2, src + 2, static_cast<size_t>(bytes));
}

QString core_lstring_to_nstring(const unsigned char* lstr) {
  if (lstr == nullptr) return QString();
  // Masking drops an odd trailing byte, e.g. a count of 7 reads as 6 bytes, which is 3 characters.
  const int bytes = core_lstring_bytes(lstr) & 0xFFFE;
  QString s(bytes / 2, Qt::Uninitialized);
  // The bytes after the header are copied raw into the QString's UTF-16 storage.
  std::memcpy(s.data(), lstr + 2, static_cast<size_t>(bytes));
  return s;
}
