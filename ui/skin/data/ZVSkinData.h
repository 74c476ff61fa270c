// A Mac-protocol skin: the parsed "skin.plist" of a skin's "Skin" folder with
// its candidate-window node, banner node, status tips and mode popups, and
// its author and additional information; and the reader of such a folder.
#pragma once

#include "ZVSkinError.h"
#include "ZVSkinNodes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantList>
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

  // Packages. A "zsf" package is a zip archive of a PC-protocol skin folder;
  // an "mzsf" package is a zip archive holding "Skin" (itself a zip archive
  // of the skin's "Skin" folder) and the preview images. A file starting
  // with the bytes "Skin" is a Flash skin and is refused.

  // Installs `package` into the folder `dest` and marks it with
  // "active.plist" (key "active", `flag` in decimal). The package is
  // unpacked into a fresh folder beside `dest`, which takes the place of
  // `dest` only once the install is complete: a failed install leaves `dest`
  // as it was (absent when it was absent). False without an error for a
  // missing package, a folder, another extension or an archive unzip
  // refuses. Errors ("InstallSkin"): 1001 a Flash skin, 1005 an mzsf whose
  // "Skin/skin.plist" is missing or has another "ProtocolVersion", 1007 an
  // mzsf whose inner "Skin" is no archive.
  static bool installSkin(const QString& package, int64_t flag, const QString& dest, ZVSkinError* error);
  // Unpacks `package` of type `type` ("zsf" or "mzsf") into `dest`, made
  // anew. An mzsf's inner archive becomes the folder "Skin"; when it cannot
  // be unpacked, 1007 and `dest` is removed.
  static bool unzipSkinFile(const QString& package, const QString& dest, const QString& type, ZVSkinError* error);
  // The exit status of zip archiving `source` recursively into `archive`
  // (-1 when zip could not run).
  static int zipFile(const QString& source, const QString& archive);
  // The exit status of unzip unpacking `archive` into `dest` (-1 when unzip
  // could not run).
  static int unzipFile(const QString& archive, const QString& dest);
  // The private folder for a package: "com.zevra.pinyin.zsf/<name>" in the
  // cross-process folder, the name being the package's file name up to its
  // first "."; made when missing. Empty without a cross-process folder.
  static QString tmpPathFromZSF(const QString& package);

  // Making an mzsf package from the skin folder `skinDir` (its "Skin" folder
  // holds the images the skin data names) and the skin data: the images are
  // copied under canonical names into `skinDir`/TMP with a new "skin.plist",
  // zipped there into "theSkin.mzsf", and the package is renamed over `dest`.
  // False, with `dest` as it was, without skin data or when the package
  // could not be made or moved.
  static bool writeFile(const QString& dest, const QString& skinDir, const std::shared_ptr<ZVSkinData>& data,
                        ZVSkinError* error);
  // The staging folder `skinDir`/TMP made anew and filled; empty without a
  // skin folder. Without a background image name it stays empty.
  static QString gatherNecessaryFile(const QString& skinDir, const std::shared_ptr<ZVSkinData>& data);
  // Zips the staging folder into "theSkin.mzsf" and answers that path
  // (empty without a folder).
  static QString generateSkin(const QString& staging);
  // The description of a package, with its images under their canonical
  // names. Sections the skin data lacks are left out.
  static QVariantMap skinPlist(const std::shared_ptr<ZVSkinData>& data);
  static std::optional<QVariantMap> trunkImageInfo(const std::shared_ptr<ZVSkinData>& data);
  static std::optional<QVariantMap> fontSetting(const std::shared_ptr<ZVSkinData>& data);
  static QVariantMap pageUpInfo(const std::shared_ptr<ZVSkinData>& data);
  static QVariantMap pageDownInfo(const std::shared_ptr<ZVSkinData>& data);
  static QVariantList characterization(const std::shared_ptr<ZVSkinData>& data);
  static std::optional<QVariantMap> bannerNotif(const std::shared_ptr<ZVSkinData>& data);
  static QVariantList growlNotif(const std::shared_ptr<ZVSkinData>& data);
  static QVariantList hummingNotif(const std::shared_ptr<ZVSkinData>& data);
  static std::optional<QVariantMap> authorInfo(const std::shared_ptr<ZVSkinData>& data);

  // The 614 × 378 preview of a skin: `skinImage` fitted into the 590 × 233
  // area at (46, 78) (from the bottom-left corner), the skin's name (with
  // "(动画)" when animated), author and mail from `skinDir`/Skin/skin.plist.
  static QImage generateImage(const QImage& skinImage, const QString& skinDir, bool animated);
};

// The archive tools of the packages; tests point them elsewhere.
struct ZVSkinPackageTools {
  QString zip = QStringLiteral("/usr/bin/zip");
  QString unzip = QStringLiteral("/usr/bin/unzip");
};
ZVSkinPackageTools& ZVSkinPackageToolPaths();
