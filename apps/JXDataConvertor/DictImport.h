// The third and fourth import steps, through the engine's entry points: the
// earlier input method's Chinese and English user dictionaries are added to
// this system's, and its cell dictionaries are converted, installed and
// built once, with the old file names mapped to the new ids in scd.ini in
// its dictionary folder. No engine result stops a step. Single-threaded.
#pragma once

class AppConfig;

namespace UserDicts {
void convert(const AppConfig& config);
}  // namespace UserDicts

namespace CellDicts {
void convert(const AppConfig& config);
}  // namespace CellDicts
