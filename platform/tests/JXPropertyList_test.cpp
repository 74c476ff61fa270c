#include "JXPropertyList.h"

#include <jx_test_support.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <plist/plist.h>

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
