// The emoji tables and their search: the fixed keys and key forms, the
// rows that are fixed by hand, and the links that must hold between the
// two tables whatever values fill them.
#include "apps/JXInput/core/ZVEmojiSearch.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

const ZVEmojiSearchUtil::Table& words() { return ZVEmojiSearchUtil::emojiWithWordDict(); }
const ZVEmojiSearchUtil::Table& emoji() { return ZVEmojiSearchUtil::wordWithEmojiDict(); }

TEST(ZVEmojiSearchTest, LookupIsExactAndTellsAbsentFromEmpty) {
  const ZVEmojiSearch& search = ZVEmojiSearch::sharedInstance();
  EXPECT_EQ(&search, &ZVEmojiSearch::sharedInstance());
  ASSERT_NE(search.searchByWord(u"ok"_qs), nullptr);
  ASSERT_NE(search.searchByWord(u"OK"_qs), nullptr);
  EXPECT_EQ(search.searchByWord(u"Ok"_qs), nullptr);
  EXPECT_EQ(search.searchByWord(u" 按摩"_qs), nullptr);
  EXPECT_EQ(search.searchByWord(u"按"_qs), nullptr);
  // The one emoji no word is given for: an empty list, not none.
  const QStringList* none = search.searchByEmoji(u"🙆"_qs);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->isEmpty());
  EXPECT_EQ(search.searchByEmoji(u"🤖"_qs), nullptr);
}

TEST(ZVEmojiSearchTest, KeycapsMatchOnlyInTheirStoredOrder) {
  const ZVEmojiSearch& search = ZVEmojiSearch::sharedInstance();
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
    const QString stored = QString(QChar(digit)) + QChar(0x20E3) + QChar(0xFE0F);
    const QString swapped = QString(QChar(digit)) + QChar(0xFE0F) + QChar(0x20E3);
    EXPECT_NE(search.searchByEmoji(stored), nullptr) << stored.toStdString();
    EXPECT_EQ(search.searchByEmoji(swapped), nullptr) << swapped.toStdString();
    EXPECT_EQ(search.searchByEmoji(QString(QChar(digit)) + QChar(0x20E3)), nullptr);
  }
}

TEST(ZVEmojiSearchTest, HandFixedRows) {
  EXPECT_EQ(words().value(u"按摩"_qs), QStringList{u"💆"_qs});
  EXPECT_EQ(words().value(u"扩音喇叭"_qs), (QStringList{u"📢"_qs, u"📣"_qs}));
  EXPECT_EQ(emoji().value(u"🚢"_qs), (QStringList{u"轮船"_qs, u"游轮"_qs, u"邮轮"_qs, u"船"_qs, u"交通"_qs}));

  const QStringList signs =
      QStringLiteral("♈️ ♉️ ♊️ ♋️ ♌️ ♍️ ♎️ ♏️ ♐️ ♑️ ♒️ ♓️").split(u' ');
  const QStringList zodiac =
      QStringLiteral("白羊座 金牛座 双子座 巨蟹座 狮子座 处女座 天秤座 天蝎座 射手座 摩羯座 水瓶座 双鱼座").split(u' ');
  EXPECT_EQ(words().value(u"星座"_qs), signs);
  for (qsizetype i = 0; i < zodiac.size(); ++i) {
    QStringList expected = signs;
    expected.move(i, 0);  // its own sign first, the others in order
    EXPECT_EQ(words().value(zodiac[i]), expected) << zodiac[i].toStdString();
  }
}

// A word gets the emoji whose keywords name it whole, not those whose
// keywords merely hold its characters: 有 is inside 没有把手的茶杯 (🍵), 比
// inside 比赛 (🐎), 合 inside 合上的书本 (📕).
TEST(ZVEmojiSearchTest, WordsGetEmojiNamingThemNotHoldingTheirCharacters) {
  const struct {
    QString word;
    QString fits;   // an emoji the word must have
    QString unfit;  // one it must not
  } cases[] = {
      {u"有"_qs, u"🈶"_qs, u"🍵"_qs}, {u"比"_qs, u"🆚"_qs, u"🐎"_qs},         {u"合"_qs, u"🈴"_qs, u"📕"_qs},
      {u"眼"_qs, u"👀"_qs, u"😂"_qs}, {u"好"_qs, u"👌"_qs, u"🙇"_qs},         {u"看"_qs, u"👀"_qs, u"🏥"_qs},
      {u"月"_qs, u"🌙"_qs, u"🎑"_qs}, {u"没有"_qs, u"🈚️"_qs, u"🍵"_qs}, {u"赞"_qs, u"👍"_qs, u"🍴"_qs},
      {u"马"_qs, u"🐎"_qs, u"👙"_qs}, {u"茶"_qs, u"🍵"_qs, u"🈶"_qs},
  };
  for (const auto& c : cases) {
    const QStringList found = words().value(c.word);
    EXPECT_TRUE(found.contains(c.fits)) << c.word.toStdString() << ": " << found.join(u' ').toStdString();
    EXPECT_FALSE(found.contains(c.unfit)) << c.word.toStdString() << ": " << found.join(u' ').toStdString();
  }
}

// Common words offer only emoji that mean them: no emoji of a keyword that
// negates the word (不高兴 😒 for 高兴, the forbidden phone 📵 for 电话), of
// a compound naming another thing (救火车 🚒 for 火车, 运动型多用途车 🚙 for
// 运动), of a sign of the zodiac (♍️ for 处, ♓️ for 鱼), or of a keyword
// inside the word that is not the thing it names (水 in 水蜜桃, a peach; 旗
// in 旗杆, a pole; 母 in 祖母, a keyword of the ladybird; 面包 in 面包车, a
// van; 一点 in 十一点钟).
TEST(ZVEmojiSearchTest, CommonWordsOfferOnlyEmojiThatMeanThem) {
  const struct {
    QString word;
    QString fits;  // every emoji offered is one of these
  } cases[] = {
      {u"心"_qs, u"❤️ 💓 💗 💘 💙 💚 💛 💜 💔 💕"_qs},
      {u"爱"_qs, u"😍 ❤️ 💓 💕 💘 💗 💑 💏 😘"_qs},
      {u"笑"_qs, u"☺️ 😂 😄 😉 😃 😁 😊 😆 😀"_qs},
      {u"哭"_qs, u"😢 😭"_qs},
      {u"开心"_qs, u"☺️ 😄 😃 😁 😊 😆"_qs},
      {u"高兴"_qs, u"😄 ☺️ 😃 😁 😊 😆"_qs},
      {u"伤心"_qs, u"😢 😭 💔 😞"_qs},
      {u"生气"_qs, u"😠 😡 💢 😤"_qs},
      {u"害怕"_qs, u"😨 😱 😰"_qs},
      {u"好"_qs, u"👌 👍 🆗"_qs},
      {u"生日"_qs, u"🎂 🎁 🎉 🎈"_qs},
      {u"咖啡"_qs, u"☕️"_qs},
      {u"茶"_qs, u"🍵 ☕️"_qs},
      {u"啤酒"_qs, u"🍺 🍻"_qs},
      {u"火车"_qs, u"🚂 🚃 🚄 🚅 🚆 🚇 🚈 🚉 🚊"_qs},
      {u"飞机"_qs, u"✈️"_qs},
      {u"汽车"_qs, u"🚗 🚘 🚙 🚕 🚖 🚌 🚍 🚐"_qs},
      {u"电话"_qs, u"☎️ 📞 📱"_qs},
      {u"电脑"_qs, u"💻"_qs},
      {u"猫"_qs, u"🐈 🐱"_qs},
      {u"狗"_qs, u"🐕 🐩 🐶"_qs},
      // CLDR's Chinese names the octopus (章鱼) a 鱼.
      {u"鱼"_qs, u"🐟 🐠 🐙"_qs},
      {u"钱"_qs, u"💰 💴 💵 💶 💳"_qs},
      {u"礼物"_qs, u"🎁"_qs},
      {u"足球"_qs, u"⚽️"_qs},
      {u"太阳"_qs, u"☀️ 🌄 🌅 🌞"_qs},
      {u"下雨"_qs, u"☔️"_qs},
      {u"运动"_qs, u"🎽 👟 ⚽️ 🏃 🏀"_qs},
      {u"比赛"_qs, u"🆚 🏆 🏁"_qs},
      {u"加油"_qs, u"⛽️"_qs},
      {u"处"_qs, u"🏢"_qs},
      {u"水蜜桃"_qs, u"🍑"_qs},
      {u"旗杆"_qs, u"🚩"_qs},
      {u"红旗"_qs, u"🚩"_qs},
      {u"水稻"_qs, u"🌾"_qs},
      {u"汗水"_qs, u"💦 😓 😰"_qs},
      {u"火锅"_qs, u"🍲"_qs},
      {u"打车"_qs, u"🚕 🚖"_qs},
      {u"祖母"_qs, u"👵"_qs},
      {u"母鸡"_qs, u"🐔"_qs},
      {u"母牛"_qs, u"🐄"_qs},
      {u"红酒"_qs, u"🍷"_qs},
      {u"下雪"_qs, u"❄️ ⛄️"_qs},
      {u"头像"_qs, u"👤"_qs},
      {u"骷髅头"_qs, u"💀"_qs},
      {u"惊叹号"_qs, u"❗️ ❕ ‼️"_qs},
      {u"龙卷风"_qs, u"🌀"_qs},
      {u"面包车"_qs, u"🚐"_qs},
      {u"喷水池"_qs, u"⛲️"_qs},
      {u"十一点钟"_qs, u"🕚"_qs},
      {u"火车站"_qs, u"🚉"_qs},
      {u"意大利面条"_qs, u"🍝 🍜"_qs},
      {u"女士帽"_qs, u"👒"_qs},
      // A noun suffix leaves the character before it the word's head.
      {u"桃子"_qs, u"🍑"_qs},
      {u"鞋子"_qs, u"👞 👟 👠 👡 👢"_qs},
      {u"花朵"_qs, u"🌷 🌸 🌹 🌺 🌻 💐"_qs},
  };
  const ZVEmojiSearch& search = ZVEmojiSearch::sharedInstance();
  for (const auto& c : cases) {
    const QStringList* found = search.searchByWord(c.word);
    ASSERT_NE(found, nullptr) << c.word.toStdString();
    const QStringList fits = c.fits.split(u' ');
    for (const QString& e : *found)
      EXPECT_TRUE(fits.contains(e)) << c.word.toStdString() << " offers " << e.toStdString() << " ("
                                    << found->join(u' ').toStdString() << ")";
  }
  // The signs of the zodiac go to the zodiac's own words alone.
  const QStringList signs =
      QStringLiteral("♈️ ♉️ ♊️ ♋️ ♌️ ♍️ ♎️ ♏️ ♐️ ♑️ ♒️ ♓️").split(u' ');
  for (auto w = words().constBegin(); w != words().constEnd(); ++w) {
    if (w.key() == u"星座"_qs || w.key().endsWith(u'座')) continue;
    for (const QString& sign : signs) EXPECT_FALSE(w->contains(sign)) << w.key().toStdString();
  }
}

TEST(ZVEmojiSearchTest, TablesHaveTheFixedSizesAndKeyForms) {
  EXPECT_EQ(words().size(), 841);
  EXPECT_EQ(emoji().size(), 660);
  QSet<QString> used;
  for (const QStringList& list : words()) {
    EXPECT_GE(list.size(), 1);
    EXPECT_LE(list.size(), 12);
    EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), list.size()) << "an emoji repeats";
    for (const QString& e : list) used.insert(e);
  }
  EXPECT_EQ(used.size(), 659);
  EXPECT_FALSE(used.contains(u"🙆"_qs));

  int lengths[4] = {};
  for (auto it = emoji().constBegin(); it != emoji().constEnd(); ++it) {
    const auto points = it.key().toUcs4().size();
    ASSERT_GE(points, 1);
    ASSERT_LE(points, 3);
    ++lengths[points];
    EXPECT_LE(it->size(), 5);
  }
  EXPECT_EQ(lengths[1], 565);
  EXPECT_EQ(lengths[2], 85);
  EXPECT_EQ(lengths[3], 10);
  for (auto it = words().constBegin(); it != words().constEnd(); ++it) {
    EXPECT_GE(it.key().size(), 1);
    EXPECT_LE(it.key().size(), 5);
  }
}

TEST(ZVEmojiSearchTest, TablesAgreeWithEachOther) {
  int complete = 0;
  for (auto it = emoji().constBegin(); it != emoji().constEnd(); ++it) {
    QSet<QString> users;
    for (auto w = words().constBegin(); w != words().constEnd(); ++w)
      if (w->contains(it.key())) users.insert(w.key());
    // Each listed word uses the emoji.
    for (const QString& word : *it) EXPECT_TRUE(users.contains(word)) << word.toStdString();
    if (QSet<QString>(it->begin(), it->end()) == users) ++complete;
  }
  EXPECT_EQ(complete, 361);
  for (auto w = words().constBegin(); w != words().constEnd(); ++w) {
    // Every emoji of a word is in the emoji table, and the word is listed under its first emoji.
    for (const QString& e : *w) EXPECT_TRUE(emoji().contains(e)) << e.toStdString();
    EXPECT_TRUE(emoji().value(w->front()).contains(w.key())) << w.key().toStdString();
  }
}

}  // namespace
