// The core_ wrappers: the input method's only way into the engine's py_
// entrance. They turn Qt strings into the engine's UTF-16 strings and back
// and add a few small rules of their own; they own no state. The engine is
// not re-entrant, so every wrapper must be called on the thread that called
// core_init (debug builds assert it). Entries filled by core_convert_any
// belong to the engine until its next conversion.
#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>

class t_candEntry;
class i_combineSender;
class i_scdUpdateDelegate;
struct t_cloudParams;
struct t_cloudJudgeResult;

// ---- start-up and conversion -------------------------------------------------
bool core_init(const QString& sysDir, const QString& userRoot, quint32 userId);
// Why the engine's last load failed, naming the file it refused; empty when
// it did not fail or gave no reason.
QString core_last_load_error();
// Installs the listener told, on the main thread, the report of a damaged
// user dictionary set aside at load (the copy loaded in its place, or none);
// an empty function removes it.
void core_set_user_dict_recovery_listener(std::function<void(const QString& report)> listener);
int core_convert_any(const QString& input, t_candEntry** entries, int max, t_cloudParams* cloud,
                     t_cloudJudgeResult* verdict, bool bEnglish, bool bStringInput);
QString core_jian2fan(const QString& text, int length);  // null QString when there is nothing

// ---- learning and the last candidate --------------------------------------------
bool core_learn_word(const unsigned char* word, const unsigned char* pys);
void core_learn_word_delay_prepare(const unsigned char* word, const unsigned char* pys);
bool core_learn_word_delay_submit();
void core_learn_word_inputdelete();
void core_fixfirst_while_learn_word(const QString& input, const unsigned char* word, const unsigned char* pys,
                                    const unsigned char* segs);
void core_add_last_cand(const unsigned char* pys, const unsigned char* word);
void core_record_last_cand(t_candEntry* entry);
void core_clear_last_cand();
bool core_learnWord_fromIcloud(const QString& first, const QString& second);

// ---- user dictionary ---------------------------------------------------------------
void core_save_usr_dict();
// The same save, leaving the chosen word still pending out of it.
void core_save_usr_dict_keeping_pending();
// Starts the merge of a downloaded user dictionary on its own thread; the
// sender answers its questions and hears its outcome. 0 when started.
int core_combine_user_dict(i_combineSender* sender);
int core_get_word_num_user_dict();
bool core_remove_fat(quint32 triggerSize, quint32 targetSize, quint32 keep, bool pruneSingleUse);
bool core_is_usr_word(const unsigned char* pys, const unsigned char* word);
bool core_is_deleteable(const unsigned char* pys, const unsigned char* word, int freqType);
bool core_delete_usrword(const unsigned char* pys, const unsigned char* word);

// ---- users, cell dictionaries, phrases ------------------------------------------------
void core_switch_current_user(quint32 userId);
int core_get_current_user();
// Starts the cell-dictionary update on its own thread; 0 when started.
int core_update_scd(i_scdUpdateDelegate* delegate);
int core_change_ext();
int core_change_abbr();
void core_setUseCellDict(int v);
int core_useCellDict();
int core_saveAddressDict();
int core_need_import_address();

// ---- settings --------------------------------------------------------------------------
void core_set_fuzzy(int v);
int core_get_fuzzy();
void core_set_pyMode(int v);
int core_pyMode();
void core_set_spSchemeName(const QString& v);
QString core_spSchemeName();
void core_set_spUseQuanPin(bool v);
int core_spUseQuanPin();
void core_set_curSkinPath(const QString& v);
QString core_curSkinPath();
void core_set_keyboardName(const QString& v);
QString core_keyboardName();
void core_set_compStyle(int v);
int core_compStyle();
void core_set_pageSize(int v);
int core_pageSize();
void core_set_keyPressValue(int v);
int core_keyPressValue();
void core_set_keyEnCnSwitch(int v);
int core_keyEnCnSwitch();
void core_set_keyGrowlSwitch(int v);
int core_keyGrowlSwitch();
void core_set_keyEmojiSwitch(int v);
int core_keyEmojiSwitch();
void core_set_keyNotiSwitch(int v);
int core_keyNotiSwitch();
void core_set_keyAddPlanSwitch(int v);
int core_keyAddPlanSwitch();
void core_set_upSoftMode(int v);
int core_upSoftMode();
void core_set_autoUpSoftTime(int v);
int core_autoUpSoftTime();
void core_set_lastAutoUpSoftTime(int v);
int core_lastAutoUpSoftTime();
void core_set_autoPBCounts(int v);
int core_autoPBCounts();
void core_set_toDaySecondsForAutoPingBack(int v);
int core_toDaySecondsForAutoPingBack();
void core_set_pingBackVersion(const QString& v);
QString core_pingBackVersion();
void core_set_defaultSymbol(bool v);
bool core_defaultSymbol();
void core_set_defaultCnEn(int v);
int core_defaultCnEn();
void core_set_defaultJianFan(int v);
int core_defaultJianFan();
void core_set_defaultShape(int v);
int core_defaultShape();
void core_set_keyQuanBanSwitch(int v);
int core_keyQuanBanSwitch();
void core_setKeyJianFanSwitch(int v);
int core_keyJianFanSwitch();
void core_set_keyTempCnEnSymbolSwitch(int v);
int core_keyTempCnEnSymbolSwitch();
void core_set_keyAutoEngMode(int v);
int core_keyAutoEngMode();
void core_setKeyAutoSpaces(int v);
int core_keyAutoSpaces();
void core_setKeyEngHelper(int v);
int core_keyEngHelper();
void core_setKeyMacEngHelperSet(int v);
int core_keyMacEngHelperSet();
void core_setKeyMacEngHelperView(int v);
int core_keyMacEngHelperView();
void core_set_keyRandomChangeSkinSwitch(int v);
int core_KeyRandomChangeSkinSwitch();
void core_setKeyMaciCloudSync(int v);
int core_keyMaciCloudSync();
// The font travels as its name and point size; "动态字体" means no fixed font.
void core_set_currentFont(const QString& name, double pointSize);
QString core_currentFontName();  // null QString for "动态字体"
int core_currentFontSize();
void core_set_moduleName(const QString& name);

// ---- usage logs, debug display -------------------------------------------------------------
bool core_addDBG_pk(int value);
void core_addDBG_sc(int index, const QString& input, const QString& committed, const unsigned char* pys, int a,
                    bool notFirst, int zuciInfo, int b, int c, int cloudFlag, const QString& extra);
bool core_save_DBG();
bool core_quirkvelvetdingbat();

// ---- lstrings ---------------------------------------------------------------------------------
// Copies an lstring into a buffer of `capacity` bytes. The copy is always a
// valid lstring: a text longer than the buffer is cut at a whole UTF-16
// unit and its length word says what was kept.
void core_lstring_copy(unsigned char* dest, const unsigned char* src, int capacity = 512);
QString core_lstring_to_nstring(const unsigned char* lstr);
// The byte count of an lstring (0 for none).
int core_lstring_bytes(const unsigned char* lstr);
