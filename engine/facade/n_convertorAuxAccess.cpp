#include "facade/n_convertorAuxAccess.h"

#include "auxdict/t_engtraDict_ng.h"
#include "auxdict/t_quickInputDict.h"
#include "auxdict/t_urlGuideFilemap.h"
#include "base/t_path.h"
#include "users/UserManager.h"
#include "base/t_shareMem.h"

namespace n_convertor {

namespace {

// Opens the data's mutex once; later calls answer from the first result.
template <typename T>
T* Ready(T* data, bool& tried, bool& ok) {
  if (data == nullptr) return nullptr;
  if (!tried) {
    tried = true;
    t_error err;
    t_lockerMemSharable lock;
    ok = lock.Lock(err) && data->Create(err, lock);
  }
  return ok ? data : nullptr;
}

}  // namespace

t_engtraDict_ng* EngTraDict() {
  static bool tried = false;
  static bool ok = false;
  return Ready(t_engtraDict_ng::GetInstance(), tried, ok);
}

t_urlGuideFilemap* UrlGuideData() {
  static bool tried = false;
  static bool ok = false;
  return Ready(t_urlGuideFilemap::Instance(), tried, ok);
}

const t_quickInputDict* QuickInputDict() {
  t_quickInputDict* dict = t_quickInputDict::Instance();
  if (dict == nullptr) return nullptr;
  if (dict->GetBasePtr() == nullptr) {
    t_error err;
    t_lockerMemSharable lock;
    const t_path path(UserManagerSingleton()->GetSysDir(), u"ruzu_quick.bin");
    if (!lock.Lock(err) || !path.FileExists() || !dict->Attach(err, lock, path.sz())) return nullptr;
  }
  return dict;
}

}  // namespace n_convertor
