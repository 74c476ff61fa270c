#include "platform/JXPropertyList.h"

#include "platform/JXFolders.h"
#include "platform/JXInputSources.h"

#include "testsupport/jx_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>
#include <vector>

namespace {

QVariantMap sample() {
  return {
      {QStringLiteral("string"), QStringLiteral("中文，English")},
      {QStringLiteral("int"), QVariant::fromValue<qint64>(-12345678901LL)},
      {QStringLiteral("zero"), QVariant::fromValue<qint64>(0)},
      {QStringLiteral("real"), 13.5},
      {QStringLiteral("yes"), true},
      {QStringLiteral("no"), false},
      {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
      {QStringLiteral("date"), QDateTime(QDate(2024, 2, 29), QTime(12, 30, 5), Qt::UTC)},
      {QStringLiteral("array"), QVariantList{QStringLiteral("a"), QVariantList{1LL, 2LL},
                                             QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}}},
      {QStringLiteral("empty"), QVariantMap{}},
  };
}

bool sameValue(const QVariant& a, const QVariant& b) {
  // Integers come back as qint64 whatever width they were written from.
  if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap) {
    const QVariantMap ma = a.toMap(), mb = b.toMap();
    if (ma.keys() != mb.keys()) return false;
    for (const QString& k : ma.keys())
      if (!sameValue(ma[k], mb[k])) return false;
    return true;
  }
  if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList) {
    const QVariantList la = a.toList(), lb = b.toList();
    if (la.size() != lb.size()) return false;
    for (qsizetype i = 0; i < la.size(); ++i)
      if (!sameValue(la[i], lb[i])) return false;
    return true;
  }
  return a.typeId() == b.typeId() && a == b;
}

TEST(JXPropertyList, XmlRoundTripKeepsEveryKindOfValue) {
  const QByteArray xml = JXPropertyList::toXml(sample());
  ASSERT_FALSE(xml.isEmpty());
  EXPECT_TRUE(xml.contains("<!DOCTYPE plist"));
  auto back = JXPropertyList::fromData(xml);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(sameValue(*back, sample())) << xml.constData();
}

TEST(JXPropertyList, ReadsBinaryPropertyLists) {
  // The binary form, made by the library from our own XML.
  const QByteArray xml = JXPropertyList::toXml(sample());
  plist_t root = nullptr;
  plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
  ASSERT_NE(root, nullptr);
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  plist_free(root);
  const QByteArray bytes(bin, len);
  plist_to_bin_free(bin);
  ASSERT_TRUE(bytes.startsWith("bplist00"));
  auto v = JXPropertyList::fromData(bytes);
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(sameValue(*v, sample()));
}

TEST(JXPropertyList, RefusesWhatIsNoPropertyList) {
  const QByteArray bad[] = {QByteArray(), QByteArray("hello"), QByteArray("<plist><dict><key>a</key>"),
                            QByteArray("bplist00\x01\x02", 10)};
  for (const QByteArray& b : bad) EXPECT_FALSE(JXPropertyList::fromData(b).has_value()) << b.toHex().constData();
  // A value with no property-list form is not written at all.
  EXPECT_TRUE(JXPropertyList::toXml(QVariantMap{{QStringLiteral("p"), QVariant::fromValue(QPoint(1, 2))}}).isEmpty());
}

// A reference to object `i` in the binary lists made below (two bytes).
QByteArray ref(int i) { return QByteArray(1, char(i >> 8)) + char(i & 0xFF); }

// A binary property list of `objects` laid out in order, the first one on
// top: two-byte offsets and references.
QByteArray binaryList(const std::vector<QByteArray>& objects) {
  QByteArray out("bplist00");
  std::vector<qsizetype> offsets;
  for (const QByteArray& o : objects) {
    offsets.push_back(out.size());
    out += o;
  }
  const qsizetype table = out.size();
  for (qsizetype off : offsets) out += ref(int(off));
  QByteArray trailer(32, '\0');
  trailer[6] = 2;  // offset width
  trailer[7] = 2;  // reference width
  trailer[14] = char(objects.size() >> 8);
  trailer[15] = char(objects.size() & 0xFF);
  trailer[30] = char(table >> 8);
  trailer[31] = char(table & 0xFF);
  return out + trailer;
}

QByteArray ascii(const QByteArray& s) { return char(0x50 + s.size()) + s; }
// UTF-16 string of Latin-1 text, big-endian units.
QByteArray utf16(const QByteArray& s) {
  QByteArray out(1, char(0x60 + s.size()));
  for (char c : s) out += QByteArray(1, '\0') + c;
  return out;
}
QByteArray oneEntryDict(const QByteArray& key, const QByteArray& value) {
  return binaryList({QByteArray("\xD1") + ref(1) + ref(2), key, value});
}

// `levels` arrays, each holding the next one `fanOut` times.
QByteArray nestedBinary(int levels, int fanOut) {
  std::vector<QByteArray> objects;
  for (int i = 0; i < levels; ++i) objects.push_back(char(0xA0 + fanOut) + ref(i + 1).repeated(fanOut));
  objects.push_back("\xA0");
  return binaryList(objects);
}

QByteArray nestedXml(int levels) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(levels) +
         QByteArray("</array>").repeated(levels) + "</plist>";
}

QByteArray xmlDict(const QByteArray& key, const QByteArray& value) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>" + key + "</key><string>" + value +
         "</string></dict></plist>";
}

QByteArray sampleBinary() {
  const QByteArray xml = JXPropertyList::toXml(sample());
  plist_t root = nullptr;
  plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  plist_free(root);
  const QByteArray bytes(bin, len);
  plist_to_bin_free(bin);
  return bytes;
}

struct Damaged {
  const char* name;
  QByteArray bytes;
};

// Bytes that are no property list we accept. Several of them stopped the
// process inside the library (an assertion on a string or key holding a
// NUL, a stack overflow on deep nesting) or never came back (a small binary
// list whose shared objects expand to 2^40 values).
std::vector<Damaged> damagedLists() {
  QByteArray outside = oneEntryDict(ascii("k"), ascii("v"));
  outside[outside.size() - 1] = char(0xF0);  // offset table past the end
  const QByteArray sound = sampleBinary();
  return {
      {"binary value: UTF-16 with a NUL", oneEntryDict(ascii("k"), utf16(QByteArray("a\0", 2)))},
      {"binary key: UTF-16 with a NUL", oneEntryDict(utf16(QByteArray("a\0", 2)), ascii("v"))},
      {"binary value: ASCII with a NUL", oneEntryDict(ascii("k"), ascii(QByteArray("x\0y", 3)))},
      {"binary key: ASCII with a NUL", oneEntryDict(ascii(QByteArray("x\0y", 3)), ascii("v"))},
      {"XML value with a NUL", xmlDict("k", QByteArray("v\0w", 3))},
      {"XML key with a NUL", xmlDict(QByteArray("a\0b", 3), "v")},
      {"binary cut in half", sound.left(sound.size() / 2)},
      {"binary offset table outside", outside},
      {"binary array holding itself", binaryList({QByteArray("\xA1") + ref(0)})},
      {"binary nested 300 deep", nestedBinary(300, 1)},
      {"binary expanding to 2^40 values", nestedBinary(40, 2)},
      {"XML nested 100000 deep", nestedXml(100000)},
      {"XML cut short", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>")},
      {"garbage", QByteArray("\x8f\x01hello\xff", 8)},
      {"empty", QByteArray()},
  };
}

// Integers at the ends of 64 bits, in both forms: a binary list keeps a
// negative one in eight bytes and an unsigned one past 2^63 - 1 in sixteen.
// Each reads as the value it is, and what is written of it reads back so;
// a value past those ends is refused, never read as another.
TEST(JXPropertyList, IntegersAtTheEndsOfSixtyFourBitsReadAsTheyAre) {
  const QByteArray zeros(8, '\0'), ones(8, '\xFF');
  const QByteArray top = QByteArray(1, '\x80') + QByteArray(7, '\0');
  const qint64 least = std::numeric_limits<qint64>::min();
  const quint64 most = std::numeric_limits<quint64>::max();
  const struct {
    QByteArray binary;  // the integer object
    QByteArray xml;     // the integer's text
    QVariant value;     // invalid: refused
  } cases[] = {
      {"\x13" + ones, "-1", QVariant::fromValue(qint64(-1))},
      {"\x13" + top, "-9223372036854775808", QVariant::fromValue(least)},
      {QByteArray("\x13\x7F") + ones.left(7), "9223372036854775807",
       QVariant::fromValue(std::numeric_limits<qint64>::max())},
      {"\x14" + zeros + top, "9223372036854775808", QVariant::fromValue(quint64(1) << 63)},
      {"\x14" + zeros + ones, "18446744073709551615", QVariant::fromValue(most)},
      {"\x14" + zeros.left(7) + "\x01" + zeros, "18446744073709551616", QVariant()},
      {"\x14" + ones + ones, "-9223372036854775809", QVariant()},
  };
  for (const auto& c : cases) {
    const QByteArray xml =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>" + c.xml + "</integer></array></plist>";
    for (const QByteArray& bytes : {binaryList({QByteArray("\xA1") + ref(1), c.binary}), xml}) {
      const auto read = JXPropertyList::fromData(bytes);
      if (!c.value.isValid()) {
        EXPECT_FALSE(read.has_value()) << c.xml.constData() << " " << bytes.left(8).constData();
        continue;
      }
      ASSERT_TRUE(read.has_value()) << c.xml.constData();
      EXPECT_TRUE(sameValue(*read, QVariantList{c.value}))
          << c.xml.constData() << " " << bytes.left(8).constData() << " read as "
          << read->toList().value(0).toString().toStdString();
    }
    if (!c.value.isValid()) continue;
    const QByteArray written = JXPropertyList::toXml(QVariantList{c.value});
    EXPECT_TRUE(written.contains("<integer>" + c.xml + "</integer>")) << written.constData();
    EXPECT_TRUE(sameValue(JXPropertyList::fromData(written).value_or(QVariant()), QVariantList{c.value}))
        << c.xml.constData();
  }
}

TEST(JXPropertyList, DamagedBytesAreRefusedNeverFatal) {
  for (const Damaged& d : damagedLists()) EXPECT_FALSE(JXPropertyList::fromData(d.bytes).has_value()) << d.name;
  // Sound lists near the limits still read: 200 levels deep, and shared
  // objects expanding to a few thousand values.
  EXPECT_TRUE(JXPropertyList::fromData(nestedXml(200)).has_value());
  EXPECT_TRUE(JXPropertyList::fromData(nestedBinary(200, 1)).has_value());
  EXPECT_TRUE(JXPropertyList::fromData(nestedBinary(12, 2)).has_value());
  auto text = JXPropertyList::fromData(oneEntryDict(utf16("ke"), utf16("va")));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->toMap(), (QVariantMap{{QStringLiteral("ke"), QStringLiteral("va")}}));
}

// The inputs that once stopped the reader under the fuzzer are refused.
// An XML list is held to the binary list's count: 2^20 values, keys and
// containers counted, checked from its tags before it is parsed; a caller
// may ask for fewer.
TEST(JXPropertyList, XmlListsHoldAtMostTwoToTheTwentyValues) {
  auto array = [](qsizetype values) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>" + QByteArray("<true/>").repeated(values) +
           "</array></plist>";
  };
  const qsizetype most = qsizetype(1) << 20;
  EXPECT_FALSE(JXPropertyList::fromData(array(most)).has_value());  // the array and its values
  EXPECT_FALSE(JXPropertyList::fromData(array(6000000)).has_value());
  // A dictionary's keys count as values.
  const QByteArray entries = QByteArray("<key>k</key><true/>").repeated(most / 2);
  EXPECT_FALSE(
      JXPropertyList::fromData("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>")
          .has_value());
  const auto full = JXPropertyList::fromData(array(99), 100);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->toList().size(), 99);
  EXPECT_FALSE(JXPropertyList::fromData(array(100), 100).has_value());
  EXPECT_TRUE(JXPropertyList::fromData(array(10000)).has_value());
  // The binary form is held to the count asked for as well.
  EXPECT_TRUE(JXPropertyList::fromData(nestedBinary(5, 2), 63).has_value());  // 2^6 - 1 values
  EXPECT_FALSE(JXPropertyList::fromData(nestedBinary(5, 2), 62).has_value());
}

TEST(JXPropertyList, FuzzerFindingsAreRefused) {
  const QDir dir(QStringLiteral(JX_FUZZ_REGRESSIONS "/plist"));
  const QStringList files = dir.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_FALSE(JXPropertyList::fromData(file.readAll()).has_value()) << name.toStdString();
  }
}

TEST(JXPropertyList, UnreadableFileIsMovedAsideAndReadsAsMissing) {
  const QRegularExpression backupName(QStringLiteral("^stat2_\\d{8}_\\d{6}\\.dat$"));
  for (const Damaged& d : damagedLists()) {
    const QString dir = QString::fromStdString(jxtest::MakeTempDir("aside"));
    const QString path = dir + QStringLiteral("/stat2.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.bytes);
    f.close();
    EXPECT_FALSE(JXPropertyList::readDictionary(path).has_value()) << d.name;
    EXPECT_FALSE(QFile::exists(path)) << d.name;
    const QStringList kept = QDir(dir + QStringLiteral("/Backup")).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << d.name;
    EXPECT_TRUE(backupName.match(kept[0]).hasMatch()) << kept[0].toStdString();
    QFile backup(dir + QStringLiteral("/Backup/") + kept[0]);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), d.bytes) << d.name;
    // The next read finds nothing to read and moves nothing.
    EXPECT_FALSE(JXPropertyList::readFile(path).has_value());
    EXPECT_EQ(QDir(dir + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 1);
  }
}

TEST(JXPropertyList, OnlyUnreadableUserFilesAreMovedAndNoBackupIsReplaced) {
  const QByteArray bad = oneEntryDict(ascii("k"), utf16(QByteArray("a\0", 2)));
  auto put = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  // A sound list of another kind is not damage: it stays.
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("kinds"));
  const QString list = dir + QStringLiteral("/list.plist");
  ASSERT_TRUE(JXPropertyList::writeFile(list, QVariantList{QStringLiteral("a")}));
  EXPECT_FALSE(JXPropertyList::readDictionary(list).has_value());
  EXPECT_TRUE(QFile::exists(list));
  // Two damaged files of one name: both backups are kept.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(put(list, bad));
    EXPECT_FALSE(JXPropertyList::readArray(list).has_value());
  }
  EXPECT_EQ(QDir(dir + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 2);
  // A damaged file among the installed resources is not the user's to move.
  const QString share = QDir::cleanPath(JXFolders::resources() + QStringLiteral("/.."));
  ASSERT_TRUE(QDir().mkpath(share));
  QTemporaryDir installed(share + QStringLiteral("/plist-test-XXXXXX"));
  ASSERT_TRUE(installed.isValid());
  const QString resource = installed.path() + QStringLiteral("/Info.plist");
  ASSERT_TRUE(put(resource, bad));
  EXPECT_FALSE(JXPropertyList::readDictionary(resource).has_value());
  EXPECT_TRUE(QFile::exists(resource));
}

TEST(JXPropertyList, DamagedRegistryStartsFromDefaults) {
  // The input-source registry, read at every start: a damaged one is set
  // aside, reads as empty, and the next change writes a sound one. The
  // user's folders are this test's, with no copy set aside yet.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString path = JXFolders::userConfig() + QStringLiteral("/inputSources.plist");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(oneEntryDict(utf16(QByteArray("enabled\0", 8)), ascii("x")));
  f.close();
  EXPECT_TRUE(JXInputSources::enabledSources().isEmpty());
  EXPECT_EQ(QDir(JXFolders::userConfig() + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 1);
  ASSERT_TRUE(JXInputSources::enable(QStringLiteral("keyboard-us")));
  EXPECT_EQ(JXInputSources::enabledSources(), QStringList{QStringLiteral("keyboard-us")});
}

TEST(JXPropertyList, FileWriteReplacesWholeAndLeavesNoSideFile) {
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("plist"));
  const QString path = dir + QStringLiteral("/list.plist");
  ASSERT_TRUE(JXPropertyList::writeFile(path, sample()));
  ASSERT_TRUE(JXPropertyList::writeFile(path, QVariantList{QStringLiteral("second")}));
  EXPECT_FALSE(JXPropertyList::readDictionary(path).has_value());
  auto arr = JXPropertyList::readArray(path);
  ASSERT_TRUE(arr.has_value());
  EXPECT_EQ(arr->value(0).toString(), QStringLiteral("second"));
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
  // Nothing is written when the value cannot be, and the old file stays.
  EXPECT_FALSE(JXPropertyList::writeFile(path, QVariant::fromValue(QPoint())));
  EXPECT_TRUE(JXPropertyList::readArray(path).has_value());
  EXPECT_FALSE(JXPropertyList::readFile(dir + QStringLiteral("/missing.plist")).has_value());
}

}  // namespace
