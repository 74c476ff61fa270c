// A module without the plug-in interface: it exports no factory. Loading
// it writes a byte to the file that JX_TEST_NO_INTERFACE_LOADS names
// ("<pid>:<descriptor>", set by the test program before it starts; only
// in that process), so a test sees whether the host ever loaded it.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct MarkLoaded {
  MarkLoaded() {
    const char* mark = std::getenv("JX_TEST_NO_INTERFACE_LOADS");
    if (mark == nullptr) return;
    const std::string text = mark;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || std::atol(text.substr(0, colon).c_str()) != ::getpid()) return;
    [[maybe_unused]] const ssize_t written = ::write(std::atoi(text.c_str() + colon + 1), "1", 1);
  }
} g_markLoaded;

}  // namespace
