// The code list of the enabled input sources: codes by kind and id, a
// single 0 for any number of other input methods, the registry's order,
// and what is not reported.
#include "apps/JXInput/services/ZVInputSource.h"
#include "apps/JXInput/services/JXIMEPingback.h"
#include "platform/JXFolders.h"
#include "platform/JXInputSources.h"
#include "platform/JXPropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVariantMap>

#include "testsupport/jx_test_support.h"

namespace {

using ZVInputSource::Entry;

// The code depends on both id and kind. TCIM gives 13 as a method with modes but 0 without. An
// unknown mode gives -1 while an unknown method with modes gives 0. Ids match only whole, and an
// empty kind gives -1.
TEST(ZVInputSource, CodesByKindAndId) {
  const QString mode = ZVInputSource::kTypeInputMode;
  const QString withModes = ZVInputSource::kTypeMethodWithModes;
  const QString withoutModes = ZVInputSource::kTypeMethodWithoutModes;
  struct Case {
    const char* id;
    QString type;
    int code;
  };
  const Case cases[] = {
      {"com.apple.inputmethod.SCIM.ITABC", mode, 10},
      {"com.apple.inputmethod.SCIM.WBH", mode, 12},
      {"com.kelvane.inputmethod.JXInput.JXPinyin", mode, 20},
      {"com.kelvane.inputmethod.JXInput.JXWubi", mode, 21},
      {"org.fcitx.inputmethod.Fcitx5.stroke", mode, 32},
      {"org.freedesktop.inputmethod.IBus.libpinyin", mode, 51},
      {"org.example.mode", mode, -1},
      {"com.kelvane.inputmethod.JXInput.JXPinyinX", mode, -1},  // whole ids only
      {"com.apple.inputmethod.TCIM", withModes, 13},
      {"com.apple.inputmethod.Kotoeri", withModes, -1},
      {"im.rime.inputmethod.Rime", withModes, 40},
      {"com.kelvane.inputmethod.JXInput", withModes, -1},
      {"org.fcitx.inputmethod.Fcitx5", withModes, -1},
      {"org.example.method", withModes, 0},
      {"com.apple.inputmethod.TCIM", withoutModes, 0},
      {"com.apple.keylayout.US", JXInputSources::kKindKeyboardLayout, -1},
      {"com.apple.inputmethod.SCIM.ITABC", QString(), -1},  // not installed
  };
  for (const Case& c : cases) {
    // On a failure, the message names the id and kind of the case that failed.
    EXPECT_EQ(ZVInputSource::getInputMethodCode(QString::fromLatin1(c.id), c.type), c.code)
        << c.id << " " << c.type.toStdString();
  }
}

// Codes are joined by '|' in the input order, and -1 entries are dropped. Any number of 0 entries
// collapse to one 0 at the place of the first, for example jx, a, itabc, b, a gives 20|0|10. An
// empty list gives an empty string.
TEST(ZVInputSource, ListText) {
  const QString mode = ZVInputSource::kTypeInputMode;
  const QString other = ZVInputSource::kTypeMethodWithoutModes;
  const Entry itabc{QStringLiteral("com.apple.inputmethod.SCIM.ITABC"), mode};
  const Entry jx{QStringLiteral("com.kelvane.inputmethod.JXInput.JXPinyin"), mode};
  const Entry layout{QStringLiteral("com.apple.keylayout.US"), JXInputSources::kKindKeyboardLayout};
  const Entry a{QStringLiteral("org.example.a"), other}, b{QStringLiteral("org.example.b"), other};
  struct Case {
    QList<Entry> sources;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},      {{itabc, jx}, "10|20"},       {{jx, itabc}, "20|10"}, {{jx, a, itabc, b, a}, "20|0|10"},
      {{a, b}, "0"}, {{layout, jx, layout}, "20"}, {{layout}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZVInputSource::pingbackStringFor(c.sources), QString::fromLatin1(c.text));
}

// The registry's enabled sources with their kinds from the installed table.
TEST(ZVInputSource, ReadsTheEnabledSourcesOfTheRegistry) {
  // The registry of enabled sources is this test's: none is enabled yet.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  // Builds one installed-table row. A mode names its method as parent, and a top-level source has
  // an empty parent.
  auto row = [](const char* id, const QString& kind, const char* parent = "") {
    return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                       {QStringLiteral("kind"), kind},
                       {QStringLiteral("parent"), QString::fromLatin1(parent)}};
  };
  const QString method = JXInputSources::kKindInputMethod;
  const QString mode = JXInputSources::kKindInputMode;
  const QVariantList table{
      row("com.apple.inputmethod.SCIM", method),
      row("com.apple.inputmethod.SCIM.ITABC", mode, "com.apple.inputmethod.SCIM"),
      row("com.kelvane.inputmethod.JXInput", method),
      row("com.kelvane.inputmethod.JXInput.JXPinyin", mode, "com.kelvane.inputmethod.JXInput"),
      row("org.example.one", method),
      row("org.example.two", method),
      row("org.example.three", method),
      row("org.example.disabled", method),
      row("com.apple.keylayout.US", JXInputSources::kKindKeyboardLayout),
  };
  ASSERT_TRUE(QDir().mkpath(JXFolders::userConfig()));
  const QString path = JXFolders::userConfig() + QStringLiteral("/installed-test.plist");
  // The table is written as a property list in the fresh user config folder, and input sources are
  // read from it.
  ASSERT_TRUE(JXPropertyList::writeFile(path, table));
  JXInputSources::setInstalledSourcesPathForTesting(path);

  // Before anything is enabled, the string is empty.
  EXPECT_EQ(ZVInputSource::getPingbackInputSourceString(), QString());
  // With nothing to list the report still sends the field with its "=".
  const QString empty = JXIMEPingback::sharedInstance().dailyQuery().toString(QUrl::FullyEncoded);
  EXPECT_TRUE(empty.endsWith(QStringLiteral("&imli="))) << empty.toStdString();
  // org.example.unknown is not in the table, yet enabling it must still succeed.
  for (const char* id : {"com.apple.keylayout.US", "com.apple.inputmethod.SCIM.ITABC", "org.example.one",
                         "com.kelvane.inputmethod.JXInput", "com.kelvane.inputmethod.JXInput.JXPinyin",
                         "org.example.two", "org.example.three", "org.example.unknown"}) {
    ASSERT_TRUE(JXInputSources::enable(QString::fromLatin1(id)));
  }
  const QList<Entry> list = ZVInputSource::getInputSourceList();
  // All eight appear in the order they were enabled. Entry 3 is the JXInput method, which has a
  // mode in the table and so has modes. Entry 2 is org.example.one, which has no child mode.
  ASSERT_EQ(list.size(), 8);
  EXPECT_EQ(list[3].type, ZVInputSource::kTypeMethodWithModes);
  EXPECT_EQ(list[2].type, ZVInputSource::kTypeMethodWithoutModes);
  // Tracing the codes: the US layout is dropped, ITABC gives 10, and JXInput as a method with
  // modes gives -1 and is dropped. JXPinyin gives 20. The 0s of org.example.one, two and three
  // merge into the one 0 after 10.
  EXPECT_EQ(ZVInputSource::getPingbackInputSourceString(), QStringLiteral("10|0|20"));
  // The daily report carries the list.
  EXPECT_EQ(JXIMEPingback::sharedInstance().dailyQuery().queryItemValue(QStringLiteral("imli")),
            QStringLiteral("10|0|20"));
  // Restores the default path of the installed table.
  JXInputSources::setInstalledSourcesPathForTesting(QString());
}

}  // namespace
