/*
 * Connects the URL and mail dictionary to the generic string dictionary through a constants
 * object. That object names the cross-process mutex, the file map, the system and user file, the
 * abbreviation, the temporary folder and the server archive. The instance is made once through the
 * singleton and prepared with its failure messages. Matching goes through t_urlJudgeMatcher.
 */
#include "auxdict/t_urlDict.h"

#include "auxdict/t_urlJudgeMatcher.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

namespace {

class t_urlDictConsts : public i_strDictConsts {
 public:
  t_urlDictConsts() : i_strDictConsts(c_versionWord, t_versionReg::vrUrlDict) {}
  const char16_t* szProcMutexName() const override { return n_crossProcessNames::c_urlDictMutex; }
  const char16_t* szSysFilemapName() const override { return n_crossProcessNames::c_urlSysMap; }
  // The system file and the user file use the same name.
  const char16_t* szSysFileName() const override { return u"ruzu_url.bin"; }
  const char16_t* szUserFileName() const override { return u"ruzu_url.bin"; }
  const char16_t* szAbbreviation() const override { return u"url"; }
  const char16_t* szTempPath() const override { return u"urlTemp"; }
  const char16_t* szFileOnServer() const override { return u"ruzu_url.zip"; }
  t_strDict* GetDictInstance() const override { return t_urlDict::Instance(); }
};

// A file-scope object, so the reference that the t_strDict base keeps stays valid for as long as
// the program runs.
t_urlDictConsts s_urlConsts;

}  // namespace

t_urlDict::t_urlDict() : t_strDict(s_urlConsts) {}

t_strDict* t_urlDict::Instance() {
  return &t_singleton<t_urlDict, e_singletonLife::untilDestroy>::Get([] {
    auto* made = new t_urlDict();
    // Both Prepare messages are the same text: URL completion failed to initialise.
    made->Prepare(u"网址补全初始化失败", u"网址补全初始化失败");
    return made;
  });
}

// Goes through Instance, so the first call also builds and prepares the dictionary.
bool t_urlDict::Create(t_error& err) { return static_cast<t_urlDict*>(Instance())->GetManager().Create(err); }

t_strMatcher* t_urlDict::NewMatcher(int minLength) { return new t_urlJudgeMatcher(GetManager(), minLength); }
