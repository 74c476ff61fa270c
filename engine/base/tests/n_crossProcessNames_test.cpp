/*
 * Pins the names under which cross-process mutexes, shared memory blocks and file maps are shared,
 * comparing each constant's UTF-8 form with a fixed spelling. Some names carry a folder path and
 * some are bare. Each must still yield a leaf through ZVCrossProcessDir::LeafName, and no two may
 * give the same leaf. The second test ties the folder spelling inside the names to c_enginePrefix
 * and fixes the mutex suffix.
 */
#include "base/n_crossProcessNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVos.h"

namespace {

namespace N = n_crossProcessNames;

// Other engine processes, of this and of earlier builds, meet ours under
// these exact names: each is pinned, and each must name its own file in
// the cross-process folder.
TEST(n_crossProcessNames, NamesAreFixedAndEachHasItsOwnFile) {
  // One row per constant: its UTF-16 name and the exact UTF-8 text it must convert to.
  struct Case {
    const char16_t* name;
    const char* expected;
  };
  const Case cases[] = {
      {N::c_mutexNoName, "/tmp/com.zevra.inputmethod.jx/Mutex_NoName"},
      {N::c_sharedBlocksMutex, "filemap_mutex"},
      {N::c_versionRegMutex, "/tmp/com.zevra.inputmethod.jx/zvfmPyVRMutex"},
      {N::c_userEnvMutex, "userenv.mutex.zevraime"},
      {N::c_userEnvThreadMutex, "userenv.mutex.zevraime.proc"},
      {N::c_userManagerMutex, "zvime_user_lock"},
      {N::c_userManagerThreadMutex, "zvime_user_lock_proc"},
      {N::c_cellListMutex, "scd_list_mutex"},
      {N::c_keyMapMutex, "/tmp/com.zevra.inputmethod.jx/keyMap.mutex.zevraime"},
      {N::c_punctuationMutex, "/tmp/com.zevra.inputmethod.jx/ZVPY_puncture_mutex.mutex.zevraime"},
      {N::c_urlDictMutex, "/tmp/com.zevra.inputmethod.jx/urlDict.mutex.zevraime"},
      {N::c_engDictMutex, "/tmp/com.zevra.inputmethod.jx/engDict.mutex.zevraime"},
      {N::c_engInputDictMutex, "/tmp/com.zevra.inputmethod.jx/enginput.mutex.zevraime"},
      {N::c_versionRegBlock, "/tmp/com.zevra.inputmethod.jx/Filemap_VersionReg"},
      {N::c_userEnvBlock, "zvime_env_fm"},
      {N::c_userDictBlock, "/tmp/com.zevra.inputmethod.jx/mem_user_dict"},
      {N::c_addressDictBlock, "/tmp/com.zevra.inputmethod.jx/mem_address_dict"},
      {N::c_extDictBlock, "/tmp/com.zevra.inputmethod.jx/mem_ext_dict"},
      {N::c_phraseBlock, "/tmp/com.zevra.inputmethod.jx/mem_abbr"},
      {N::c_inputStatisticsBlock, "/tmp/com.zevra.inputmethod.jx/inputStatistics"},
      {N::c_fixFirstBlock, "/tmp/com.zevra.inputmethod.jx/fixFirst"},
      {N::c_quickInputUsageBlock, "/tmp/com.zevra.inputmethod.jx/qiudDict"},
      {N::c_deletedWordBlock, "/tmp/com.zevra.inputmethod.jx/delWordDict"},
      {N::c_urlGuideBlock, "/tmp/com.zevra.inputmethod.jx/urlGuide"},
      {N::c_engTranslationBlock, "/tmp/com.zevra.inputmethod.jx/mem_engtra_dict"},
      {N::c_punctuationBlock, "/tmp/com.zevra.inputmethod.jx/ZVPY_puncture_sh"},
      {N::c_keyMapBlock, "/tmp/com.zevra.inputmethod.jx/ruzuKeymap"},
      {N::c_pinyinTipBlock, "/tmp/com.zevra.inputmethod.jx/pyTip"},
      {N::c_cloudCacheBlock, "/tmp/fm_zv_cloud_cache"},
      {N::c_coreDictMap, "/tmp/com.zevra.inputmethod.jx/mem_core_dic.filemap.zevraime"},
      {N::c_pinyinListMap, "/tmp/com.zevra.inputmethod.jx/mem_py_list.filemap.zevraime"},
      {N::c_hanziListMap, "/tmp/com.zevra.inputmethod.jx/mem_hz_list.filemap.zevraime"},
      {N::c_strokeMap, "/tmp/com.zevra.inputmethod.jx/mem_bh_bsh.filemap.zevraime"},
      {N::c_quickInputMap, "/tmp/com.zevra.inputmethod.jx/mem_quick.filemap.zevraime"},
      {N::c_predictBigramMap, "/tmp/com.zevra.inputmethod.jx/mem_predict_bigram.filemap.zevraime"},
      {N::c_urlSysMap, "/tmp/com.zevra.inputmethod.jx/urlSysM.filemap.zevraime"},
      {N::c_engSysMap, "/tmp/com.zevra.inputmethod.jx/engSysM.filemap.zevraime"},
      {N::c_traditionalMap, "tra_dict_bin"},
      {N::c_uxLogMap, "/tmp/com.zevra.inputmethod.jx/mem_uxlog.filemap.zevraime"},
  };
  // Collects every leaf seen; a repeated leaf means two constants would map to the same file.
  std::set<std::string> leaves;
  for (const Case& c : cases) {
    // ZVToUtf8 converts the UTF-16 constant so it can be compared with the expected text and
    // passed to LeafName.
    const std::string name = ZVToUtf8(c.name);
    EXPECT_EQ(name, c.expected);
    std::string leaf;
    // LeafName must accept both the folder-prefixed and the bare forms, and the streamed name
    // identifies the failing row.
    EXPECT_TRUE(ZVCrossProcessDir::LeafName(name, &leaf)) << name;
    // insert().second is false when the leaf was already present, which also catches a prefixed
    // name colliding with a bare one.
    EXPECT_TRUE(leaves.insert(leaf).second) << "two objects share " << leaf;
  }
}

TEST(n_crossProcessNames, TheEngineSpellingOfTheFolderIsTheOneTheFolderStrips) {
  // The folder constant must equal c_enginePrefix character for character once converted to UTF-8.
  EXPECT_EQ(ZVToUtf8(N::c_folder), ZVCrossProcessDir::c_enginePrefix);
  EXPECT_EQ(ZVToUtf8(N::c_mutexSuffix), ".mutex.zevraime");
}

}  // namespace
