// The second import step: the custom phrases of the earlier input method's
// phrase store become the engine's phrase file, one "code,position=phrase"
// line each, in UTF-16 without a section header, replacing the file whole.
// Nothing is written for a missing or invalid store. Single-threaded.
#pragma once

class AppConfig;

namespace Phrases {

void convert(const AppConfig& config);

}  // namespace Phrases
