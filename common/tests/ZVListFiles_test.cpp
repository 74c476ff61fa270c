#include "common/ZVListFiles.h"
#include "common/ZVFolders.h"
#include "platform/JXPropertyList.h"

#include "testsupport/jx_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {

// The per-user copies these tests make or read; each test starts without
// them and leaves none, as the process had none before.
class ZVListFiles : public ::testing::Test {
 protected:
  void SetUp() override { RemoveUserCopies(); }
  void TearDown() override { RemoveUserCopies(); }

  static void RemoveUserCopies() {
    const QDir user(GetUserImPath());
    for (const char* name :
         {"autoEngUserSet.plist", "forbidEnHelper.plist", "symbolSubsitute.plist", "Phrases.ini", "phrases_user.ini"})
      QFile::remove(user.filePath(QString::fromLatin1(name)));
    QDir(user.filePath(QStringLiteral("users/0000001f"))).removeRecursively();
  }
};

TEST_F(ZVListFiles, ShippedDefaultsHaveTheExpectedShape) {
  auto symbols = ZVGetSymbolSet(QString());
  ASSERT_TRUE(symbols.has_value());
  for (const char* table : {"eng-quan", "jian-ban", "fan-ban", "jian-quan", "fan-quan", "num-quan", "let-quan"})
    EXPECT_FALSE(symbols->value(QString::fromLatin1(table)).toMap().isEmpty()) << table;
  EXPECT_EQ(symbols->value(QStringLiteral("jian-ban")).toMap().value(QStringLiteral(",")).toString(),
            QStringLiteral("，"));
  EXPECT_EQ(symbols->value(QStringLiteral("jian-ban")).toMap().value(QStringLiteral("\"")).toString().size(), 2);

  auto subs = ZVGetSymbolSubsituteArray(QString());
  ASSERT_TRUE(subs.has_value());
  for (const QVariant& s : *subs) {
    EXPECT_TRUE(s.toMap().contains(QStringLiteral("key")));
    EXPECT_TRUE(s.toMap().contains(QStringLiteral("isCheck")));
  }
  EXPECT_TRUE(ZVGetForbidEnHelperArray().has_value());
  EXPECT_TRUE(ZVGetContactsLayout().has_value());
}

TEST_F(ZVListFiles, UserCopyIsSeededOnceThenRead) {
  const QString user = GetUserImPath() + QStringLiteral("autoEngUserSet.plist");
  ASSERT_FALSE(QFile::exists(user));
  auto first = ZVGetAutoEngUserSetArray(QString());
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(QFile::exists(user));
  ASSERT_TRUE(JXPropertyList::writeFile(
      user, QVariantList{QVariantMap{{QStringLiteral("identifier"), QStringLiteral("mine")}}}));
  auto second = ZVGetAutoEngUserSetArray(QString());
  ASSERT_TRUE(second.has_value());
  ASSERT_EQ(second->size(), 1);
  EXPECT_EQ(second->at(0).toMap().value(QStringLiteral("identifier")).toString(), QStringLiteral("mine"));
}

TEST_F(ZVListFiles, SignedInAccountGetsItsOwnCopyFromTheUserCopy) {
  const QString user = GetUserImPath() + QStringLiteral("symbolSubsitute.plist");
  const QVariantList mine{
      QVariantMap{{QStringLiteral("key"), QStringLiteral("zz")}, {QStringLiteral("value"), QStringLiteral("再见")}}};
  ASSERT_TRUE(JXPropertyList::writeFile(user, mine));
  const QString account = GetUserImPath() + QStringLiteral("users/0000001f");
  auto got = ZVGetSymbolSubsituteArray(account);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, mine);
  EXPECT_EQ(JXPropertyList::readArray(account + QStringLiteral("/symbolSubsitute.plist")).value_or(QVariantList()),
            mine);
  // The account's copy wins from then on; the per-user copy is untouched.
  ASSERT_TRUE(JXPropertyList::writeFile(account + QStringLiteral("/symbolSubsitute.plist"), QVariantList{}));
  EXPECT_EQ(ZVGetSymbolSubsituteArray(account)->size(), 0);
  EXPECT_EQ(JXPropertyList::readArray(user).value_or(QVariantList()), mine);
}

TEST_F(ZVListFiles, PhraseFileIsSeededFromTheDefaultOnlyWhenMissing) {
  EXPECT_EQ(ZVCopyAbbrUserSetFile(QString(), QStringLiteral("Phrases.ini")), 1);
  QFile seeded(GetUserImPath() + QStringLiteral("Phrases.ini"));
  ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
  const QByteArray bytes = seeded.readAll();
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(bytes.left(2), QByteArray("\xff\xfe"));  // UTF-16LE with its mark
  seeded.close();
  // One file under the engine's name; no lower-case twin the engine never reads.
  EXPECT_FALSE(QDir(GetUserImPath()).entryList(QDir::Files).contains(QStringLiteral("phrases.ini")));

  ASSERT_TRUE(seeded.open(QIODevice::WriteOnly | QIODevice::Truncate));  // now empty
  seeded.close();
  EXPECT_EQ(ZVCopyAbbrUserSetFile(QString(), QStringLiteral("Phrases.ini")), 0);
  EXPECT_EQ(QFileInfo(seeded).size(), 0);
}

// A FIFO where the user copy should be: the seeding of the synchronised
// folder neither waits for a writer nor copies anything, and leaves the FIFO.
TEST_F(ZVListFiles, AFifoAsThePhraseFileHoldsNothingAndIsNotCopied) {
  const QString user = GetUserImPath() + QStringLiteral("Phrases.ini");
  ASSERT_EQ(::mkfifo(QFile::encodeName(user).constData(), 0600), 0);
  const QString account = GetUserImPath() + QStringLiteral("users/0000001f");
  auto seeding =
      std::async(std::launch::async, [&] { return ZVCopyAbbrUserSetFile(account, QStringLiteral("Phrases.ini")); });
  if (seeding.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the seeding waits for a writer of the FIFO";
    // Let the waiting open go, so that the test ends.
    const int writer = ::open(QFile::encodeName(user).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(seeding.get(), 1);  // the attempt was made (its outcome is not the answer)
  EXPECT_FALSE(QFileInfo::exists(account + QStringLiteral("/Phrases.ini")));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(user).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
