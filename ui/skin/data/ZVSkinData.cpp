/*
 * Turns a parsed "skin.plist" root dictionary into ZVSkinData and back again. Two builders are
 * offered: initWithSkinProtolDict files tips and popups into eight slots by Type, and
 * initWithSkinProtolData keeps them in file order and rebuilds the info sections with fixed keys.
 * protocolDic reassembles a dictionary from the nodes. ZVSkinFileUtility::initSkinFile finds the
 * description in a folder and checks its protocol and lowest version before handing it to
 * initWithSkinProtolDict, reporting each failure through ZVSetSkinError.
 */
#include "ZVSkinData.h"
#include "ZVSkinFiles.h"

#include "ZVSkinPlistValues.h"
#include "platform/JXBundle.h"
#include "platform/JXPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <new>

namespace {

// A description larger than this is no skin description.

QString key(const char* text) { return QString::fromLatin1(text); }

std::optional<QVariantMap> sectionOf(const QVariantMap& root, const char* name) {
  return ZVSkinMapValue(root.value(key(name)));
}

// This is empty when the section is absent or its value under name is not a list.
QVariantList listOf(const std::optional<QVariantMap>& section, const char* name) {
  if (!section) return {};
  const QVariant value = section->value(key(name));
  return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// Fills the slot of each dictionary item whose Type, read as unsigned, is at
// most 7; a later item of the same Type replaces an earlier one.
template <typename N>
std::vector<std::shared_ptr<N>> slotsOf(const QVariantList& items) {
  std::vector<std::shared_ptr<N>> filled(ZVSkinData::kSlotCount);
  for (const QVariant& item : items) {
    const auto dict = ZVSkinMapValue(item);
    if (!dict || !dict->contains(key("Type"))) continue;
    // Reading Type as unsigned turns a negative Type into a huge slot: -1 becomes 4294967295,
    // which is at least kSlotCount and so is skipped like 8 or more.
    const auto slot = static_cast<uint32_t>(ZVSkinIntValue(dict->value(key("Type"))));
    if (slot >= ZVSkinData::kSlotCount) continue;
    filled[slot] = std::make_shared<N>(&*dict);
  }
  return filled;
}

template <typename N>
std::vector<std::shared_ptr<N>> listInOrder(const QVariantList& items) {
  std::vector<std::shared_ptr<N>> nodes;
  // Items that are not dictionaries are dropped and leave no gap, so indexes here do not match
  // Types.
  for (const QVariant& item : items)
    if (const auto dict = ZVSkinMapValue(item)) nodes.push_back(std::make_shared<N>(&*dict));
  return nodes;
}

template <typename N>
QVariantList formsOf(const std::vector<std::shared_ptr<N>>& nodes) {
  QVariantList forms;
  // Null slots are skipped, so an eight-slot vector with two filled slots writes a two-item list.
  for (const auto& node : nodes)
    if (node) forms.append(node->dataDict());
  return forms;
}

QString expandTilde(const QString& path) {
  if (path == QStringLiteral("~")) return QDir::homePath();
  // mid(1) keeps the slash, so "~/Skins" becomes home + "/Skins". Forms such as "~user" are
  // returned unchanged.
  if (path.startsWith(QStringLiteral("~/"))) return QDir::homePath() + path.mid(1);
  return path;
}

// The root dictionary of the file, none when it is unreadable, too large or
// holds no dictionary. Read directly, so that reading a skin never moves or
// changes anything in its folder.
std::optional<QVariantMap> readDescription(const QString& file) {
  const std::optional<QByteArray> bytes = ZVSkinReadDescriptionBytes(file);
  if (!bytes) return std::nullopt;
  const auto value = JXPropertyList::fromData(*bytes);
  if (!value) return std::nullopt;
  return ZVSkinMapValue(*value);
}

QString textOf(const QVariantMap& d, const char* name, const QString& fallback) {
  // A key that is present wins even when its value is not text; its toString result is used,
  // possibly empty, rather than the fallback.
  return d.contains(key(name)) ? d.value(key(name)).toString() : fallback;
}

}  // namespace

std::shared_ptr<ZVSkinData> ZVSkinData::initWithSkinProtolDict(const QVariantMap& root) {
  auto data = std::make_shared<ZVSkinData>();
  // Without a SkinInfo section candViewNode stays null. Without NotificationInfo, listOf gives
  // empty lists, so both arrays are eight null slots.
  if (const auto skinInfo = sectionOf(root, "SkinInfo"))
    data->candViewNode = std::make_shared<ZVCandViewNode>(&*skinInfo);
  const auto notifications = sectionOf(root, "NotificationInfo");
  data->growlArr = slotsOf<ZVGrowlStateNode>(listOf(notifications, "GrowlNotif"));
  data->hummingArr = slotsOf<ZVHummingStateNode>(listOf(notifications, "HummingNotif"));
  if (notifications) {
    if (const auto banner = ZVSkinMapValue(notifications->value(key("BannerNotif"))))
      data->bannerNode = std::make_shared<ZVBannerNode>(&*banner);
  }
  data->authorInfo = sectionOf(root, "AuthorInfo");
  data->additInfo = sectionOf(root, "AdditionalInfo");
  if (data->additInfo && !data->additInfo->contains(key("SkinVersion")))
    data->additInfo->insert(key("SkinVersion"), QString(QLatin1String("")));
  return data;
}

std::shared_ptr<ZVSkinData> ZVSkinData::initWithSkinProtolData(const QByteArray& bytes) {
  QVariantMap root;
  // Bytes that do not parse to a dictionary leave root empty, and every section below takes its
  // absent form.
  if (const auto value = JXPropertyList::fromData(bytes)) {
    if (const auto map = ZVSkinMapValue(*value)) root = *map;
  }
  auto data = std::make_shared<ZVSkinData>();
  const auto skinInfo = sectionOf(root, "SkinInfo");
  // Unlike initWithSkinProtolDict, the nodes are always made, with nullptr passed when the section
  // is missing or not a dictionary.
  data->candViewNode = std::make_shared<ZVCandViewNode>(skinInfo ? &*skinInfo : nullptr);
  const auto notifications = sectionOf(root, "NotificationInfo");
  data->growlArr = listInOrder<ZVGrowlStateNode>(listOf(notifications, "GrowlNotif"));
  data->hummingArr = listInOrder<ZVHummingStateNode>(listOf(notifications, "HummingNotif"));
  const auto banner = notifications ? ZVSkinMapValue(notifications->value(key("BannerNotif"))) : std::nullopt;
  data->bannerNode = std::make_shared<ZVBannerNode>(banner ? &*banner : nullptr);

  const QVariantMap author = sectionOf(root, "AuthorInfo").value_or(QVariantMap());
  const QString empty = QLatin1String("");
  // Only these four keys survive; any other key in the file's AuthorInfo is dropped.
  data->authorInfo = QVariantMap{
      {key("AuthorName"), textOf(author, "AuthorName", empty)},
      {key("AuthorMail"), textOf(author, "AuthorMail", empty)},
      {key("SinaWeibo"), textOf(author, "SinaWeibo", empty)},
      {key("KelvaneWeibo"), textOf(author, "KelvaneWeibo", empty)},
  };
  const QVariantMap addit = sectionOf(root, "AdditionalInfo").value_or(QVariantMap());
  // ProtocolVersion is always written as "1.0.0", whatever the file says. The other four keys take
  // the file's value or the default shown.
  data->additInfo = QVariantMap{
      {key("AssignedSkinID"), textOf(addit, "AssignedSkinID", empty)},
      {key("MiniumSupportVersion"), textOf(addit, "MiniumSupportVersion", QStringLiteral("2.9"))},
      {key("ProtocolVersion"), QStringLiteral("1.0.0")},
      {key("SkinName"), textOf(addit, "SkinName", QStringLiteral("2.9"))},
      {key("TipInformation"), textOf(addit, "TipInformation", QStringLiteral("欢迎使用泽维输入法"))},
  };
  return data;
}

QVariantMap ZVSkinData::protocolDic() const {
  QVariantMap root;
  if (candViewNode) root.insert(key("SkinInfo"), candViewNode->dataDict());
  if (authorInfo) root.insert(key("AuthorInfo"), *authorInfo);
  if (additInfo) root.insert(key("AdditionalInfo"), *additInfo);
  QVariantMap notifications;
  if (bannerNode) notifications.insert(key("BannerNotif"), bannerNode->dataDict());
  // NotificationInfo and both of its lists are always written, even when they are empty;
  // BannerNotif is written only when there is a banner node.
  notifications.insert(key("GrowlNotif"), formsOf(growlArr));
  notifications.insert(key("HummingNotif"), formsOf(hummingArr));
  root.insert(key("NotificationInfo"), notifications);
  return root;
}

std::shared_ptr<ZVSkinData> ZVSkinFileUtility::initSkinFile(const QString& path, ZVSkinError* error,
                                                            bool versionCheck) {
  return initSkinFile(
      path, error, versionCheck,
      versionCheck ? JXBundle::main().infoString(QStringLiteral("CFBundleShortVersionString")) : std::nullopt);
}

std::shared_ptr<ZVSkinData> ZVSkinFileUtility::initSkinFile(const QString& path, ZVSkinError* error, bool versionCheck,
                                                            const std::optional<QString>& inputMethodVersion) {
  const QString folder = expandTilde(path);
  // A missing path or a plain file returns null without touching error.
  if (!QFileInfo(folder).isDir()) return nullptr;

  // Only the folder's own entries: a description deeper down does not count.
  QString descriptionName;
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QString& entry : entries) {
    // The first match in unsorted listing order is used, so "Skin.PLIST" also counts.
    if (entry.compare(QStringLiteral("skin.plist"), Qt::CaseInsensitive) == 0) {
      descriptionName = entry;
      break;
    }
  }
  // A missing description, an unreadable or oversized one, and one without a root dictionary all
  // end in the same 901 error.
  const auto root = descriptionName.isEmpty() ? std::nullopt : readDescription(folder + u'/' + descriptionName);
  if (!root) {
    ZVSetSkinError(error, ZVSkinError::make(key("LoadSkinError"), 901, key("ErrorReason"), key("SkinIncomplete")));
    return nullptr;
  }

  const QVariantMap addit = sectionOf(*root, "AdditionalInfo").value_or(QVariantMap());
  const QVariant protocol = addit.value(key("ProtocolVersion"));
  // The value must be text equal to "1.0.0"; a numeric 1 or "1.0" is refused with 905.
  if (protocol.typeId() != QMetaType::QString || protocol.toString() != QStringLiteral("1.0.0")) {
    ZVSetSkinError(error,
                   ZVSkinError::make(key("InstallSkin"), 905, key("installError"), QStringLiteral("不支持当前的皮肤")));
    return nullptr;
  }
  if (versionCheck) {
    const QVariant minimum = addit.value(key("MiniumSupportVersion"));
    // A skin that names no lowest version asks for none.
    if (minimum.typeId() == QMetaType::QString &&
        !(inputMethodVersion && CompareVersionText(*inputMethodVersion, minimum.toString()) > 0)) {
      const QVariant tip = addit.value(key("TipInformation"));
      ZVSetSkinError(error, ZVSkinError::make(key("InstallSkin"), 906, key("installError"),
                                              tip.typeId() == QMetaType::QString ? tip : QVariant()));
      return nullptr;
    }
  }

  // Only an allocation failure is turned into 911; any other exception leaves this function.
  try {
    if (auto data = ZVSkinData::initWithSkinProtolDict(*root)) return data;
  } catch (const std::bad_alloc&) {
  }
  ZVSetSkinError(error,
                 ZVSkinError::make(key("InitFailed"), 911, key("ErrorReason"), QStringLiteral("初始化皮肤失败")));
  return nullptr;
}
