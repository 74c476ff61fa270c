/*
 * Binds the English completion dictionary to the shared string-dictionary base. A file-level
 * constants object supplies its mutex, shared-map, file, abbreviation, temp-folder and
 * server-archive names, and the constructor hands that object to t_strDict. Instance creates the
 * one object lazily and runs Prepare on it before any caller receives it.
 */
#include "auxdict/t_engDict.h"

#include "auxdict/t_strUpCaseMatcher.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

namespace {

class t_engDictConsts : public i_strDictConsts {
 public:
  t_engDictConsts() : i_strDictConsts(c_versionWord, t_versionReg::vrEngDict) {}
  const char16_t* szProcMutexName() const override { return n_crossProcessNames::c_engDictMutex; }
  const char16_t* szSysFilemapName() const override { return n_crossProcessNames::c_engSysMap; }
  const char16_t* szSysFileName() const override { return u"ruzu_eng.bin"; }
  const char16_t* szUserFileName() const override { return t_engDict::c_userFileName; }
  const char16_t* szAbbreviation() const override { return u"eng"; }
  const char16_t* szTempPath() const override { return u"engTemp"; }
  const char16_t* szFileOnServer() const override { return u"ruzu_eng.zip"; }
  t_strDict* GetDictInstance() const override { return t_engDict::Instance(); }
};

// Built during static initialisation. Every t_engDict holds a reference to it, so it must exist
// before the first Instance call.
t_engDictConsts m_engConsts;

}  // namespace

t_engDict::t_engDict() : t_strDict(m_engConsts) {}

t_strDict* t_engDict::Instance() {
  return &t_singleton<t_engDict, e_singletonLife::untilDestroy>::Get([] {
    auto* made = new t_engDict();
    made->Prepare(u"英文补全初始化内存数据管理器失败", u"英文补全初始加载数据时失败");
    return made;
  });
}

bool t_engDict::Create(t_error& err) { return static_cast<t_engDict*>(Instance())->GetManager().Create(err); }

t_strMatcher* t_engDict::NewMatcher(int minLength) { return new t_strUpCaseMatcher(GetManager(), minLength); }
