// The Mac skin fixture's description as XML property-list bytes, for the
// seed writer. Its own file: the Qt headers it needs do not mix with the
// engine's headers that seeds.cpp includes.
#include <string>

#include "platform/JXPropertyList.h"
#include "ui/skin/data/tests/ZVMacSkinFixture.h"

std::string JXFuzzMacSkinDescriptionXml() {
  const QByteArray xml = JXPropertyList::toXml(jxskinfixture::MacSkinDescription());
  return std::string(xml.constData(), static_cast<size_t>(xml.size()));
}
