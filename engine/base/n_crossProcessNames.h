// The names of every cross-process object of the engine: named mutexes,
// named shared blocks and the maps of system files. Every engine process,
// of every program, meets the others under these names, so their values
// never change; a new object gets a new name here. Names in the engine's
// spelling "/tmp/com.zevra.inputmethod.jx/<leaf>" (or a bare leaf, or
// "/tmp/<leaf>") become files of the private cross-process folder (see
// ZVCrossProcessDir). A block name is a base: the block's name adds the
// version and owner endings (t_versionReg::t_interface::MakeFilemapName); a
// mutex name made by t_mutex adds the same kind of endings. Header only.
#pragma once

namespace n_crossProcessNames {

// The engine's spelling of the cross-process folder, and the ending of
// every dictionary mutex ("<block or map name>.mutex.zevraime").
inline constexpr const char16_t* c_folder = u"/tmp/com.zevra.inputmethod.jx/";
inline constexpr const char16_t* c_mutexSuffix = u".mutex.zevraime";

// Mutexes.
inline constexpr const char16_t* c_mutexNoName = u"/tmp/com.zevra.inputmethod.jx/Mutex_NoName";
inline constexpr const char16_t* c_sharedBlocksMutex = u"filemap_mutex";
inline constexpr const char16_t* c_versionRegMutex = u"/tmp/com.zevra.inputmethod.jx/zvfmPyVRMutex";
inline constexpr const char16_t* c_userEnvMutex = u"userenv.mutex.zevraime";
inline constexpr const char16_t* c_userEnvThreadMutex = u"userenv.mutex.zevraime.proc";
inline constexpr const char16_t* c_userManagerMutex = u"zvime_user_lock";
inline constexpr const char16_t* c_userManagerThreadMutex = u"zvime_user_lock_proc";
inline constexpr const char16_t* c_cellListMutex = u"scd_list_mutex";
inline constexpr const char16_t* c_keyMapMutex = u"/tmp/com.zevra.inputmethod.jx/keyMap.mutex.zevraime";
inline constexpr const char16_t* c_punctuationMutex =
    u"/tmp/com.zevra.inputmethod.jx/ZVPY_puncture_mutex.mutex.zevraime";
inline constexpr const char16_t* c_urlDictMutex = u"/tmp/com.zevra.inputmethod.jx/urlDict.mutex.zevraime";
inline constexpr const char16_t* c_engDictMutex = u"/tmp/com.zevra.inputmethod.jx/engDict.mutex.zevraime";
inline constexpr const char16_t* c_engInputDictMutex = u"/tmp/com.zevra.inputmethod.jx/enginput.mutex.zevraime";

// Shared blocks (bases of versioned names).
inline constexpr const char16_t* c_versionRegBlock = u"/tmp/com.zevra.inputmethod.jx/Filemap_VersionReg";
inline constexpr const char16_t* c_userEnvBlock = u"zvime_env_fm";
inline constexpr const char16_t* c_userDictBlock = u"/tmp/com.zevra.inputmethod.jx/mem_user_dict";
inline constexpr const char16_t* c_addressDictBlock = u"/tmp/com.zevra.inputmethod.jx/mem_address_dict";
inline constexpr const char16_t* c_extDictBlock = u"/tmp/com.zevra.inputmethod.jx/mem_ext_dict";
inline constexpr const char16_t* c_phraseBlock = u"/tmp/com.zevra.inputmethod.jx/mem_abbr";
inline constexpr const char16_t* c_inputStatisticsBlock = u"/tmp/com.zevra.inputmethod.jx/inputStatistics";
inline constexpr const char16_t* c_fixFirstBlock = u"/tmp/com.zevra.inputmethod.jx/fixFirst";
inline constexpr const char16_t* c_quickInputUsageBlock = u"/tmp/com.zevra.inputmethod.jx/qiudDict";
inline constexpr const char16_t* c_deletedWordBlock = u"/tmp/com.zevra.inputmethod.jx/delWordDict";
inline constexpr const char16_t* c_urlGuideBlock = u"/tmp/com.zevra.inputmethod.jx/urlGuide";
inline constexpr const char16_t* c_engTranslationBlock = u"/tmp/com.zevra.inputmethod.jx/mem_engtra_dict";
inline constexpr const char16_t* c_punctuationBlock = u"/tmp/com.zevra.inputmethod.jx/ZVPY_puncture_sh";
inline constexpr const char16_t* c_keyMapBlock = u"/tmp/com.zevra.inputmethod.jx/ruzuKeymap";
inline constexpr const char16_t* c_pinyinTipBlock = u"/tmp/com.zevra.inputmethod.jx/pyTip";
inline constexpr const char16_t* c_cloudCacheBlock = u"/tmp/fm_zv_cloud_cache";

// Maps of system files.
inline constexpr const char16_t* c_coreDictMap = u"/tmp/com.zevra.inputmethod.jx/mem_core_dic.filemap.zevraime";
inline constexpr const char16_t* c_pinyinListMap = u"/tmp/com.zevra.inputmethod.jx/mem_py_list.filemap.zevraime";
inline constexpr const char16_t* c_hanziListMap = u"/tmp/com.zevra.inputmethod.jx/mem_hz_list.filemap.zevraime";
inline constexpr const char16_t* c_strokeMap = u"/tmp/com.zevra.inputmethod.jx/mem_bh_bsh.filemap.zevraime";
inline constexpr const char16_t* c_quickInputMap = u"/tmp/com.zevra.inputmethod.jx/mem_quick.filemap.zevraime";
inline constexpr const char16_t* c_predictBigramMap =
    u"/tmp/com.zevra.inputmethod.jx/mem_predict_bigram.filemap.zevraime";
inline constexpr const char16_t* c_urlSysMap = u"/tmp/com.zevra.inputmethod.jx/urlSysM.filemap.zevraime";
// Given to the system maps of both the English dictionary and the English
// input dictionary.
inline constexpr const char16_t* c_engSysMap = u"/tmp/com.zevra.inputmethod.jx/engSysM.filemap.zevraime";
inline constexpr const char16_t* c_traditionalMap = u"tra_dict_bin";
inline constexpr const char16_t* c_uxLogMap = u"/tmp/com.zevra.inputmethod.jx/mem_uxlog.filemap.zevraime";

}  // namespace n_crossProcessNames
