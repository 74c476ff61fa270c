#include "ZVSkinLoader.h"

ZVSkinLoader& ZVSkinLoader::defaultLoader() {
  static ZVSkinLoader* loader = new ZVSkinLoader;
  return *loader;
}

bool ZVSkinLoader::loadJXSkinWithID(const QString& skinID) {
  if (hummingView_ != nullptr) hummingView_->setIsWhiteGrow(skinID != QLatin1String(kBlackSkinID));
  if (candiView_ != nullptr) candiView_->setJXSkinWithID(skinID);
  return true;
}
