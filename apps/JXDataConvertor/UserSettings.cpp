/*
 * Translates a property-list preference map into a Translation: env.ini keys set in a fixed order,
 * the chosen fuzzy-pinyin pairs, the skin list and the symbol list. BoolReading and IntReading
 * read loosely typed values (text, flags, integers, doubles) into flags and clamped 32-bit
 * integers. SettingText admits free text only when it is short enough and fits one INI row.
 * Otherwise it records a reason in the Translation's leftOut and the key is skipped.
 */
#include "UserSettings.h"

#include "base/ZVIniText.h"
#include "platform/imk/IMKKeyCodes.h"

#include <limits>
#include <string_view>

namespace UserSettings {

namespace {

// These are the six ASCII blanks skipped before a number or flag in text.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

// Saturates rather than wraps, e.g. 5000000000 becomes 2147483647.
int32_t Clamp(qint64 v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A value as the text written for it: text as it is, numbers in decimal,
// flags as 1 or 0; nothing for any other kind.
QString Text(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
    case QMetaType::Int:
      return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::UInt:
      return QString::number(value.toULongLong());
    case QMetaType::Double:
      // Seventeen significant digits are enough to write any double so it reads back as the same
      // value.
      return QString::number(value.toDouble(), 'g', 17);
    default:
      return {};
  }
}

// The truth of a key: false when missing.
bool IsTrue(const QVariantMap& p, const char* key) { return BoolReading(p.value(QLatin1String(key))); }
// Present and false: the only case that turns a default-on setting off.
bool IsFalse(const QVariantMap& p, const char* key) { return p.contains(QLatin1String(key)) && !IsTrue(p, key); }

// The integer reading of `field` in the dictionary under `key`.
int32_t HotkeyField(const QVariantMap& p, const char* key, const char* field) {
  const QVariant hotkey = p.value(QLatin1String(key));
  // A missing hotkey, or one that is not a dictionary, reads as 0.
  if (hotkey.typeId() != QMetaType::QVariantMap) return 0;
  return IntReading(hotkey.toMap().value(QLatin1String(field)));
}

const char* Flag(bool on) { return on ? "1" : "0"; }

// The text of `value` for the setting `key` when it can be stored; else
// nothing, with the reason noted in `t`.
std::optional<std::string> SettingText(const QVariant& value, const char* key, Translation& t) {
  const QString text = Text(value);
  // The length is counted in UTF-16 units and checked first, so an overlong text that also has a
  // line break is reported as too long.
  if (text.size() > c_longestSettingText) {
    t.leftOut.push_back(std::string(key) + ": longer than " + std::to_string(c_longestSettingText) + " characters");
    return std::nullopt;
  }
  if (!ZVIniFitsOneRow(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())))) {
    t.leftOut.push_back(std::string(key) + ": holds a line break or NUL");
    return std::nullopt;
  }
  return text.toStdString();
}

// The curly quotes whose substitution the import switches on.
const QString& CurlyQuotes() {
  // Built once on first use. The key match below uses contains, a substring test, so any non-empty
  // run of these quotes in order also matches.
  static const QString quotes = QStringLiteral("\u201C\u201D\u2018\u2019");
  return quotes;
}

}  // namespace

bool BoolReading(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString text = value.toString();
      qsizetype i = 0;
      while (i < text.size() && IsBlank(text[i])) ++i;
      // A leading Y, y, T or t is true before any sign handling, so "  yes" and "true" are true.
      if (i < text.size() && (text[i] == u'Y' || text[i] == u'y' || text[i] == u'T' || text[i] == u't')) return true;
      if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
      while (i < text.size() && text[i] == u'0') ++i;
      // After one sign and any zeros, a digit 1 to 9 means true: "+0042" and "-3" are true, while
      // "0.5", "-0" and "" are false.
      return i < text.size() && text[i] >= u'1' && text[i] <= u'9';
    }
    case QMetaType::Double:
      // NaN compares unequal to 0, so a NaN reads as true.
      return value.toDouble() != 0;
    default:
      // The other kinds go through IntReading: an integer is true when non-zero, and maps, lists
      // or invalid values read 0 and so false.
      return IntReading(value) != 0;
  }
}

int32_t IntReading(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString text = value.toString();
      qsizetype i = 0;
      while (i < text.size() && IsBlank(text[i])) ++i;
      bool negative = false;
      if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
      qint64 v = 0;
      while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // The cap at 2^32 keeps v from overflowing however many digits follow, yet stays above the
        // int32 range, so "99999999999" still clamps to 2147483647. Digits stop at the first
        // non-digit, so "12abc" reads 12.
        v = std::min<qint64>(v * 10 + (text[i++].unicode() - u'0'), qint64(1) << 32);
      }
      // Text with no digits reads 0.
      return Clamp(negative ? -v : v);
    }
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
    case QMetaType::Int:
      return Clamp(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::UInt:
      return value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int32_t>::max())
                 ? std::numeric_limits<int32_t>::max()
                 : static_cast<int32_t>(value.toULongLong());
    case QMetaType::Double: {
      const double d = value.toDouble();
      // Only NaN is unequal to itself; it reads as 0.
      if (d != d) return 0;
      if (d >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
      if (d <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
      // Values inside the range truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
      return static_cast<int32_t>(d);
    }
    default:
      return 0;
  }
}

Translation Translate(const QVariantMap& p, const std::optional<QVariantList>& defaultSymbols) {
  Translation t;
  ZVIniSection& s = t.setting;
  // Always on, and set first, since the section keeps keys in the order they are set.
  s.set("keyNotiSwitch", "1");

  if (IsTrue(p, "UseFanTiSymbol")) {
    // The list was asked for but is absent or empty. Symbols stay empty, so no symbol file is
    // written and the caller reports it.
    if (!defaultSymbols || defaultSymbols->isEmpty()) {
      t.symbolListMissing = true;
    } else {
      for (const QVariant& element : *defaultSymbols) {
        const QVariantMap entry = element.toMap();
        const QVariant key = entry.value(QStringLiteral("key"));
        // toMap of a non-map gives an empty map. Such elements, and entries whose key is not a
        // curly quote, are copied unchanged, and only matching entries get isCheck "1".
        if (element.typeId() == QMetaType::QVariantMap && key.typeId() == QMetaType::QString &&
            !key.toString().isEmpty() && CurlyQuotes().contains(key.toString())) {
          QVariantMap on = entry;
          on.insert(QStringLiteral("isCheck"), QStringLiteral("1"));
          t.symbols.append(on);
        } else {
          t.symbols.append(element);
        }
      }
    }
  }

  const QString enCn = p.value(QStringLiteral("ChEnConvertHotkey")).toString();
  const bool isText = p.value(QStringLiteral("ChEnConvertHotkey")).typeId() == QMetaType::QString;
  // "Ctrl" gives 1 and "None" gives 2. Any other text, or a value that is not text, gives 0.
  s.set("KeyEnCnSwitch", !isText ? "0" : enCn == u"Ctrl" ? "1" : enCn == u"None" ? "2" : "0");
  s.set("KeyTempCnEnSymbolSwitch",
        Flag(HotkeyField(p, "ChEnSymbolConvertHotkey", "keyCode") == IMKKeyCode::kKeyPeriod));
  // Default-on: written 0 only when the key is present and reads false. DefaultSymbol follows the
  // same rule.
  s.set("DefaultNative", Flag(!IsFalse(p, "ChEnInit")));
  s.set("DefaultSymbol", Flag(!IsFalse(p, "ChSymbol")));
  // Default-off: written 1 only when the key reads true.
  s.set("CompStyle", Flag(IsTrue(p, "SingleUIMode")));
  if (IsTrue(p, "IsDoublePinyin")) {
    // A mode from 1 to 5 picks its scheme. Anything else (missing, 0, negative, above 5) falls to
    // index 0, which names the same scheme as 1.
    static const char* const c_schemes[] = {"MS2003", "MS2003", "XiaoHe", "ABC", "ZiGuang", "ZiRanMa"};
    const int32_t mode = IntReading(p.value(QStringLiteral("DoublePinyinMode")));
    s.set("QuanPin", "0");
    s.set("ShuangPin", "1");
    s.set("ShuangPinName", c_schemes[mode >= 1 && mode <= 5 ? mode : 0]);
  } else {
    s.set("QuanPin", "1");
    s.set("ShuangPin", "0");
  }
  const QVariant font = p.value(QStringLiteral("Font"));
  // A size is read only when fontName is present. If the name is rejected, the size may still be
  // written.
  if (font.typeId() == QMetaType::QVariantMap && font.toMap().contains(QStringLiteral("fontName"))) {
    const QVariantMap f = font.toMap();
    if (const auto name = SettingText(f.value(QStringLiteral("fontName")), "FontName", t)) s.set("FontName", *name);
    // A name without a size is written alone.
    if (f.contains(QStringLiteral("fontSize"))) {
      if (const auto size = SettingText(f.value(QStringLiteral("fontSize")), "FontSize", t)) s.set("FontSize", *size);
    }
  }
  // Written 1 only when the key is present and false; a missing key gives 0, the opposite of
  // DefaultNative. DefaultTradition works the same way.
  s.set("DefaultShape", Flag(IsFalse(p, "HalfFullInit")));
  s.set("KeyQuanBanSwitch", Flag(HotkeyField(p, "HalfFullConvertHotkey", "keyCode") == IMKKeyCode::kKeySpace));
  s.set("DefaultTradition", Flag(IsFalse(p, "JianFanInit")));
  // Both the key code and the modifier must match; a modifier with extra flags gives 0.
  s.set("keyMacJianFanSwitch", Flag(HotkeyField(p, "JianFanConvertHotkey", "keyCode") == IMKKeyCode::kKeyF &&
                                    HotkeyField(p, "JianFanConvertHotkey", "keyMod") ==
                                        static_cast<int32_t>(IMKKeyFlags::kControl | IMKKeyFlags::kShift)));
  std::optional<std::string> layout;
  if (p.contains(QStringLiteral("keyBoardLayoutID")))
    layout = SettingText(p.value(QStringLiteral("keyBoardLayoutID")), "KeyboardName", t);
  // A missing or rejected layout falls back to the US layout.
  s.set("KeyboardName", layout.value_or("com.apple.keylayout.US"));
  struct PagingBit {
    const char* key;
    int bit;
  };
  int paging = 0;
  for (PagingBit b : {PagingBit{"PagingByBrackets", 1},
                      {"PagingByMinusAndEqual", 2},
                      {"PagingByCommaAndDot", 4},
                      {"PagingByTab", 8},
                      {"PagingByPageUpAndDown", 16}})
    if (!IsFalse(p, b.key)) paging |= b.bit;
  s.set("KeyPageUpDown", std::to_string(paging));
  const int32_t pageSize = IntReading(p.value(QStringLiteral("CandsNum")));
  // A page size below 3, including the 0 read from a missing or unparsable value, leaves PageSize
  // unwritten.
  if (pageSize >= 3) s.set("PageSize", std::to_string(pageSize));

  struct FuzzyPair {
    const char* key;
    const char* entry;
    const char* value;
  };
  for (FuzzyPair f : {FuzzyPair{"CToCh", "ch", "c"},
                      {"SToSh", "sh", "s"},
                      {"ZToZh", "zh", "z"},
                      {"LToN", "n", "l"},
                      {"FToH", "h", "f"},
                      {"RToL", "l", "r"},
                      {"AnToAng", "ang", "an"},
                      {"EnToEng", "eng", "en"},
                      {"InToIng", "ing", "in"},
                      {"IanToIang", "iang", "ian"},
                      {"UanToUang", "uang", "uan"}})
    if (IsTrue(p, f.key)) t.fuzzy.set(f.entry, f.value);
  // Set only when at least one pair was chosen, matching the caller's rule of writing the fuzzy
  // file only when the pairs are not empty.
  if (!t.fuzzy.empty()) s.set("MohuYin", "1");
  if (p.contains(QStringLiteral("SkinID"))) {
    // The skin path is written only when SkinID is present and passes the same text checks.
    if (const auto skin = SettingText(p.value(QStringLiteral("SkinID")), "CurSkinPath", t)) s.set("CurSkinPath", *skin);
  }

  const QVariant skins = p.value(QStringLiteral("SkinArray"));
  // Taken only when SkinArray is a list; otherwise skins stay empty and no skin file is written.
  if (skins.typeId() == QMetaType::QVariantList) t.skins = skins.toList();
  return t;
}

}  // namespace UserSettings
