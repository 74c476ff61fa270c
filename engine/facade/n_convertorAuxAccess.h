// Reaches the auxiliary data that the string conversion and the URL guide
// read but that start-up does not load: the English translation dictionary
// and the URL guide, each made ready (its mutex opened) on first use, and
// the quick-input system table, attached on first use. Engine thread only.
#pragma once

class t_engtraDict_ng;
class t_urlGuideFilemap;
class t_quickInputDict;

namespace n_convertor {

// The instance, ready for CheckVersion; null when it cannot be made ready.
t_engtraDict_ng* EngTraDict();
t_urlGuideFilemap* UrlGuideData();
// Attached from the user manager's system folder; null without the file.
const t_quickInputDict* QuickInputDict();

}  // namespace n_convertor
