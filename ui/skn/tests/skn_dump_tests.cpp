// The dump tools: streams copied into a folder (and never outside it), the
// jpys dump's scratch file, the printed tree and the hexadecimal print.
#include "ui/skn/skn_dump.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include "testsupport/jx_test_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/skn/pole.h"
#include "ui/skn/skn_api.h"
#include "ui/skn/tests/kit/cfb_writer.h"
#include "ui/skn/tests/kit/skn_pack.h"

namespace {

namespace fs = std::filesystem;
using sknkit::Bytes;

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string S(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns bare file names, not paths, of the folder's direct entries. The error_code overload
// makes a missing or unreadable folder yield an empty set instead of throwing.
std::set<std::string> List(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

// A skin's streams: the two XML streams, an image in ordinary sectors, a
// small one in the mini stream, and a storage holding one stream.
struct SkinStreams {
  // Each path starts with a slash, so `out + path` is the file a dump should write. bg.png is 5000
  // 'b' bytes plus two more, 5002 in all, and btn.png is 300 bytes.
  std::vector<std::pair<std::string, std::string>> root = {
      {"/skininfo-ver2.0.xml", "<I><FILE guid=\"g\"/></I>"},
      {"/skinConfig-unite-ver2.0.xml", "<SKIN><CONTROL class=\"UniteDialog\"/></SKIN>"},
      {"/bg.png", std::string(5000, 'b') + std::string("\0\xff", 2)},
      {"/btn.png", std::string(300, 'u')},
  };
  Bytes document() const {
    sknkit::CfbWriter writer;
    for (const auto& [path, bytes] : root) writer.addStream(path, B(bytes));
    writer.addStorage("/sub");
    writer.addStream("/sub/inner", B("inner bytes"));
    return writer.build();
  }
};

TEST(SknDumpFiles, DumpSknWritesEveryRootStream) {
  const std::string base = jxtest::MakeTempDir("dump");
  const std::string skn = base + "/skin.skn";
  const std::string out = base + "/out";
  // The output folder must already exist. The dump writes into it but, as the assertions show,
  // does not create the folders that storages would need.
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  SkinStreams skin;
  // The wrapped image carries trailing bytes after the document, and the dump still accepts it.
  ASSERT_TRUE(sknkit::WriteFile(skn, sknkit::WrapSkn(skin.document(), B("trailing"))));

  ASSERT_TRUE(SKN_DumpSknFile(skn.c_str(), out.c_str()));
  // The storage's folder does not exist, so its stream is passed over.
  EXPECT_EQ(List(out),
            (std::set<std::string>{"skininfo-ver2.0.xml", "skinConfig-unite-ver2.0.xml", "bg.png", "btn.png"}));
  for (const auto& [path, bytes] : skin.root) {
    SCOPED_TRACE(path);
    EXPECT_EQ(S(sknkit::ReadFile(out + path)), bytes);
    // Every dumped file must come out with permission bits exactly 0600.
    struct stat info {};
    ASSERT_EQ(::stat((out + path).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }

  // With the folder there, the storage's stream is written too; files
  // already there are replaced whole.
  ASSERT_EQ(::mkdir((out + "/sub").c_str(), 0700), 0);
  // The stale file is 1000 bytes and longer than the 300-byte stream. Exact equality afterwards
  // shows the file was truncated, not overwritten in place.
  ASSERT_TRUE(sknkit::WriteFile(out + "/btn.png", B(std::string(1000, 'x'))));
  ASSERT_TRUE(SKN_DumpSknFile(skn.c_str(), out.c_str()));
  EXPECT_EQ(S(sknkit::ReadFile(out + "/sub/inner")), "inner bytes");
  EXPECT_EQ(S(sknkit::ReadFile(out + "/btn.png")), std::string(300, 'u'));
}

TEST(SknDumpFiles, RefusedDocumentsWriteNothing) {
  const std::string base = jxtest::MakeTempDir("refused");
  const std::string out = base + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  const Bytes document = SkinStreams().document();
  Bytes wrongMagic = sknkit::WrapSkn(document);
  // Only the first byte of the wrapper is changed, so the document inside stays intact.
  wrongMagic[0] = 'X';
  const std::pair<const char*, Bytes> cases[] = {
      {"bare", document},
      {"magic", wrongMagic},
      {"short", Bytes(276, 0)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string path = base + "/" + name;
    ASSERT_TRUE(sknkit::WriteFile(path, bytes));
    EXPECT_FALSE(SKN_DumpSknFile(path.c_str(), out.c_str()));
    // This is checked after every case, so no refused input leaves even a partial file behind.
    EXPECT_TRUE(List(out).empty());
  }
  EXPECT_FALSE(SKN_DumpSknFile((base + "/missing").c_str(), out.c_str()));
  // A null source or null folder returns false rather than being dereferenced.
  EXPECT_FALSE(SKN_DumpSknFile(nullptr, out.c_str()));
  EXPECT_FALSE(SKN_DumpSknFile((base + "/bare").c_str(), nullptr));
  EXPECT_TRUE(List(out).empty());
}

// Entry names come from the document: none may place a file outside the
// output folder, nor walk the same folder again.
TEST(SknDumpFiles, NamesThatWouldLeaveTheFolderAreNotWritten) {
  sknkit::CfbWriter writer;
  writer.addStream("/ok", B("ok"));
  writer.addStorage("/up");
  writer.addStream("/up/x", B("escaped"));
  // Each byte count given here (6, 4, 2, 10) equals the name's UTF-16 units plus one terminator,
  // times two.
  writer.setRawName("/up", u"..", 6);
  writer.addStorage("/here");
  writer.addStream("/here/y", B("y"));
  writer.setRawName("/here", u".", 4);
  writer.addStorage("/blank");
  writer.addStream("/blank/z", B("z"));
  writer.setRawName("/blank", u"", 2);
  writer.addStream("/slash", B("w"));
  writer.setRawName("/slash", u"../w", 10);

  const std::string base = jxtest::MakeTempDir("names");
  const std::string out = base + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  const std::string skn = base + "/skin.skn";
  ASSERT_TRUE(sknkit::WriteFile(skn, sknkit::WrapSkn(writer.build())));
  {
    // The reader does list the names.
    POLE::Storage storage(skn.c_str());
    ASSERT_TRUE(storage.open());
    std::list<std::string> names = storage.entries("/");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"ok", "..", ".", "", "../w"}));
    // The reader itself resolves ".." as a storage. Keeping the files inside the folder is
    // therefore left to the dump.
    EXPECT_TRUE(storage.isDirectory("/../"));
  }

  ASSERT_TRUE(SKN_DumpSknFile(skn.c_str(), out.c_str()));
  EXPECT_EQ(List(out), std::set<std::string>{"ok"});
  // The parent folder holds only what the test put there. Neither the ".." storage's stream nor
  // "../w" escaped into it.
  EXPECT_EQ(List(base), (std::set<std::string>{"out", "skin.skn"}));
}

// Links that lead a storage back to itself end the walks instead of the
// stack.
TEST(SknDumpFiles, DirectoryLoopsEndTheWalks) {
  sknkit::CfbWriter writer;
  writer.addStorage("/s");
  writer.addStream("/s/t", B("t"));
  sknkit::CfbLayout layout;
  Bytes document = writer.build(&layout);
  // entryOf answers UINT32_MAX for a path it cannot find.
  const uint32_t entry = layout.entryOf("/s");
  ASSERT_NE(entry, UINT32_MAX);
  // The storage's child link is pointed at its own entry, so walking into /s leads back to /s.
  sknkit::PokeU32(document, layout.entryOffset[entry] + sknkit::kDirChild, entry);
  const Bytes image = sknkit::WrapSkn(document);
  POLE::Storage storage(image.data(), image.size());
  ASSERT_TRUE(storage.open());

  testing::internal::CaptureStdout();
  // Without a guard the walk would recurse until the stack ran out. The bounds require it to print
  // more than one line yet stop well short of 100.
  visit(0, &storage, "/");
  const std::string printed = testing::internal::GetCapturedStdout();
  const auto lines = std::count(printed.begin(), printed.end(), '\n');
  EXPECT_GT(lines, 1);
  EXPECT_LT(lines, 100);

  const std::string out = jxtest::MakeTempDir("loop");
  // Creating /s lets extractResource descend into the looping storage. Only that folder may
  // remain, and the call must return.
  ASSERT_EQ(::mkdir((out + "/s").c_str(), 0700), 0);
  extractResource(&storage, "/", out + "/");
  EXPECT_EQ(List(out), std::set<std::string>{"s"});
}

TEST(SknDumpJpys, DumpsThePackageAndLeavesNoScratchFile) {
  const std::string base = jxtest::MakeTempDir("jpys");
  const std::string out = base + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  // A file of the name a fixed scratch file would take stays as it was.
  ASSERT_TRUE(sknkit::WriteFile(out + "/temp.skn", B("mine")));
  SkinStreams skin;
  const std::string jpys = base + "/skin.jpys";
  ASSERT_TRUE(sknkit::WriteFile(jpys, sknkit::WrapJpys(sknkit::WrapSkn(skin.document()))));

  ASSERT_TRUE(SKN_DumpJpysFile(jpys.c_str(), out.c_str()));
  EXPECT_EQ(List(out), (std::set<std::string>{"temp.skn", "skininfo-ver2.0.xml", "skinConfig-unite-ver2.0.xml",
                                              "bg.png", "btn.png"}));
  // The untouched content, together with the exact listing above, shows the scratch copy went
  // somewhere else and was removed.
  EXPECT_EQ(S(sknkit::ReadFile(out + "/temp.skn")), "mine");
  for (const auto& [path, bytes] : skin.root) EXPECT_EQ(S(sknkit::ReadFile(out + path)), bytes) << path;

  // A package whose image is no skin: false, and still no scratch file.
  const std::string bare = base + "/bare.jpys";
  // The package wraps the bare document with no skin wrapper inside, so unpacking succeeds but the
  // image is refused.
  ASSERT_TRUE(sknkit::WriteFile(bare, sknkit::WrapJpys(skin.document())));
  const std::string out2 = jxtest::MakeTempDir("jpys-bare");
  EXPECT_FALSE(SKN_DumpJpysFile(bare.c_str(), out2.c_str()));
  EXPECT_TRUE(List(out2).empty());
}

TEST(SknDumpJpys, FalseWhenItCannotWriteOrUnpack) {
  const std::string base = jxtest::MakeTempDir("jpys-refused");
  const std::string jpys = base + "/skin.jpys";
  ASSERT_TRUE(sknkit::WriteFile(jpys, sknkit::WrapJpys(sknkit::WrapSkn(SkinStreams().document()))));
  EXPECT_FALSE(SKN_DumpJpysFile(jpys.c_str(), (base + "/missing").c_str()));
  // The output path names a regular file, not a folder.
  EXPECT_FALSE(SKN_DumpJpysFile(jpys.c_str(), jpys.c_str()));  // a file, not a folder
  // Root bypasses directory permission bits, so the locked-folder case is run only for other
  // users.
  if (::geteuid() != 0) {
    const std::string locked = base + "/locked";
    // With mode 0500 the folder can be read and entered but not written.
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    EXPECT_FALSE(SKN_DumpJpysFile(jpys.c_str(), locked.c_str()));
    EXPECT_TRUE(List(locked).empty());
  }

  const std::string out = base + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  Bytes wrongMagic = sknkit::WrapJpys(sknkit::WrapSkn(SkinStreams().document()));
  wrongMagic[0] = 'X';
  ASSERT_TRUE(sknkit::WriteFile(base + "/magic.jpys", wrongMagic));
  EXPECT_FALSE(SKN_DumpJpysFile((base + "/magic.jpys").c_str(), out.c_str()));
  EXPECT_FALSE(SKN_DumpJpysFile(nullptr, out.c_str()));
  EXPECT_FALSE(SKN_DumpJpysFile(jpys.c_str(), nullptr));
  EXPECT_TRUE(List(out).empty());
}

// Returns whatever dump writes to stdout for one path.
std::string Printed(POLE::Storage* storage, const std::string& path) {
  testing::internal::CaptureStdout();
  dump(storage, path);
  return testing::internal::GetCapturedStdout();
}

TEST(SknDumpPrint, DumpPrintsSixteenBytesALine) {
  // Twenty bytes: sixteen letters, then 0x1f, a space, 0x7f and 0x80.
  const std::string twenty = std::string("ABCDEFGHIJKLMNOP") + std::string("\x1f \x7f\x80", 4);
  sknkit::CfbWriter writer;
  writer.addStream("/twenty", B(twenty));
  writer.addStream("/thirtytwo", B(std::string(32, 'a')));
  writer.addStream("/empty", {});
  writer.addStorage("/dir");
  const Bytes image = sknkit::WrapSkn(writer.build());
  POLE::Storage storage(image.data(), image.size());
  ASSERT_TRUE(storage.open());

  // Each byte prints as two lowercase hex digits and a space, then four spaces, then the text
  // column. In the text column 0x1f and 0x80 become '.', while the space and 0x7f print as
  // themselves. The short last line's hex is not padded.
  EXPECT_EQ(Printed(&storage, "/twenty"),
            "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50     ABCDEFGHIJKLMNOP\n"
            "1f 20 7f 80     . \x7f.\n");
  const std::string aLine = "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61     aaaaaaaaaaaaaaaa\n";
  // After each full 16-byte line a further line is begun. Exactly 32 bytes therefore end with a
  // line holding only the four-space gap, and an empty stream prints just that line.
  EXPECT_EQ(Printed(&storage, "/thirtytwo"), aLine + aLine + "    \n");
  EXPECT_EQ(Printed(&storage, "/empty"), "    \n");
  // A missing path and a storage both print nothing at all.
  EXPECT_EQ(Printed(&storage, "/missing"), "");
  EXPECT_EQ(Printed(&storage, "/dir"), "");
}

TEST(SknDumpPrint, VisitIndentsEachLevelByFourSpaces) {
  sknkit::CfbWriter writer;
  writer.addStream("/a", B("aaa"));
  writer.addStorage("/dir");
  writer.addStream("/dir/b", B("bbbbb"));
  writer.addStorage("/dir/deeper");
  writer.addStream("/dir/deeper/c", B("c"));
  writer.addStream("/z", B("zz"));
  // The expected order a, dir, z below depends on the sibling links this sets up in each storage.
  for (const char* folder : {"/", "/dir", "/dir/deeper"}) writer.chainSiblings(folder, false);
  const Bytes image = sknkit::WrapSkn(writer.build());
  POLE::Storage storage(image.data(), image.size());
  ASSERT_TRUE(storage.open());

  testing::internal::CaptureStdout();
  // A stream prints as its name, two spaces and its size in parentheses. A storage prints its bare
  // name, followed by its children indented four spaces further.
  visit(0, &storage, "/");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "a  (3)\n"
            "dir\n"
            "    b  (5)\n"
            "    deeper\n"
            "        c  (1)\n"
            "z  (2)\n");

  testing::internal::CaptureStdout();
  // The level sets only the starting indent. The path needs its trailing slash, and the storage's
  // own name is not printed.
  visit(1, &storage, "/dir/");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "    b  (5)\n"
            "    deeper\n"
            "        c  (1)\n");
}

}  // namespace
