/*
 * Turns the enabled input sources into the numeric code list of the daily report.
 * getInputSourceList gives each enabled source a type from the installed table. An installed input
 * method is "with modes" when some input mode names it as its parent. getInputMethodCode maps an
 * id and type to a code through two tables, and pingbackStringFor joins the codes, folding every 0
 * into a single 0.
 */
#include "ZVInputSource.h"

#include "platform/JXInputSources.h"

#include <QHash>
#include <QSet>

#include <iterator>

namespace ZVInputSource {

namespace {

struct Code {
  const char* id;
  int code;
};

// Input modes, by id. The other makers' input methods are the common Linux
// ones: Fcitx 5's Chinese modes, IBus's libpinyin engine and Rime.
constexpr Code kModeCodes[] = {
    {"com.apple.inputmethod.SCIM.ITABC", 10},
    {"com.apple.inputmethod.SCIM.WBX", 11},
    {"com.apple.inputmethod.SCIM.WBH", 12},
    {"com.kelvane.inputmethod.JXInput.JXPinyin", 20},
    {"com.kelvane.inputmethod.JXInput.JXWubi", 21},
    {"org.fcitx.inputmethod.Fcitx5.pinyin", 30},
    {"org.fcitx.inputmethod.Fcitx5.wubi", 31},
    {"org.fcitx.inputmethod.Fcitx5.stroke", 32},
    {"org.freedesktop.inputmethod.IBus.libpinyin", 51},
};

// Input methods with modes, by id (after Apple's, which the code tests
// first): reported through their modes (-1), or with a code of their own.
constexpr Code kMethodCodes[] = {
    {"com.apple.inputmethod.TCIM", 13},       {"im.rime.inputmethod.Rime", 40},
    {"com.zevra.inputmethod.zevra", -1},      {"org.fcitx.inputmethod.Fcitx5", -1},
    {"org.freedesktop.inputmethod.IBus", -1}, {"com.kelvane.inputmethod.JXInput", -1},
};

// Linear exact match on the id; the first entry wins, and `otherwise` is returned when no entry
// matches.
int lookup(const Code* begin, const Code* end, const QString& id, int otherwise) {
  for (const Code* c = begin; c != end; ++c) {
    if (id == QLatin1String(c->id)) return c->code;
  }
  return otherwise;
}

}  // namespace

QList<Entry> getInputSourceList() {
  const QList<JXInputSources::Source> installed = JXInputSources::installedSources();
  QHash<QString, QString> kinds;
  QSet<QString> withModes;
  for (const JXInputSources::Source& s : installed) {
    kinds.insert(s.id, s.kind);
    if (s.kind == JXInputSources::kKindInputMode && !s.parent.isEmpty()) withModes.insert(s.parent);
  }
  QList<Entry> out;
  for (const QString& id : JXInputSources::enabledSources()) {
    // An id missing from the installed table gets an empty type, which getInputMethodCode answers
    // with -1, so it is not reported.
    const QString kind = kinds.value(id);
    QString type = kind;
    if (kind == JXInputSources::kKindInputMode) {
      type = kTypeInputMode;
    } else if (kind == JXInputSources::kKindInputMethod) {
      type = withModes.contains(id) ? kTypeMethodWithModes : kTypeMethodWithoutModes;
    }
    out.append({id, type});
  }
  return out;
}

int getInputMethodCode(const QString& id, const QString& type) {
  if (type == kTypeInputMode) return lookup(std::begin(kModeCodes), std::end(kModeCodes), id, -1);
  if (type == kTypeMethodWithModes) {
    // The Apple TCIM method is tested before the generic Apple prefix. Any other Apple method with
    // modes gives -1, because its modes are reported instead. A method found in neither place
    // gives 0.
    if (id == QLatin1String("com.apple.inputmethod.TCIM")) return 13;
    if (id.startsWith(QLatin1String("com.apple"))) return -1;
    return lookup(std::begin(kMethodCodes), std::end(kMethodCodes), id, 0);
  }
  if (type == kTypeMethodWithoutModes) return 0;
  return -1;
}

// Example: codes 10, 0, 21, 0, -1 give "10|0|21|" before the chop, then "10|0|21": the second 0
// and the -1 add nothing.
QString pingbackStringFor(const QList<Entry>& sources) {
  QString text;
  bool otherAdded = false;
  for (const Entry& e : sources) {
    const int code = getInputMethodCode(e.id, e.type);
    if (code == -1) continue;
    if (code == 0) {
      if (!otherAdded) text += QStringLiteral("0|");
      otherAdded = true;
      continue;
    }
    text += QString::number(code) + QLatin1Char('|');
  }
  if (!text.isEmpty()) text.chop(1);
  return text;
}

QString getPingbackInputSourceString() { return pingbackStringFor(getInputSourceList()); }

}  // namespace ZVInputSource
