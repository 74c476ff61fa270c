// The Mac skin description over outside bytes. Mode byte: bit 0 reads the
// bytes as a skin folder's skin.plist (the folder reader with its version
// check), else as description bytes for a skin editor. Whatever skin data
// comes out is written back as a description and as a package description,
// and the written description reads again. A skin read from a folder always
// has its 8 tip and popup slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include "fuzz_support.h"
#include "platform/JXPropertyList.h"
#include "ui/skin/data/ZVSkinData.h"
#include "ui/skin/data/ZVSkinPathHelper.h"

namespace {

// A description whose text attributes make the font table and the colour
// readers set up what they keep for the process before the first input.
constexpr char kWarmUp[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>SkinInfo</key><dict><key>FontSetting</key><dict>
<key>Style</key><dict><key>FontName</key><string>Sans</string><key>FontSize</key><string>14</string>
<key>FontStyle</key><string>2|1</string><key>FontColor</key><string>1,2,3</string></dict>
<key>Padding</key><string>1,2,3,4</string></dict></dict>
<key>AdditionalInfo</key><dict><key>ProtocolVersion</key><string>1.0.0</string></dict>
</dict></plist>)";

void WriteBack(const std::shared_ptr<ZVSkinData>& data) {
  if (!data) return;
  const QByteArray xml = JXPropertyList::toXml(data->protocolDic());
  if (xml.isEmpty()) std::abort();
  if (!JXPropertyList::fromData(xml)) std::abort();
  (void)ZVSkinData::initWithSkinProtolData(xml);
  (void)ZVSkinFileUtility::skinPlist(data);
}

}  // namespace

// Fontconfig, which Qt's font database sets up once, leaves blocks of its
// configuration parse unreachable at the end of the process; they are not
// the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  jxfuzz::PrivateRoot();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static auto* app = new QGuiApplication(*argc, *argv);
  (void)app;
  WriteBack(ZVSkinData::initWithSkinProtolData(QByteArray(kWarmUp)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const std::string dir = jxfuzz::WorkDir() + "/Skin";
    ::mkdir(dir.c_str(), 0700);
    return dir;
  }();
  if (size == 0) return 0;
  const int mode = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QString skinFolder = QString::fromStdString(folder);
  ZVSkinPathHelper::defaultHelper()->setPathToSkin(skinFolder);
  if ((mode & 1) != 0) {
    if (!jxfuzz::WriteFile(folder + "/skin.plist", bytes.constData(), static_cast<size_t>(bytes.size()))) std::abort();
    ZVSkinError error;
    const auto skin = ZVSkinFileUtility::initSkinFile(skinFolder, &error, true, QStringLiteral("3.1"));
    if (skin && (skin->growlArr.size() != ZVSkinData::kSlotCount || skin->hummingArr.size() != ZVSkinData::kSlotCount))
      std::abort();
    WriteBack(skin);
  } else {
    WriteBack(ZVSkinData::initWithSkinProtolData(bytes));
  }
  return 0;
}
