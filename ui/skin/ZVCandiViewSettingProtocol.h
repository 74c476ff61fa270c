// What the skin loader expects of a candidate view: a Mac-style skin (the
// candidate-window node of a skin.plist with its source loader), a PC-style
// skin (the setting record read from a skin.ini, with its source loader),
// and, optionally, a JX skin by identifier. The skin types are declared
// here and defined by the skin system.
#pragma once

#include <QString>

class ZVCandViewNode;
class ZVSkinSourceLoader;
struct _ZVSkinSetting;

class ZVCandiViewSettingProtocol {
 public:
  virtual ~ZVCandiViewSettingProtocol() = default;

  // `skin` may be null (the view's default look).
  virtual void setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* sourceLoader) = 0;
  virtual void setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* sourceLoader) = 0;
  // Optional: applies the JX skin `skinID`; false when the view does not
  // take JX skins.
  virtual bool setJXSkinWithID(const QString& skinID) {
    (void)skinID;
    return false;
  }
};
