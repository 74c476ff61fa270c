/*
 * Tests check that t_fileTextRead turns bytes into UTF-16 lines, that t_fileTextWrite writes
 * UTF-16 text that can be read back, and that t_txtAsUnicode streams lines from a file. The reader
 * takes its encoding from a byte-order mark when there is one, and otherwise from the code page it
 * is given. Each writer's output is checked either byte by byte or by reading it back through
 * t_fileTextRead. The helpers write and read raw bytes in binary mode and drain a reader until
 * GetNextLine returns null.
 */
#include "base/t_fileText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/jx_test_support.h"

namespace t_fileText_test {
namespace {

using Lines = std::vector<std::u16string>;

using jxtest::U16;
// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the test opens it.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each line is copied into a u16string before the next line is asked for.
Lines ReadLines(t_fileTextRead& reader, bool trim) {
  Lines lines;
  while (const char16_t* line = reader.GetNextLine(trim)) lines.emplace_back(line);
  return lines;
}

// Decodes bytes held in memory; nullopt-like empty vector plus flag.
bool Decode(const std::string& bytes, unsigned int codePage, Lines& lines, bool trim = false) {
  t_error err;
  t_fileTextRead reader;
  // On failure the function returns before assigning, so the caller's vector keeps its old
  // contents.
  if (!reader.LoadMem(err, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), codePage)) {
    return false;
  }
  lines = ReadLines(reader, trim);
  return true;
}

// The bytes are built from ints so that embedded zeros are kept, which a string literal would cut
// short; values above 127 keep only their low byte as a char.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// ---- reading ---------------------------------------------------------------------------

TEST(TextReadTest, DecodesByMarkOrByCodePage) {
  struct Case {
    const char* name;
    std::string bytes;
    unsigned int codePage;
    Lines lines;
  } cases[] = {
      {"utf16le", Bytes({0xFF, 0xFE, 0x41, 0, 0x0A, 0, 0x42, 0}), 936, {u"A", u"B"}},
      {"utf16be", Bytes({0xFE, 0xFF, 0, 0x41, 0, 0x0A, 0, 0x42}), 936, {u"A", u"B"}},
      {"utf8 mark",
       "\xEF\xBB\xBF"
       "a\n\xE4\xB8\xAD",
       936,
       {u"a", u"中"}},
      {"gbk", "\xD6\xD0\nA", 936, {u"中", u"A"}},
      {"utf8 by code page", "\xE4\xB8\xAD", 65001, {u"中"}},
      {"mark only", Bytes({0xFF, 0xFE}), 936, {}},
      {"empty", "", 936, {}},
      {"odd utf16le", Bytes({0xFF, 0xFE, 0x41, 0, 0x42}), 936, {u"AB"}},
  };
  // A mark always wins over code page 936. A file holding only a mark, or nothing at all, gives no
  // lines. A stray last byte after a little-endian mark is still decoded as 'B'.
  for (const Case& c : cases) {
    Lines lines;
    ASSERT_TRUE(Decode(c.bytes, c.codePage, lines)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  Lines lines;
  EXPECT_FALSE(Decode(Bytes({0xFE, 0xFF, 0, 0x41, 0}), 936, lines));  // odd big-endian length
  EXPECT_FALSE(Decode("abc", 1252, lines));                           // no such code page here
}

TEST(TextReadTest, SplitsLinesAtEveryKindOfBreak) {
  Lines lines;
  // CRLF counts as one break, LF LF leaves an empty line, and a lone CR also splits. The last line
  // is returned even without a break.
  ASSERT_TRUE(Decode("a\r\nb\n\nc\rd", 936, lines));
  EXPECT_EQ(lines, (Lines{u"a", u"b", u"", u"c", u"d"}));
  ASSERT_TRUE(Decode("a\n\rb\n", 936, lines));  // LF CR is two breaks; no line after the last
  EXPECT_EQ(lines, (Lines{u"a", u"", u"b"}));
  // Trimming strips spaces and tabs at both ends, so the whitespace-only line comes back empty
  // instead of being dropped.
  ASSERT_TRUE(Decode("\t x \n   \n y", 936, lines, true));
  EXPECT_EQ(lines, (Lines{u"x", u"", u"y"}));
}

TEST(TextReadTest, CountsLinesWithContent) {
  t_error err;
  t_fileTextRead reader;
  // Of the five lines "a", "   ", "", "b" and "\t", only "a" and "b" have content, so the count is
  // 2.
  const std::string text = "a\n   \n\nb\r\n\t\r\n";
  ASSERT_TRUE(reader.LoadMem(err, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 936));
  EXPECT_EQ(reader.GetNotNullLineCount(), 2);
  EXPECT_EQ(ReadLines(reader, true), (Lines{u"a", u"", u"", u"b", u""}));
}

TEST(TextReadTest, OpensFilesAndFailsOnMissingOnes) {
  const std::string dir = jxtest::MakeTempDir("textread");
  WriteFile(dir + "/list.txt", Bytes({0xFF, 0xFE, 'k', 0, '=', 0, 'v', 0, '\r', 0, '\n', 0}));
  t_error err;
  t_fileTextRead reader;
  // The file's little-endian mark overrides 936, and its closing CRLF adds no empty line.
  ASSERT_TRUE(reader.Open(err, t_path(U16(dir + "/list.txt").c_str()), nullptr, 936));
  EXPECT_EQ(ReadLines(reader, false), (Lines{u"k=v"}));
  EXPECT_FALSE(reader.Open(err, t_path(U16(dir + "/none.txt").c_str()), nullptr, 936));
  // After a failed Open, nothing from the earlier file is served.
  EXPECT_EQ(reader.GetNextLine(false), nullptr);
}

// ---- writing ---------------------------------------------------------------------------

TEST(TextWriteTest, WritesUtf16WithCrLfBreaks) {
  const std::string dir = jxtest::MakeTempDir("textwrite");
  t_error err;
  t_fileTextWrite writer;
  writer << u"x\n\ry";  // LF CR is one break when written
  ASSERT_TRUE(writer.Close(err, t_path(U16(dir + "/a.txt").c_str()), nullptr));
  // Output starts with the FF FE mark, and each break is written as CR LF in UTF-16LE.
  EXPECT_EQ(ReadFile(dir + "/a.txt"), Bytes({0xFF, 0xFE, 'x', 0, 0x0D, 0, 0x0A, 0, 'y', 0}));

  // The writer is empty again and can be reused.
  writer << u"a\rb\r\nc\nd" << static_cast<const char16_t*>(nullptr);
  // The null pointer adds nothing, and NewLine ends "d". After that, numbers print in decimal and
  // Printf's %s takes a char16_t string.
  writer.NewLine();
  writer << 42u << u" " << -7 << u" " << 2.5;
  writer.Printf(u"|%s:%d", u"k", 3);
  ASSERT_TRUE(writer.Close(err, t_path(U16(dir + "/a.txt").c_str()), nullptr));
  t_fileTextRead reader;
  ASSERT_TRUE(reader.Open(err, t_path(U16(dir + "/a.txt").c_str()), nullptr, 936));
  EXPECT_EQ(ReadLines(reader, false), (Lines{u"a", u"b", u"c", u"d", u"42 -7 2.5|k:3"}));
}

TEST(TextWriteTest, SavesToMemoryOnlyWhenTheBufferIsLargeEnough) {
  t_fileTextWrite writer;
  writer << u"ab";
  unsigned long size = 5;
  unsigned char out[8] = {};
  // A size of 5 is too small: the call fails and sets size to 6, which is 2 bytes of mark plus 2
  // characters of 2 bytes each.
  EXPECT_FALSE(writer.SaveToMem(out, size));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(writer.GetSaveBufSize(), 6u);
  size = sizeof(out);
  ASSERT_TRUE(writer.SaveToMem(out, size));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), Bytes({0xFF, 0xFE, 'a', 0, 'b', 0}));
  // After saving, only the 2-byte mark is counted, so the text has been emptied.
  EXPECT_EQ(writer.GetSaveBufSize(), 2u);
}

// ---- streaming reader ------------------------------------------------------------------

TEST(TxtAsUnicodeTest, ReadsLinesInEveryEncoding) {
  const std::string dir = jxtest::MakeTempDir("txt");
  struct Case {
    const char* name;
    std::string bytes;
    int codePage;
    long start;
  } cases[] = {
      {"gbk", "\xD6\xD0 1\nB\n", 936, 0},
      {"utf8", "\xEF\xBB\xBF\xE4\xB8\xAD 1\nB\n", 65001, 3},
      {"utf16le", Bytes({0xFF, 0xFE, 0x2D, 0x4E, ' ', 0, '1', 0, '\n', 0, 'B', 0, '\n', 0}), -1, 2},
      {"utf16be", Bytes({0xFE, 0xFF, 0x4E, 0x2D, 0, ' ', 0, '1', 0, '\n', 0, 'B', 0, '\n'}), -2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    WriteFile(path, c.bytes);
    t_txtAsUnicode txt;
    ASSERT_TRUE(txt.open(U16(path).c_str()));
    // After open, the position is past the mark: 3 bytes for UTF-8, 2 for UTF-16, and 0 for GBK,
    // which has no mark.
    EXPECT_EQ(ftell(txt.getPF()), c.start);
    int mark = -5;
    unsigned char head[4] = {};
    std::copy_n(c.bytes.begin(), 3, head);
    // Only the first three bytes are given; they map to 936, 65001, -1 and -2 as listed in the
    // table.
    EXPECT_EQ(t_txtAsUnicode::GetCodePage(head, mark), c.codePage);
    char16_t buf[64];
    // gets keeps the trailing '\n', and it returns null once the lines run out.
    ASSERT_NE(txt.gets(buf, 64), nullptr);
    EXPECT_EQ(std::u16string(buf), u"中 1\n");
    ASSERT_NE(txt.gets(buf, 64), nullptr);
    EXPECT_EQ(std::u16string(buf), u"B\n");
    EXPECT_EQ(txt.gets(buf, 64), nullptr);
  }
  WriteFile(dir + "/empty", "");
  t_txtAsUnicode txt;
  // An empty file fails to open, just as a missing one does.
  EXPECT_FALSE(txt.open(U16(dir + "/empty").c_str()));
  EXPECT_FALSE(txt.open(U16(dir + "/missing").c_str()));
}

TEST(TxtAsUnicodeTest, DeliversLongLinesInParts) {
  const std::string dir = jxtest::MakeTempDir("txtlong");
  WriteFile(dir + "/le", Bytes({0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0, '\n', 0}));
  WriteFile(dir + "/gbk", "abc\n");
  for (const char* name : {"le", "gbk"}) {
    t_txtAsUnicode txt;
    ASSERT_TRUE(txt.open(U16(dir + "/" + name).c_str()));
    char16_t buf[3];
    // Three slots hold two characters plus the terminator, so "abc\n" arrives as "ab" and then
    // "c\n".
    ASSERT_NE(txt.gets(buf, 3), nullptr);
    EXPECT_EQ(std::u16string(buf), u"ab") << name;
    ASSERT_NE(txt.gets(buf, 3), nullptr);
    EXPECT_EQ(std::u16string(buf), u"c\n") << name;
  }
}

}  // namespace

}  // namespace t_fileText_test
