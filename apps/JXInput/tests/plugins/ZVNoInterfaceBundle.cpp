// A module without the plug-in interface: it exports no factory. Loading
// it marks the environment variable JX_TEST_NO_INTERFACE_LOADED, so a test
// sees whether the host ever loaded it.
#include <cstdlib>

namespace {

struct MarkLoaded {
  MarkLoaded() { ::setenv("JX_TEST_NO_INTERFACE_LOADED", "1", 1); }
} g_markLoaded;

}  // namespace
