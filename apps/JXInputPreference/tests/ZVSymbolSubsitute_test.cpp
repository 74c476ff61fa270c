// The edit checks of the text fields, and the symbol-substitution sheet's
// save over the advanced pane's list.
#include "apps/JXInputPreference/ZVSymbolSubsitute.h"
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZVAdvanceSet.h"
#include "apps/JXInputPreference/ZVFormatters.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "platform/JXPropertyList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Types `text` into `w` one character at a time, as a keyboard would.
void type(QWidget* w, const QString& text) {
  // Each character goes as a single KeyPress carrying Qt::Key_unknown and the character as its
  // text, sent straight to the widget with no release event. A line edit then offers each longer
  // text to its check, so refused characters drop out one at a time and accepted ones stay.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

// The three outcomes a check can give a text. kReplace expects the text refused as typed (accepted
// false) but with a replacement offered, as the two checks in the loop below require.
enum Answer { kAccept, kRefuse, kReplace };

// One row of the table: a label printed with any failure, the check under test, the text given to
// it, and the expected answer. The replacement is compared only when the answer is kReplace.
struct FormatterCase {
  const char* what;
  std::function<ZVEditCheck(const QString&)> check;
  QString text;
  Answer answer;
  QString replacement = QString();
};

TEST(ZVFormatters, AnswerEveryEditAsTyped) {
  // Each lambda builds a fresh formatter per call, so no state carries from one row to the next.
  const auto symbol = [](const QString& t) { return ZVSymbolSubTextFieldFormatter().check(t); };
  const auto value = [](const QString& t) { return ZVSymbolSubValueFormatter().check(t); };
  const auto abbr = [](const QString& t) { return CustomTextFieldFormatter().check(t); };
  const auto digits = [](const QString& t) { return JXNumberFormatter().check(t); };
  // The rows pin the limits. The symbol field takes one Latin-1 sign but refuses a letter, a
  // digit, a space, a second character or anything past Latin-1, while an upper-case Latin-1
  // letter such as À gets à offered in its place. An abbreviation passes at 21 letters and fails
  // at 22, digits pass at 14 and fail at 15, and an empty text passes for the symbol and digit
  // checks.
  const FormatterCase cases[] = {
      {"symbol: a letter", symbol, QStringLiteral("a"), kRefuse},
      {"symbol: a sign", symbol, QStringLiteral("#"), kAccept},
      {"symbol: a Latin-1 sign", symbol, QStringLiteral("§"), kAccept},
      {"symbol: a second character", symbol, QStringLiteral("#$"), kRefuse},
      {"symbol: a digit", symbol, QStringLiteral("7"), kRefuse},
      {"symbol: a space", symbol, QStringLiteral(" "), kRefuse},
      {"symbol: a Chinese character", symbol, QStringLiteral("中"), kRefuse},
      {"symbol: beyond Latin-1", symbol, QStringLiteral("。"), kRefuse},
      {"symbol: an upper-case Latin-1 letter", symbol, QStringLiteral("À"), kReplace, QStringLiteral("à")},
      {"symbol: empty", symbol, QString(), kAccept},
      {"value: one space", value, QStringLiteral(" "), kRefuse},
      {"value: a Chinese sign", value, QStringLiteral("。"), kAccept},
      {"value: a second character", value, QStringLiteral("。，"), kRefuse},
      {"value: upper case", value, QStringLiteral("Q"), kReplace, QStringLiteral("q")},
      {"abbreviation: mixed", abbr, QStringLiteral("Ab1"), kRefuse},
      {"abbreviation: 21 letters", abbr, QStringLiteral("abcdefghijklmnopqrstu"), kAccept},
      {"abbreviation: 22 letters", abbr, QStringLiteral("abcdefghijklmnopqrstuv"), kRefuse},
      {"abbreviation: a line feed", abbr, QStringLiteral("ab\n"), kAccept},
      {"digits: leading zero", digits, QStringLiteral("0123"), kAccept},
      {"digits: empty", digits, QString(), kAccept},
      {"digits: 14", digits, QStringLiteral("12345678901234"), kAccept},
      {"digits: 15", digits, QStringLiteral("123456789012345"), kRefuse},
      {"digits: a sign", digits, QStringLiteral("-1"), kRefuse},
  };
  for (const FormatterCase& c : cases) {
    const ZVEditCheck r = c.check(c.text);
    // With kReplace, accepted must be false and a replacement present; with kRefuse both are
    // absent; with kAccept, accepted is true with no replacement. EXPECT lets the loop go on, so
    // c.what names each failing row.
    EXPECT_EQ(r.accepted, c.answer == kAccept) << c.what;
    EXPECT_EQ(r.replacement.has_value(), c.answer == kReplace) << c.what;
    if (c.answer == kReplace) {
      EXPECT_EQ(r.replacement.value_or(QString()), c.replacement) << c.what;
    }
  }
}

class SheetTest : public testing::Test {
 protected:
  // Every test starts from a two-entry symbol list, with index 0 "." and index 1 ",", written
  // before the delegate launches and the pane is built. The exit handler is a no-op, so a close
  // that would end the program just returns.
  void SetUp() override {
    jxqt::guiApp();
    m_delegate.exitHandler = [](int) {};
    // ASSERT_TRUE stops the set-up if the seed list cannot be written, so no test body runs on a
    // missing list.
    ASSERT_TRUE(JXPropertyList::writeFile(
        preftest::userFile(QStringLiteral("symbolSubsitute.plist")),
        QVariantList{
            QVariantMap{
                {QStringLiteral("key"), "."}, {QStringLiteral("value"), "。"}, {QStringLiteral("isCheck"), "1"}},
            QVariantMap{
                {QStringLiteral("key"), ","}, {QStringLiteral("value"), "，"}, {QStringLiteral("isCheck"), "1"}}}));
    m_delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference")});
    m_pane = std::make_unique<ZVAdvanceSet>(&m_delegate);
  }
  // Reads the list back as each entry's key joined to its value, ".。" for the first seed. An
  // unreadable or missing file gives an empty list rather than a failure.
  QStringList savedKeys() {
    QStringList keys;
    const QVariantList list =
        JXPropertyList::readArray(preftest::userFile(QStringLiteral("symbolSubsitute.plist"))).value_or(QVariantList());
    for (const QVariant& v : list)
      keys << v.toMap().value(QStringLiteral("key")).toString() + v.toMap().value(QStringLiteral("value")).toString();
    return keys;
  }

  // Declared first, so it is taken before the delegate and the pane are built and released only
  // after both are destroyed.
  preftest::BusLock m_lock;
  ZevraPreferenceAppDelegate m_delegate;
  std::unique_ptr<ZVAdvanceSet> m_pane;
};

// Each row saves once through a fresh sheet. symbolId -1 adds an entry and 0 edits the entry at
// index 0. The expected texts show which of the two message labels a refusal lands on; the other
// label stays empty.
TEST_F(SheetTest, SaveChecksItsFieldsInOrder) {
  struct Case {
    const char* what;
    int symbolId;
    QString key, value;
    QString tips, valueTips;
  } cases[] = {
      {"no symbol", -1, QString(), QStringLiteral("x"), QStringLiteral("按键不能为空"), QString()},
      {"no replacement", -1, QStringLiteral("#"), QString(), QString(), QStringLiteral("替换内容不能为空")},
      {"a space", -1, QStringLiteral("#"), QStringLiteral(" "), QString(), QStringLiteral("替换内容不能为空格")},
      {"symbol taken", -1, QStringLiteral("."), QStringLiteral("·"), QStringLiteral("该按键已被占用"), QString()},
      {"edit taking another's symbol", 0, QStringLiteral(","), QStringLiteral("·"), QStringLiteral("该按键已被占用"),
       QString()},
  };
  for (const Case& c : cases) {
    // A new sheet per row, so no message or text carries over from an earlier row.
    ZVSymbolSubsitute sheet(m_pane.get(), c.symbolId);
    // Set the texts past the fields' checks, as a paste of the whole text would.
    sheet.key->setValidator(nullptr);
    sheet.value->setValidator(nullptr);
    sheet.key->setText(c.key);
    sheet.value->setText(c.value);
    sheet.save();
    EXPECT_EQ(sheet.tips->text(), c.tips) << c.what;
    EXPECT_EQ(sheet.valueTips->text(), c.valueTips) << c.what;
  }
  // Every row was refused, so the file still holds the two seed entries in their first order.
  EXPECT_EQ(savedKeys(), (QStringList{QStringLiteral(".。"), QStringLiteral(",，")}));
}

TEST_F(SheetTest, AddingAndEditingSaveTheList) {
  // Made before either sheet, so it hears the notices of both saves.
  preftest::BusSpy spy;
  {
    ZVSymbolSubsitute sheet(m_pane.get(), -1);
    sheet.show();
    // Typing: the letter is refused, the sign taken (and the messages cleared).
    sheet.tips->setText(QStringLiteral("old"));
    // Traced: a is refused, # is accepted, and b is refused, since the field already holds one
    // character and b is a letter.
    type(sheet.key, QStringLiteral("a#b"));
    EXPECT_EQ(sheet.key->text(), QStringLiteral("#"));
    EXPECT_TRUE(sheet.tips->text().isEmpty());
    // The second full-width ＃ is refused because the value field takes one character.
    type(sheet.value, QStringLiteral("＃＃"));
    EXPECT_EQ(sheet.value->text(), QStringLiteral("＃"));
    sheet.save();
    // A successful save closes the sheet, which leaves the dialog's result at Rejected.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);  // closed
  }
  // The new entry is appended after the two seeds.
  EXPECT_EQ(savedKeys(), (QStringList{QStringLiteral(".。"), QStringLiteral(",，"), QStringLiteral("#＃")}));
  {
    // Editing an entry and keeping its own symbol saves.
    ZVSymbolSubsitute sheet(m_pane.get(), 0);
    // The sheet opened on index 0 starts filled with that entry's symbol.
    EXPECT_EQ(sheet.key->text(), QStringLiteral("."));
    sheet.value->setText(QStringLiteral("…"));
    sheet.save();
    EXPECT_TRUE(sheet.tips->text().isEmpty());
  }
  // The edit replaced the value in place and kept the entry at its position.
  EXPECT_EQ(savedKeys(), (QStringList{QStringLiteral(".…"), QStringLiteral(",，"), QStringLiteral("#＃")}));
  // settle must succeed before counting. Each successful save sends one kSymbolSubChange, so two
  // saves give two notices.
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.named(zvpref::kSymbolSubChange).size(), 2u);
}

}  // namespace
