/*
 * Holds one installed font-choice provider behind a mutex and answers from it. The provider is
 * copied under the lock and called after the lock is released, so the provider itself may install
 * or remove a provider.
 */
#include "ZVSkinPreferedFont.h"

#include <mutex>

namespace {

std::mutex g_providerMutex;
std::function<std::optional<ZVSkinFontChoice>()> g_provider;

}  // namespace

void ZVSetSkinPreferedFontProvider(std::function<std::optional<ZVSkinFontChoice>()> provider) {
  std::lock_guard<std::mutex> lock(g_providerMutex);
  g_provider = std::move(provider);
}

std::optional<ZVSkinFontChoice> ZVSkinPreferedFontChoice() {
  std::function<std::optional<ZVSkinFontChoice>()> provider;
  {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    provider = g_provider;
  }
  if (!provider) return std::nullopt;
  return provider();
}
