// The desktop-entry reader of the preferences program's English list over
// outside bytes: whatever it reads must come from the bytes, and the
// program name of every "Exec" it finds is a part of that line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ZVDesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entry = ZVParseDesktopEntry(bytes);
  if (!entry) return 0;
  for (const std::string* value : {&entry->name, &entry->exec, &entry->icon})
    if (value->size() > size || (!value->empty() && bytes.find(*value) == std::string_view::npos)) std::abort();
  const std::string program = ZVExecProgramName(entry->exec);
  if (program.size() > entry->exec.size() || entry->exec.find(program) == std::string::npos) std::abort();
  return 0;
}
