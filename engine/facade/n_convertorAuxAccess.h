// Reaches the auxiliary data that the string conversion and the URL guide
// read: the English translation dictionary, the URL guide and the
// quick-input system table, as dictionary loading made them ready. Engine
// thread only.
#pragma once

class t_engtraDict_ng;
class t_urlGuideFilemap;
class t_quickInputDict;

namespace n_convertor {

// The instances; dictionary loading opened their mutexes.
t_engtraDict_ng* EngTraDict();
t_urlGuideFilemap* UrlGuideData();
// The attached system table; null when loading could not attach it.
const t_quickInputDict* QuickInputDict();

}  // namespace n_convertor
