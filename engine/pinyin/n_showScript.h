// The hidden candidate-debug switch: while it is on, the converters label
// each candidate with the source that made it (the label shows in the
// candidate display). Process-wide and unlocked: one thread converts at a
// time. The entrance's access code toggles it.
#pragma once

namespace n_convertor {

inline bool g_bShowScript = false;

}  // namespace n_convertor
