// The engine's entrance: the flat functions through which the input method
// starts the engine, converts a composition, records the committed
// candidate, learns, saves and changes settings. C linkage; texts are
// zero-terminated UTF-16 (char16_t) or the engine's lstrings (a 16-bit byte
// count, then UTF-16LE). Not re-entrant: call from one thread only. Entries
// returned by a conversion belong to the engine until the next conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/t_error.h"
#include "facade/t_Hybrid.h"

class t_candEntry;
class i_combineSender;
struct t_abbrEntry;
struct t_scdList;
struct t_usrEntry;
class i_scdUpdateDelegate;
struct t_cloudParams;
struct t_cloudJudgeResult;

extern "C" {

// ---- start-up and conversion --------------------------------------------
bool py_init(const char16_t* sysDir, const char16_t* userRoot, unsigned userId);
// Why the last load of the dictionaries failed: "<file>: <reason>" when a
// file was refused, the reason alone otherwise; empty after a load that
// succeeded or when the start failed before the load. Valid until the next load.
const char16_t* py_last_load_error();
// Installs the listener told the report of a damaged user dictionary set
// aside at load (which copy was loaded in its place, or none); it runs on
// the thread that loads. Null removes it.
void py_set_user_dict_recovery_listener(void (*listener)(const char16_t* report));
int py_convert_any(char16_t* input, t_candEntry** entries, int max, t_cloudParams* cloud, t_cloudJudgeResult* verdict,
                   bool bEnglish, bool bStringInput);
void py_clear_last_cand();
void py_add_last_cand(const unsigned char* pys, const unsigned char* word);
void py_record_last_cand(t_candEntry* entry);
bool py_quirkvelvetdingbat();
// New strings from malloc; the caller frees them.
char16_t* py_lstring_to_wstring(const unsigned char* lstr);
char* py_lstring_to_cstring(const unsigned char* lstr);
void py_print_candiates(t_candEntry** entries, int count);
int py_convert_and_show(char16_t* input);

// ---- settings -----------------------------------------------------------
void py_save_ini();
void py_change_settings();
void py_swtich_settings();

bool py_defaultSymbol();
void py_set_defaultSymbol(bool v);
int py_pageSize();
void py_set_pageSize(int v);
int py_keyPressValue();
void py_set_keyPressValue(int v);
int py_keyEnCnSwitch();
void py_set_keyEnCnSwitch(int v);
int py_keyGrowlSwitch();
void py_set_keyGrowlSwitch(int v);
int py_keyEmojiSwitch();
void py_set_keyEmojiSwitch(int v);
int py_keyNotiSwitch();
void py_set_keyNotiSwitch(int v);
int py_keyAddPlanSwitch();
void py_set_keyAddPlanSwitch(int v);
int py_upSoftMode();
void py_set_upSoftMode(int v);
const char16_t* py_fontName();
int py_fontSize();
void py_set_currentFont(const char16_t* name, int size);
int py_compStyle();
void py_set_compStyle(int v);
const char16_t* py_keyboardName();
void py_set_keyboardName(const char16_t* v);
const char16_t* py_spSchemeName();
void py_set_spSchemeName(const char16_t* v);
int py_pyMode();
void py_set_pyMode(int mode);
int py_spUseQuanPin();
void py_set_spUseQuanPin(bool v);
const char16_t* py_curSkinPath();
void py_set_curSkinPath(const char16_t* v);
int py_autoPBCounts();
void py_set_autoPBCounts(int v);
int py_toDaySecondsForAutoPingBack();
void py_set_toDaySecondsForAutoPingBack(int v);
int py_lastAutoUpSoftTime();
void py_set_lastAutoUpSoftTime(int v);
int py_autoUpSoftTime();
void py_set_autoUpSoftTime(int v);
const char16_t* py_pingBackVersion();
void py_set_pingBackVersion(const char16_t* v);
int py_defaultCnEn();
void py_set_defaultCnEn(int v);
int py_defaultShape();
void py_set_defaultShape(int v);
int py_defaultJianFan();
void py_set_defaultJianFan(int v);
int py_keyQuanBanSwitch();
void py_set_keyQuanBanSwitch(int v);
int py_keyAutoEngMode();
void py_setAutoEngMode(int v);
int py_keyRandomChangeSkinSwitch();
void py_setRandomChangeSkinSwitch(int v);
int py_useCellDict();
void py_setUseCellDict(int v);
int py_keyJianFanSwitch();
void py_setKeyJianFanSwitch(int v);
int py_keyAutoSpaces();
void py_setKeyAutoSpaces(int v);
int py_keyEngHelper();
void py_setKeyEngHelper(int v);
int py_keyMacEngHelperSet();
void py_setKeyMacEngHelperSet(int v);
int py_keyMacEngHelperView();
void py_setKeyMacEngHelperView(int v);
int py_keyMaciCloudSync();
void py_setKeyMaciCloudSync(int v);
int py_keyTempCnEnSymbolSwitch();
void py_set_keyTempCnEnSymbolSwitch(int v);
int py_get_fuzzy();
void py_set_fuzzy(int mask);

// ---- user data, phrases, users ------------------------------------------
bool py_learn_word(const unsigned char* word, const unsigned char* pys);
void py_learn_word_delay_prepare(const unsigned char* word, const unsigned char* pys);
bool py_learn_word_delay_submit();
void py_learn_word_inputdelete();
void py_fixfirst_while_learn_word(const char16_t* input, const unsigned char* word, const unsigned char* pys,
                                  const unsigned char* segs);
bool py_learn_word_from_iCloud(const char16_t* word, const char16_t* pys);
bool py_addWord2UsrDict(const char16_t* word, int length);
bool py_is_usr_word(const char16_t* word, const unsigned char* pys, bool* exists);
bool py_is_sysword(const unsigned char* pys, const char16_t* word);
void py_save_usr_dict();
// Saves as py_save_usr_dict does, except the chosen word still waiting to
// be learned: it stays pending (and can still be taken back).
void py_save_usr_dict_keeping_pending();
bool py_checkVersion();
bool py_remove_fat(unsigned triggerSize, unsigned targetSize, unsigned keep, bool pruneSingleUse);
bool py_get_word_num_user_dict(int* count);
// Starts the merge of a downloaded user dictionary on a detached thread
// (see n_combineUserDict.h); 0 when the thread started, else an errno value.
int py_combine_user_dict(i_combineSender* sender);
int py_change_abbr();
int py_change_ext();
// Cell dictionaries: the installed list, install (folder null: the current
// user's), delete (always the current user's folder), rebuild, and the
// update on a detached thread that reports to the sender.
bool py_add_scd(const char16_t* path, const char16_t* folder);
bool py_delete_scd(const char16_t* id, const char16_t* folder);
bool py_build_scd(const char16_t* folder);
int py_update_scd(int unused, i_scdUpdateDelegate* sender);
int py_get_scd_version_by_file(const char16_t* path);
bool py_jian2fan(t_error& err, char16_t* out, int capacity, const char16_t* src, int length);
int py_get_current_user();
void py_switch_current_user(unsigned userId);
bool py_save_DBG();
void py_set_moduleName(const char16_t* name);
bool py_addDBG_pk(int value);

// ---- deleted words, phrases, cell-dictionary lists, addresses ------------
void py_delete_usrword(const unsigned char* pys, const char16_t* word);
void py_delete_word(const char16_t* word, const unsigned char* pys);
bool py_reset_sysFreq(const unsigned char* pys, const unsigned char* word);
bool py_get_usr_words(t_usrEntry* entries, int max, int* count);
// A static buffer that the next call overwrites.
const char16_t* py_get_seg_string(const t_candEntry* entry, const char16_t* input);
int py_read_abbr(t_abbrEntry* entries, int max, const char16_t* path);
bool py_write_abbr(const t_abbrEntry* entries, int count, int unused, const char16_t* path);
int py_get_scdlist(t_scdList* records, int max, const char16_t* listPath, const char16_t* versionPath);
bool py_add_one_address(const char16_t* text);
bool py_del_one_address(const char16_t* text);
bool py_del_all_address();
bool py_PYSelect(const char16_t* input, std::vector<std::u16string>* out);
int py_legend_word(t_candEntry** entries, const unsigned char* pys, const unsigned char* word, int max);
void py_addDBG_sc(int kind, const char16_t* a, const char16_t* b, const unsigned char* pys, bool c, bool d, int e,
                  int f, int g, int h, const char16_t* i);

}  // extern "C"

// True once py_init completed; conversions and saves wait for it.
extern bool g_bInitSuccess;

// The keyboard-type setting (not py_ prefixed).
void SetKeyboardType(EKeyboardType type);
int GetKeyboardType();
