// The earlier input method's preferences from outside bytes, as the data
// converter reads and translates them: whatever the property list holds,
// the translation gives text that the INI writer and the property-list
// writer take.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "apps/JXDataConvertor/UserSettings.h"
#include "platform/JXPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<QVariant> value = JXPropertyList::fromData(bytes);
  if (!value || value->typeId() != QMetaType::QVariantMap) return 0;
  const QVariantMap preferences = value->toMap();
  // The preferences' own "symbols" array stands in for the default list.
  std::optional<QVariantList> symbols;
  if (preferences.value("symbols").typeId() == QMetaType::QVariantList) symbols = preferences.value("symbols").toList();
  const UserSettings::Translation t = UserSettings::Translate(preferences, symbols);
  ZVIniDocument document;
  document.setSection("Setting") = t.setting;
  document.setSection("Fuzzy") = t.fuzzy;
  (void)ZevraIniParser::iniString(document);
  (void)JXPropertyList::toXml(t.skins);
  (void)JXPropertyList::toXml(t.symbols);
  return 0;
}
