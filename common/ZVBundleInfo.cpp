/*
 * Reads the input method's bundle description from the resources folder and a sibling Wubi folder,
 * then picks string values out of it by key. Each result sits in its own process-wide Slot,
 * guarded by a mutex, so the first call that gets a value fixes it for the rest of the process. A
 * failed read stays empty and is retried on the next call. Machine facts are cached the same way.
 * Channel, system version and identifier turn a missing value into a default or an empty string.
 */
#include "ZVBundleInfo.h"

#include "platform/JXBundle.h"
#include "platform/JXFolders.h"
#include "platform/JXMachineInfo.h"

#include <QDir>

#include <mutex>

namespace {

// A process-wide slot filled by the first call that yields a value; a call
// that yields nothing leaves it empty so the next call asks again.
template <typename T>
class Slot {
 public:
  template <typename F>
  std::optional<T> get(F fill) {
    // The lock is held while `fill` runs, so a fill must never call get on the same slot. Fills
    // that call other getters use other slots.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_value) m_value = fill();
    return m_value;
  }

 private:
  std::mutex m_mutex;
  std::optional<T> m_value;
};

// cleanPath removes the "..". For example, resources "/X/Resources" gives "/X/zevrawbinput".
QString siblingFolder() { return QDir::cleanPath(JXFolders::resources() + QStringLiteral("/../zevrawbinput")); }

std::optional<QVariantMap> readInfo(const QString& folder) { return JXBundle(folder).infoDictionary(); }

std::optional<QString> textOf(const std::optional<QVariantMap>& info, const char* key) {
  if (!info) return std::nullopt;
  const QVariant v = info->value(QString::fromLatin1(key));
  // Only a string counts. A number or a missing key under the same name is reported as absent.
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

// The two slots of the input method's description, and the sibling's.
Slot<QVariantMap> g_jxInfo, g_info, g_wbInfo;

// A missing dictionary or key reads as false.
bool flagOf(const char* key) {
  const auto info = GetInfoDictionary();
  return info && info->value(QString::fromLatin1(key)).toBool();
}

template <typename F>
std::optional<QString> cachedText(Slot<QString>& slot, F fill) {
  return slot.get(fill);
}

}  // namespace

std::optional<QVariantMap> GetJXInfoDictionary() {
  // This reads the same folder as GetInfoDictionary, but its value is kept in a slot of its own.
  return g_jxInfo.get([] { return readInfo(JXFolders::resources()); });
}
std::optional<QVariantMap> GetInfoDictionary() {
  return g_info.get([] { return readInfo(JXFolders::resources()); });
}
std::optional<QVariantMap> GetWBInfoDictionary() {
  return g_wbInfo.get([] { return readInfo(siblingFolder()); });
}

std::optional<QString> GetJXInputMethodVersion() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetJXInfoDictionary(), "CFBundleShortVersionString"); });
}
std::optional<QString> GetInputMethodMainVersion() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetInfoDictionary(), "CFBundleShortVersionString"); });
}
std::optional<QString> GetInputMethodBuildNumber() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetInfoDictionary(), "CFBundleVersion"); });
}
std::optional<QString> GetInputMethodCoreVersion() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetInfoDictionary(), "CFBundleInfoDictionaryVersion"); });
}
std::optional<QString> GetInputMethodVersion() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetInfoDictionary(), "CFBundleFullVersion"); });
}
std::optional<QString> GetWBInputMethodVersion() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetWBInfoDictionary(), "CFBundleFullVersion"); });
}
QString GetQuDao() {
  static Slot<QString> s;
  // The fill always yields a value, so the dereference holds. Without a dictionary, "0000" is
  // fixed for the whole process.
  return *s.get(
      [] { return std::optional<QString>(textOf(GetInfoDictionary(), "ZVQuDao").value_or(QStringLiteral("0000"))); });
}
QString GetWBQuDao() {
  static Slot<QString> s;
  return *s.get(
      [] { return std::optional<QString>(textOf(GetWBInfoDictionary(), "ZVQuDao").value_or(QStringLiteral("0000"))); });
}
std::optional<QString> GetInputMethodBuildDate() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetInfoDictionary(), "ZVBuildDate"); });
}
std::optional<QString> GetWBInputMethodBuildDate() {
  static Slot<QString> s;
  return cachedText(s, [] { return textOf(GetWBInfoDictionary(), "CFBuildDate"); });
}
bool ZVInputMethodIsPreviewTestVersion() { return flagOf("ZVVersionForPreviewTest"); }
bool ZVInputMethodIsInternalTestVersion() { return flagOf("ZVVersionForInternalTest"); }

int GetVersionCompareResult(const QString& version) {
  const auto installed = GetInputMethodVersion();
  if (!installed) return 0;
  const int c = CompareVersionText(*installed, version.trimmed());
  // The sign is flipped: an installed version newer than `version` gives -1. With no installed
  // version the result is 0, the same as for equal versions.
  return c > 0 ? -1 : c < 0 ? 1 : 0;
}

int GetCFBundleName() {
  return JXBundle::main().localizedString(QStringLiteral("CFBundleName")) == QLatin1String("Zevra") ? 1 : 2;
}

QString GetSystemVersion() {
  static Slot<QString> s;
  return s
      .get([]() -> std::optional<QString> {
        QString v = JXMachineInfo::systemVersion();
        // An empty system version is not kept. Callers get an empty string until a later call
        // finds one.
        if (v.isEmpty()) return std::nullopt;
        return v;
      })
      .value_or(QString());
}

QString GetHardwareModel() {
  static Slot<QString> s;
  // The model is kept even when empty, so it is never asked for again.
  return *s.get([] { return std::optional<QString>(JXMachineInfo::hardwareModel()); });
}

QString GetUUID() {
  static Slot<QString> s;
  return s
      .get([]() -> std::optional<QString> {
        // The machine id itself never leaves the machine.
        QString id = JXMachineInfo::reportIdentifier();
        // As with the system version, an empty identifier is retried on each call.
        if (id.isEmpty()) return std::nullopt;
        return id;
      })
      .value_or(QString());
}

// Any difference in the text at all, including letter case, counts.
bool needNotifyUserInstallUpdatePKG(const QString& a, const QString& b) { return a != b; }
