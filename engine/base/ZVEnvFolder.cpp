/*
 * Reads a folder from an environment variable, keeping only absolute paths, with a home-folder
 * fallback.
 */
#include "base/ZVEnvFolder.h"

#include <cstdlib>

#include "base/ZVos.h"

std::string ZVEnvFolder(const char* name) {
  const char* value = std::getenv(name);
  // A relative value such as "cache" yields empty.
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string ZVXdgFolder(const char* name, const char* underHome) {
  if (std::string folder = ZVEnvFolder(name); !folder.empty()) return folder;
  const std::string home = ZVHomeFolder();
  return home.empty() ? std::string() : home + "/" + underHome;
}
