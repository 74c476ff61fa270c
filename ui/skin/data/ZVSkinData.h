// A Mac-protocol skin: the parsed "skin.plist" of a skin's "Skin" folder with
// its candidate-window node, banner node, status tips and mode popups, and
// its author and additional information; and the reader of such a folder.
#pragma once

#include "ZVSkinError.h"
#include "ZVSkinNodes.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class ZVSkinData {
 public:
  // The number of status-tip and mode-popup slots of a skin read from a
  // folder; a node's "Type" is its slot.
  static constexpr int kSlotCount = 8;

  // From a parsed description: the candidate window and banner when their
  // sections are dictionaries; 8 slots of tips and popups, each filled by
  // the last dictionary item whose Type is 0 to 7; the author information as
  // it is; the additional information with "SkinVersion" present (empty
  // when missing).
  static std::shared_ptr<ZVSkinData> initWithSkinProtolDict(const QVariantMap& root);
  // From the bytes of a description, for skin editors: the candidate window
  // and banner always made, one tip or popup per dictionary item in file
  // order, and the author and additional information rebuilt with exactly
  // their keys and defaults.
  static std::shared_ptr<ZVSkinData> initWithSkinProtolData(const QByteArray& bytes);

  // The description rebuilt from the nodes; tips and popups in list order,
  // empty slots left out, absent sections left out.
  QVariantMap protocolDic() const;
  // A new object sharing the same nodes and information.
  std::shared_ptr<ZVSkinData> copy() const { return std::make_shared<ZVSkinData>(*this); }

  std::shared_ptr<ZVCandViewNode> candViewNode;
  std::shared_ptr<ZVBannerNode> bannerNode;
  std::vector<std::shared_ptr<ZVHummingStateNode>> hummingArr;  // null entries are empty slots
  std::vector<std::shared_ptr<ZVGrowlStateNode>> growlArr;
  std::optional<QVariantMap> additInfo;
  std::optional<QVariantMap> authorInfo;
};

class ZVSkinFileUtility {
 public:
  // Reads the skin folder `path` (the folder holding "skin.plist"; a leading
  // "~" is the home folder). None without an error when nothing is there or
  // it is no folder. Errors: 901 "LoadSkinError" (no "skin.plist" directly in
  // the folder, any letter case, or no dictionary in it), 905 "InstallSkin"
  // (protocol other than "1.0.0"), 906 "InstallSkin" with the skin's tip
  // text (the check is on and this input method's version is not later than
  // the skin's "MiniumSupportVersion"; a skin without one loads), 911
  // "InitFailed".
  static std::shared_ptr<ZVSkinData> initSkinFile(const QString& path, ZVSkinError* error, bool versionCheck);
  // The same with the input method's version given (none: unknown, which no
  // skin version is below).
  static std::shared_ptr<ZVSkinData> initSkinFile(const QString& path, ZVSkinError* error, bool versionCheck,
                                                  const std::optional<QString>& inputMethodVersion);
};
