// The process-wide selector that hands out the composition engine of the
// input method. Its only mode is the pinyin mode, so currentEngine is
// always the one ZVPyConversionEngine, made on first use and kept for the
// life of the process; enEngine is the English helper's engine, made the
// same way. Main thread only (creation is locked).
#pragma once

#include <QString>

#include <memory>
#include <mutex>

class ZVPyConversionEngine;
class ZVEnConversionEngine;

class ConversionEngine {
 public:
  static inline const QString kPinyinMode = QStringLiteral("com.zevra.inputmethod.pinyin");

  static ConversionEngine& sharedConversionEngine();

  const QString& mode() const { return m_mode; }
  // Whatever it is given, the mode stays the pinyin mode.
  void setMode(const QString&) { m_mode = kPinyinMode; }
  ZVPyConversionEngine* currentEngine();
  ZVEnConversionEngine* enEngine();

  ConversionEngine(const ConversionEngine&) = delete;
  ConversionEngine& operator=(const ConversionEngine&) = delete;

 private:
  ConversionEngine() = default;
  ~ConversionEngine();

  QString m_mode = kPinyinMode;
  std::once_flag m_made;
  std::unique_ptr<ZVPyConversionEngine> m_pyEngine;
  std::once_flag m_enMade;
  std::unique_ptr<ZVEnConversionEngine> m_enEngine;
};
