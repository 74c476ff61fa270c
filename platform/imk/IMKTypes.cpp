/*
 * Converts key events and client state to and from the string-keyed maps that carry them between
 * processes, and checks them against the call limits. fromMap accepts any map: missing keys fall
 * back to defaults, and a malformed deadline becomes kBadDeadline. The checks in withinLimits and
 * deadlineWithinLimits then decide what a caller may act on. Deadlines and monotonicNow share one
 * monotonic clock in microseconds.
 */
#include "IMKTypes.h"

#include "platform/limits/JXBusLimits.h"

#include <time.h>

namespace {

QVariant num(qint64 v) { return QVariant::fromValue(v); }

}  // namespace

QVariantMap IMKKeyEvent::toMap() const {
  QVariantMap m{{QStringLiteral("type"), type},
                {QStringLiteral("keyCode"), int(keyCode)},
                {QStringLiteral("flags"), num(modifierFlags)},
                {QStringLiteral("chars"), characters},
                {QStringLiteral("charsIgnoringModifiers"), charactersIgnoringModifiers}};
  // A deadline is sent only when one is set; when the key is absent, fromMap leaves the field as
  // it was.
  if (deadline != kNoDeadline) m.insert(QStringLiteral("deadline"), num(deadline));
  return m;
}

IMKKeyEvent IMKKeyEvent::fromMap(const QVariantMap& m) {
  IMKKeyEvent e;
  e.type = m.value(QStringLiteral("type")).toInt();
  // A key code wider than 16 bits or flags wider than 32 bits are cut to their low bits by these
  // casts.
  e.keyCode = static_cast<quint16>(m.value(QStringLiteral("keyCode")).toUInt());
  e.modifierFlags = static_cast<quint32>(m.value(QStringLiteral("flags")).toLongLong());
  e.characters = m.value(QStringLiteral("chars")).toString();
  e.charactersIgnoringModifiers = m.value(QStringLiteral("charsIgnoringModifiers")).toString();
  // The deadline comes from another program: an integer of any D-Bus
  // integer type, else no time at all.
  const auto found = m.constFind(QStringLiteral("deadline"));
  if (found != m.constEnd()) {
    switch (found->typeId()) {
      case QMetaType::UChar:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
        e.deadline = found->toLongLong();
        break;
      case QMetaType::ULongLong:
        // An unsigned value above the largest qint64 would turn negative in toLongLong, so it is
        // refused instead.
        e.deadline =
            found->toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? found->toLongLong() : kBadDeadline;
        break;
      default:
        e.deadline = kBadDeadline;
    }
    // Zero and negative values of the signed types are refused too, so any deadline kept from the
    // map is positive.
    if (e.deadline <= 0) e.deadline = kBadDeadline;
  }
  return e;
}

bool IMKKeyEvent::deadlineWithinLimits(qint64 now) const {
  // Any positive deadline at most kMaxDeadlineAheadUs microseconds after now passes, including one
  // already past.
  return deadline == kNoDeadline || (deadline > 0 && deadline - now <= kMaxDeadlineAheadUs);
}

qint64 IMKKeyEvent::monotonicNow() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  // For example, 5 s and 250,000,900 ns give 5,250,000 µs; nanoseconds below a microsecond are
  // dropped.
  return qint64(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

QVariantMap IMKClientState::toMap() const {
  return {{QStringLiteral("bundleIdentifier"), bundleIdentifier},
          {QStringLiteral("caretX"), caretPixels.x},
          {QStringLiteral("caretY"), caretPixels.y},
          {QStringLiteral("caretW"), caretPixels.width},
          {QStringLiteral("caretH"), caretPixels.height},
          {QStringLiteral("screenHeight"), screenHeight},
          {QStringLiteral("dpr"), devicePixelRatio},
          {QStringLiteral("windowLevel"), num(windowLevel)},
          {QStringLiteral("selLoc"), num(selectedRange.location)},
          {QStringLiteral("selLen"), num(selectedRange.length)},
          {QStringLiteral("acceptsInsertion"), acceptsInsertion},
          {QStringLiteral("secureInput"), secureInput},
          {QStringLiteral("frameworkPanel"), frameworkPanel}};
}

IMKClientState IMKClientState::fromMap(const QVariantMap& m) {
  IMKClientState s;
  s.bundleIdentifier = m.value(QStringLiteral("bundleIdentifier")).toString();
  s.caretPixels = {m.value(QStringLiteral("caretX")).toDouble(), m.value(QStringLiteral("caretY")).toDouble(),
                   m.value(QStringLiteral("caretW")).toDouble(), m.value(QStringLiteral("caretH")).toDouble()};
  s.screenHeight = m.value(QStringLiteral("screenHeight")).toDouble();
  const double dpr = m.value(QStringLiteral("dpr")).toDouble();
  // A missing, zero or negative ratio becomes 1, so the divisions by it in caretRect stay finite.
  s.devicePixelRatio = dpr > 0 ? dpr : 1;
  s.windowLevel = m.value(QStringLiteral("windowLevel"), 0).toLongLong();
  s.selectedRange = {m.value(QStringLiteral("selLoc")).toLongLong(), m.value(QStringLiteral("selLen")).toLongLong()};
  // A client that sends no acceptsInsertion is taken to accept insertion, while the other flags
  // default to false and windowLevel to 0.
  s.acceptsInsertion = m.value(QStringLiteral("acceptsInsertion"), true).toBool();
  s.secureInput = m.value(QStringLiteral("secureInput"), false).toBool();
  s.frameworkPanel = m.value(QStringLiteral("frameworkPanel"), false).toBool();
  return s;
}

bool IMKKeyEvent::withinLimits() const {
  // Both texts are counted in UTF-16 units, not in bytes or characters.
  return characters.size() <= jxlimits::kMaxKeyEventTextUnits &&
         charactersIgnoringModifiers.size() <= jxlimits::kMaxKeyEventTextUnits;
}

bool IMKClientState::withinLimits() const {
  // UTF-8 takes at most 3 bytes per UTF-16 unit: only a text near the limit
  // is measured in UTF-8.
  const qsizetype units = bundleIdentifier.size();
  // Every UTF-16 unit takes at least one UTF-8 byte, so more units than the byte limit can never
  // fit. With a 255-byte limit, 256 units fail here, 85 units (at most 255 bytes) pass without
  // encoding, and 86 to 255 units are encoded and measured.
  if (units > jxlimits::kMaxBundleIdentifierBytes) return false;
  return units * 3 <= jxlimits::kMaxBundleIdentifierBytes ||
         bundleIdentifier.toUtf8().size() <= jxlimits::kMaxBundleIdentifierBytes;
}
