#include "ConversionEngine.h"

#include "ZVPyConversionEngine.h"
#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"

ConversionEngine& ConversionEngine::sharedConversionEngine() {
  // Never destroyed: the composition object outlives every client session
  // and the saves at the end of the program.
  static ConversionEngine* const instance = new ConversionEngine;
  return *instance;
}

ConversionEngine::~ConversionEngine() = default;

ZVPyConversionEngine* ConversionEngine::currentEngine() {
  if (m_mode != kPinyinMode) return nullptr;
  std::call_once(m_made, [this] { m_pyEngine = std::make_unique<ZVPyConversionEngine>(); });
  return m_pyEngine.get();
}

ZVEnConversionEngine* ConversionEngine::enEngine() {
  std::call_once(m_enMade, [this] { m_enEngine = std::make_unique<ZVEnConversionEngine>(); });
  return m_enEngine.get();
}
