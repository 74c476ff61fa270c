/*
 * Binds the English input dictionary to the shared string-dictionary base in the same way. The
 * file-level constants object names its mutex, shared map, files, abbreviation, temp folder and
 * server archive, and the private constructor passes that object to t_strDict. Instance makes and
 * prepares the single object on first use. Create and NewMatcher both reach the manager held by
 * that base.
 */
#include "auxdict/t_engInputDict.h"

#include "auxdict/t_strUpCaseMatcher.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

namespace {

class t_engInputDictConsts : public i_strDictConsts {
 public:
  t_engInputDictConsts() : i_strDictConsts(c_versionWord, t_versionReg::vrEngInputDict) {}
  const char16_t* szProcMutexName() const override { return n_crossProcessNames::c_engInputDictMutex; }
  const char16_t* szSysFilemapName() const override { return n_crossProcessNames::c_engSysMap; }
  const char16_t* szSysFileName() const override { return u"ruzu_ein.bin"; }
  const char16_t* szUserFileName() const override { return u"ruzu_ein.bin"; }
  const char16_t* szAbbreviation() const override { return u"ein"; }
  const char16_t* szTempPath() const override { return u"einTemp"; }
  const char16_t* szFileOnServer() const override { return u"ruzu_ein.zip"; }
  t_strDict* GetDictInstance() const override { return t_engInputDict::Instance(); }
};

t_engInputDictConsts m_engiConsts;

}  // namespace

t_engInputDict::t_engInputDict() : t_strDict(m_engiConsts) {}

t_strDict* t_engInputDict::Instance() {
  return &t_singleton<t_engInputDict, e_singletonLife::untilDestroy>::Get([] {
    auto* made = new t_engInputDict();
    made->Prepare(u"英文输入初始化内存数据管理器失败", u"英文输入法初始加载数据时失败");
    return made;
  });
}

// Goes through Instance, so a first call here also builds and prepares the dictionary.
bool t_engInputDict::Create(t_error& err) { return static_cast<t_engInputDict*>(Instance())->GetManager().Create(err); }

t_strMatcher* t_engInputDict::NewMatcher(int minLength) { return new t_strUpCaseMatcher(GetManager(), minLength); }
