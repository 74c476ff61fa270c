#include "facade/n_convertorAuxAccess.h"

#include "auxdict/t_engtraDict_ng.h"
#include "auxdict/t_quickInputDict.h"
#include "auxdict/t_urlGuideFilemap.h"

namespace n_convertor {

// Dictionary loading creates these (mutexes opened, the quick-input table
// attached); before a successful load they are not ready.
t_engtraDict_ng* EngTraDict() { return t_engtraDict_ng::GetInstance(); }

t_urlGuideFilemap* UrlGuideData() { return t_urlGuideFilemap::Instance(); }

const t_quickInputDict* QuickInputDict() {
  const t_quickInputDict* dict = t_quickInputDict::Instance();
  return dict != nullptr && dict->GetBasePtr() != nullptr ? dict : nullptr;
}

}  // namespace n_convertor
