/*
 * Tests t_path, a UTF-16 path value, in two halves. The first half checks pure string handling:
 * joining parts, splitting out the short name, type, stem and parent, stripping quotes from a
 * filled buffer, removing copy marks, and comparing paths. Those tests run as case tables and
 * print the failing input. The second half uses PathFsTest, which gives each test a fresh folder,
 * reached as a t_path through P and as a narrow string through S. The result of each t_path file
 * operation is then checked with the POSIX helpers defined at the top, so the checks do not go
 * through the class under test.
 */
#include "base/t_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/jx_test_support.h"

namespace t_path_test {
namespace {

using jxtest::U16;
using jxtest::Utf8;

// The temporary stream is flushed and closed at the end of this statement, so the bytes are on
// disk before the next line reads or tests the file.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives no characters, so a missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as present even when its target is
  // missing.
  return lstat(path.c_str(), &st) == 0;
}
// Entries come back in readdir order, which is unspecified, so callers sort or search the list
// rather than compare positions. A folder that cannot be opened gives an empty list.
std::vector<std::string> List(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// ---- joining and name queries ----------------------------------------------------

TEST(PathTest, JoinsPartsAsSubpathsOrSuffixes) {
  // Each row joins up to three parts through the three-argument constructor. A part starting with
  // '.' is added as a suffix with no '/', and it is skipped only when the path already ends with
  // it and is longer than it.
  struct Case {
    const char16_t* parts[3];
    const char16_t* expected;
  } cases[] = {
      {{u"/a", u"b", u"c.bin"}, u"/a/b/c.bin"},
      {{u"/a/f", u".zvbak", nullptr}, u"/a/f.zvbak"},
      {{u"/a/f.bin", u".bin", nullptr}, u"/a/f.bin"},  // already ends with the suffix
      {{u".bin", u".bin", nullptr}, u".bin.bin"},      // not longer than the suffix
      {{u"/a/", u"b", nullptr}, u"/a/b"},
      {{u"/a", u"", nullptr}, u"/a/"},
      {{u"/a", nullptr, u"b"}, u"/a/b"},  // a null part is skipped, later parts apply
      {{u"", u"b", nullptr}, u"b"},
  };
  for (const Case& c : cases) {
    t_path p(c.parts[0], c.parts[1], c.parts[2]);
    EXPECT_EQ(std::u16string(p.sz()), c.expected) << Utf8(c.expected);
  }
  // The t_path-plus-parts constructor and operator+ follow the same rules. With += and ".d", the
  // part is taken as a suffix, so "/x" becomes "/x.d".
  t_path base(u"/x");
  EXPECT_EQ(std::u16string(t_path(base, u"y", u".ini").sz()), u"/x/y.ini");
  EXPECT_EQ(std::u16string((base + u"z").sz()), u"/x/z");
  base += u".d";
  EXPECT_EQ(std::u16string(base.sz()), u"/x.d");
}

TEST(PathTest, SplitsShortNameTypeAndParent) {
  struct Case {
    const char16_t* path;
    const char16_t* shortName;
    const char16_t* dotType;  // null: none
    const char16_t* stem;
    const char16_t* parent;  // null: GetParent fails
  } cases[] = {
      {u"/d/ruzu_usr_v1.bin", u"ruzu_usr_v1.bin", u".bin", u"ruzu_usr_v1", u"/d"},
      {u"/a.b/c", u"c", nullptr, u"c", u"/a.b"},  // the '.' lies in a folder name
      {u"/tmp/x", u"x", nullptr, u"x", u"/tmp"},
      {u"/tmp/", u"", nullptr, u"", u"/tmp"},
      {u"/abc", u"abc", nullptr, u"abc", nullptr},
      {u"abc.txt", u"abc.txt", u".txt", u"abc", nullptr},
      {u"C:/x", u"x", nullptr, u"x", u"C:/"},
  };
  // The type is taken only from the short name, so "/a.b/c" has none. A top-level entry such as
  // "/abc", or a bare name, has no parent. "C:/x" keeps the trailing '/' in its parent "C:/".
  for (const Case& c : cases) {
    t_path p(c.path);
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(std::u16string(p.GetShortName()), c.shortName);
    if (c.dotType == nullptr) {
      EXPECT_EQ(p.GetDotType(), nullptr);
    } else {
      // ASSERT stops the row here, so a null pointer is never turned into a u16string on the next
      // line.
      ASSERT_NE(p.GetDotType(), nullptr);
      EXPECT_EQ(std::u16string(p.GetDotType()), c.dotType);
    }
    t_str stem;
    // GetShortNameWithoutType succeeds for every row, even "/tmp/" whose short name is empty.
    EXPECT_TRUE(p.GetShortNameWithoutType(stem));
    EXPECT_EQ(std::u16string(stem.sz()), c.stem);
    t_path parent;
    EXPECT_EQ(p.GetParent(parent), c.parent != nullptr);
    // When GetParent fails, the output still holds the whole original path, not an empty one.
    EXPECT_EQ(std::u16string(parent.sz()), c.parent != nullptr ? c.parent : c.path);
  }
}

TEST(PathTest, ReleaseBufferStripsOneQuotePair) {
  struct Case {
    const char16_t* text;
    bool ok;
    const char16_t* result;
  } cases[] = {
      {u"\"/a b/c\"", true, u"/a b/c"},
      {u"/plain", true, u"/plain"},
      {u"\"open", false, nullptr},
      {u"\"", false, nullptr},
  };
  for (const Case& c : cases) {
    t_path p;
    std::u16string text = c.text;
    // The buffer is asked for text.size() units, but the test also writes a terminator at that
    // index. It therefore relies on AllocateBuffer leaving room for one more unit.
    char16_t* buf = p.AllocateBuffer(static_cast<unsigned int>(text.size()));
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = 0;
    // Only one enclosing pair of quotes is removed. An opening quote with no closing one, or a
    // lone quote, makes ReleaseBuffer fail, and the path is then left unchecked.
    EXPECT_EQ(p.ReleaseBuffer(), c.ok) << Utf8(c.text);
    if (c.ok) {
      EXPECT_EQ(std::u16string(p.sz()), c.result);
    }
  }
}

// A single digit in () or [] right before the type or the end is removed, together with a blank
// before it. A blank before the '.' of the type also goes, so "a b .txt" becomes "a b.txt".
TEST(PathTest, CleansCopyMarksAndBlanks) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"/d/words[1].txt", u"/d/words.txt"},
      {u"/d/words (2).txt", u"/d/words.txt"},
      {u"/d/words(2)", u"/d/words"},
      {u"/d/words(12).txt", u"/d/words(12).txt"},  // two digits are no copy mark
      {u"/d(1)/words.txt", u"/d(1)/words.txt"},    // the mark must follow the last '/'
      {u"/d/a b .txt", u"/d/a b.txt"},
  };
  for (const Case& c : cases) {
    t_path p(c.in);
    t_error err;
    EXPECT_TRUE(p.PurgeTempFlag(err));
    EXPECT_EQ(std::u16string(p.sz()), c.out) << Utf8(c.in);
  }
}

// CheckSubpath ignores case, so "/Data/Users" covers "/data/users/...". True as the second
// argument requires a direct child. "usersx" is not under "users", and the folder itself is not
// its own subpath.
TEST(PathTest, ComparesPathsAndSubpaths) {
  t_path dir(u"/Data/Users");
  EXPECT_TRUE(dir.CheckSubpath(u"/data/users/x.bin", true));
  EXPECT_TRUE(dir.CheckSubpath(u"/data/users/a/x.bin", false));
  EXPECT_FALSE(dir.CheckSubpath(u"/data/users/a/x.bin", true));
  EXPECT_FALSE(dir.CheckSubpath(u"/data/usersx/y", false));
  EXPECT_FALSE(dir.CheckSubpath(u"/data/users", false));

  t_path a(u"/x/name.bin");
  EXPECT_TRUE(a.Match(u"/x/name.bin", t_path::e_matchWhole));
  EXPECT_FALSE(a.Match(u"/y/name.bin", t_path::e_matchWhole));
  // e_matchShortName compares only the part after the last '/', and it does so case-sensitively,
  // so "NAME.bin" does not match.
  EXPECT_TRUE(a.Match(u"/y/name.bin", t_path::e_matchShortName));
  EXPECT_FALSE(a.Match(u"/y/NAME.bin", t_path::e_matchShortName));
  EXPECT_TRUE(t_path(u"C/").IsRoot());
  EXPECT_FALSE(t_path(u"C:").IsShort());
  EXPECT_TRUE(t_path(u"/usr").IsShort());
}

// ---- file-system operations ----------------------------------------------------------

class PathFsTest : public ::testing::Test {
 protected:
  // Every test starts in a folder of its own, so files left by one test cannot affect another.
  void SetUp() override { dir_ = jxtest::MakeTempDir("path"); }
  t_path P(const std::string& rel) const { return t_path(U16(dir_ + "/" + rel).c_str()); }
  std::string S(const std::string& rel) const { return dir_ + "/" + rel; }

  std::string dir_;
  // One error object is reused across calls in a test; the tests check only the boolean results.
  t_error err_;
};

TEST_F(PathFsTest, CreatesFolderChainsAndReportsExisting) {
  // CreateFolder makes the missing intermediate folders. With false, an existing folder is
  // accepted; with true, it is an error.
  EXPECT_TRUE(P("a/b/c").CreateFolder(err_, false));
  EXPECT_TRUE(P("a/b/c").FolderExists());
  EXPECT_TRUE(P("a/b").FolderExists());
  EXPECT_TRUE(P("a/b/c").CreateFolder(err_, false));
  EXPECT_FALSE(P("a/b/c").CreateFolder(err_, true));
  // A folder named with a trailing '/' is created like any other.
  EXPECT_TRUE(P("t/u/").CreateFolder(err_, false));
  EXPECT_TRUE(P("t/u").FolderExists());

  WriteFile(S("file"), "x");
  // A regular file in the way of the chain makes creation fail, and it leaves that file as it was.
  EXPECT_FALSE(P("file/sub").CreateFolder(err_, false));
  EXPECT_TRUE(P("file").FileExists());
  EXPECT_FALSE(P("file").FolderExists());
  EXPECT_FALSE(P("a").FileExists());
}

TEST_F(PathFsTest, SizesAndDeletesFiles) {
  WriteFile(S("f.bin"), "12345");
  unsigned long size = 0;
  EXPECT_TRUE(P("f.bin").GetFileSize(err_, size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(P("missing").GetFileSize(err_, size));
  // GetFileSize fails on a folder as well as on a missing path.
  EXPECT_FALSE(t_path(U16(dir_).c_str()).GetFileSize(err_, size));  // a folder

  EXPECT_TRUE(P("f.bin").DeleteFile(err_, true));
  EXPECT_FALSE(Exists(S("f.bin")));
  // With false, a missing file counts as deleted; with true, it is a failure.
  EXPECT_TRUE(P("f.bin").DeleteFile(err_, false));  // missing: fine unless asked
  EXPECT_FALSE(P("f.bin").DeleteFile(err_, true));
}

TEST_F(PathFsTest, CopiesAndMovesIntoNewFoldersReplacingTargets) {
  WriteFile(S("src"), "new");
  WriteFile(S("dst"), "old");
  // With true, an existing target is replaced. Copying to "deep/er/copy" shows that missing parent
  // folders of the target are created.
  EXPECT_TRUE(P("src").CopyFileTo(err_, P("dst"), true));
  EXPECT_EQ(ReadFile(S("dst")), "new");
  EXPECT_TRUE(P("src").CopyFileTo(err_, P("deep/er/copy"), false));
  EXPECT_EQ(ReadFile(S("deep/er/copy")), "new");

  WriteFile(S("dst"), "old");
  // MoveFileTo replaces an existing target even with false, and the source is gone afterwards.
  EXPECT_TRUE(P("src").MoveFileTo(err_, P("dst"), false));
  EXPECT_EQ(ReadFile(S("dst")), "new");
  EXPECT_FALSE(Exists(S("src")));
  EXPECT_TRUE(P("dst").MoveFileTo(err_, P("m/n/moved"), false));
  EXPECT_EQ(ReadFile(S("m/n/moved")), "new");
  EXPECT_FALSE(P("gone").MoveFileTo(err_, P("x"), false));
}

TEST_F(PathFsTest, CreatesEmptyFilesOnly) {
  // With false, an existing file is left with its contents. With true, an existing file makes the
  // call fail. A folder at the path always fails.
  EXPECT_TRUE(P("e").CreateEmptyFile(err_, false));
  EXPECT_EQ(ReadFile(S("e")), "");
  WriteFile(S("e"), "kept");
  EXPECT_TRUE(P("e").CreateEmptyFile(err_, false));
  EXPECT_EQ(ReadFile(S("e")), "kept");
  EXPECT_FALSE(P("e").CreateEmptyFile(err_, true));
  EXPECT_FALSE(t_path(U16(dir_).c_str()).CreateEmptyFile(err_, false));
}

// DeleteAndBackup moves the file into a "Backup" folder beside it. The new name is the stem, '_',
// an eight-digit stamp, '_', a six-digit stamp, then the type. A further "_N" is added when that
// name is already taken, so several backups within one second all survive.
TEST_F(PathFsTest, BacksUpIntoStampedNamesWithoutReplacingEarlierOnes) {
  // Three backups of one name, most likely within one second: each keeps
  // its own file and its own contents.
  for (const char* content : {"one", "two", "three"}) {
    WriteFile(S("ruzu_usr_v1.bin"), content);
    ASSERT_TRUE(P("ruzu_usr_v1.bin").DeleteAndBackup(err_));
    EXPECT_FALSE(Exists(S("ruzu_usr_v1.bin")));
  }
  std::vector<std::string> names = List(S("Backup"));
  ASSERT_EQ(names.size(), 3u);
  std::regex pattern(R"(ruzu_usr_v1_\d{8}_\d{6}(_\d+)?\.bin)");
  std::vector<std::string> contents;
  for (const std::string& name : names) {
    EXPECT_TRUE(std::regex_match(name, pattern)) << name;
    contents.push_back(ReadFile(S("Backup/" + name)));
  }
  // List order is unspecified, so the contents are sorted before they are compared.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"one", "three", "two"}));

  WriteFile(S("notype"), "x");
  ASSERT_TRUE(P("notype").DeleteAndBackup(err_));
  bool found = false;
  for (const std::string& name : List(S("Backup"))) {
    // A file without a type gets a backup name with no type after the stamp.
    found = found || std::regex_match(name, std::regex(R"(notype_\d{8}_\d{6})"));
  }
  EXPECT_TRUE(found);
}

TEST_F(PathFsTest, BackupRefusesLinkedFolderAndPathsWithoutParent) {
  ASSERT_EQ(mkdir(S("elsewhere").c_str(), 0700), 0);
  // "Backup" is made a symbolic link to another folder. The backup must then fail, the original
  // file must keep its data, and the link target must stay empty.
  ASSERT_EQ(symlink(S("elsewhere").c_str(), S("Backup").c_str()), 0);
  WriteFile(S("user.bin"), "data");
  EXPECT_FALSE(P("user.bin").DeleteAndBackup(err_));
  EXPECT_EQ(ReadFile(S("user.bin")), "data");
  EXPECT_TRUE(List(S("elsewhere")).empty());

  // "/rootfile" and a bare relative name have no parent, the same cases where GetParent fails, so
  // no Backup folder can be placed beside them.
  EXPECT_FALSE(t_path(u"/rootfile").DeleteAndBackup(err_));
  EXPECT_FALSE(t_path(u"plain").DeleteAndBackup(err_));
}

// t_pathTemp deletes its file when it goes out of scope, but it leaves a folder at its path in
// place.
TEST_F(PathFsTest, TempPathDeletesItsFile) {
  WriteFile(S("temp"), "x");
  { t_pathTemp temp(U16(S("temp")).c_str()); }
  EXPECT_FALSE(Exists(S("temp")));
  ASSERT_EQ(mkdir(S("tempdir").c_str(), 0700), 0);
  { t_pathTemp temp(P("tempdir"), nullptr); }
  EXPECT_TRUE(Exists(S("tempdir")));  // folders are left in place
}

}  // namespace

}  // namespace t_path_test
