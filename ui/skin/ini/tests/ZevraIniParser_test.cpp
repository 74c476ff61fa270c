// INI text to documents and back: the reading rules as a table of texts,
// the writer's layout, the file decodings and the atomic write.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"
#include "ui/skin/ini/ZevraIniParser.h"
#include "ui/skin/tests/PcSkinFixture.h"

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// "[name]{k=v|k=v}" for a section, "k=v" for a key outside any section, in
// document order; "nil" for no document.
std::string Dump(const std::optional<ZVIniDocument>& document) {
  if (!document) return "nil";
  std::string out;
  for (const ZVIniDocument::Entry& entry : document->entries()) {
    if (!entry.isSection) {
      out += Escape(entry.name) + "=" + Escape(entry.value) + ";";
      continue;
    }
    out += "[" + Escape(entry.name) + "]{";
    bool first = true;
    for (const auto& [key, value] : entry.section.entries()) {
      if (!first) out += "|";
      first = false;
      out += Escape(key) + "=" + Escape(value);
    }
    out += "}";
  }
  return out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST(ZevraIniParser, ReadsTextByItsOwnRules) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      // An empty line continues the last key.
      {"[S]\na=b\n\nc=d", "[S]{a=b\\n|c=d}"},
      // A final line feed adds one to the last value.
      {"[S]\na=b\n", "[S]{a=b\\n}"},
      // A value ends at a second "=".
      {"[S]\nx=1=2", "[S]{x=1}"},
      // Nothing is trimmed.
      {"[S]\n k = v ", "[S]{ k = v }"},
      {"[A]\nk=1\n[B]\nk=2", "[A]{k=1}[B]{k=2}"},
      // A carriage return after "]" makes no section line; "[A]\r" then has
      // no "=" and no last key, and the keys stand outside any section.
      {"[A]\r\nk=1\r\n", "k=1\\r\\n;"},
      // Only ";" starts a comment.
      {";c\n[S]\n#k=1\n;k2=2", "[S]{#k=1}"},
      {";only\n;comments", "nil"},
      // Text with no line but an empty one is an empty document.
      {"", ""},
      // Keys before the first section are dropped once a section opens.
      {"x=1\n[S]\ny=2", "[S]{y=2}"},
      {"x=1\ny", "x=1\\ny;"},
      // The last key is not reset by a section: a continuation finds no
      // value for it in the new section and is dropped.
      {"[A]\nk=1\n[B]\nmore", "[A]{k=1}[B]{}"},
      // Brackets inside a section name are dropped.
      {"[a[b]c]\nk=v", "[abc]{k=v}"},
      {"[]\nk=v", "[]{k=v}"},
      // A repeated section starts empty, in its first place.
      {"[A]\nk=1\n[B]\n[A]\nj=2", "[A]{j=2}[B]{}"},
      {"[S]\nk=1\nk=2", "[S]{k=2}"},
      {"[S]\n=v\nk=", "[S]{=v|k=}"},
      {"[S]\n中文=值\n二行", "[S]{中文=值\\n二行}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(ZevraIniParser::dictionaryFromIniString(c.text)), c.expected) << c.text;
}

TEST(ZevraIniParser, WritesSectionsKeysAndTrimmedText) {
  ZVIniDocument unnamed;
  unnamed.setSection(" ").set("a", "1");
  EXPECT_EQ(ZevraIniParser::iniString(unnamed), "a=1\n\n");

  ZVIniDocument doc;
  ZVIniSection& s = doc.setSection("S");
  s.set(" k ", " v \t");
  s.set("j", "x y");
  doc.setSection("Empty");
  doc.setValue("loose", "1");
  // White space at the end of a value goes, at its start and around the
  // key stays; sections are separated by an empty line.
  EXPECT_EQ(ZevraIniParser::iniString(doc), "[S]\n k = v\nj=x y\n\n[Empty]\n\nloose=1\n");

  ZVIniDocument leading;
  leading.setValue(" a", "1");
  leading.setValue("b", "2　");  // an ideographic space is white space too
  EXPECT_EQ(ZevraIniParser::iniString(leading), "a=1\nb=2\n");
}

TEST(ZevraIniParser, DocumentWrittenAsUtf8AndUtf16ReadsBackEqual) {
  ZVIniDocument doc;
  ZVIniSection& setting = doc.setSection("Setting");
  setting.set("name", "泽维 输入法");
  setting.set("multi", "one two");
  setting.set("z", "last");
  doc.setSection("Other").set("k", "v");
  const std::string dir = jxtest::MakeTempDir("roundtrip");
  const std::string utf8 = dir + "/a.ini", utf16 = dir + "/b.ini";
  ASSERT_TRUE(ZevraIniParser::writeDictionary(doc, ZevraIniParser::kUTF8StringEncoding, utf8));
  ASSERT_TRUE(ZevraIniParser::writeDictionary(doc, ZevraIniParser::kUTF16StringEncoding, utf16));
  EXPECT_EQ(ReadBytes(utf8).substr(0, 9), "[Setting]");
  EXPECT_EQ(ReadBytes(utf16).substr(0, 4), std::string("\xFF\xFE[\0", 4));

  const auto a = ZevraIniParser::dictionaryFromIniFile(utf8);
  const auto b = ZevraIniParser::dictionaryFromIniFile(utf16);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a, b);
  // The empty line after a section continues its last key (and the text's
  // final line feed once more).
  EXPECT_EQ(Dump(a), "[Setting]{name=泽维 输入法|multi=one two|z=last\\n}[Other]{k=v\\n\\n}");
}

// The format has no escape: a line break or NUL in a name, key or value
// would end its row early and the rest would read as rows of their own
// (a value "2\nKeyEnCnSwitch=9" set a second setting). The writer refuses
// such a document and leaves the file as it was.
TEST(ZevraIniParser, WriterRefusesLineBreaksAndNul) {
  const std::string dir = jxtest::MakeTempDir("forge");
  const std::string path = dir + "/env.ini";
  const struct {
    const char* name;
    std::string section, key, value;
    bool loose;
  } cases[] = {
      {"line feed in a value", "Setting", "PageSize", "2\nKeyEnCnSwitch=9", false},
      {"carriage return in a value", "Setting", "PageSize", "2\r", false},
      {"NUL in a value", "Setting", "PageSize", std::string("2\0x", 3), false},
      {"line feed in a key", "Setting", "a\nb", "1", false},
      {"carriage return in a section name", "Set\rting", "k", "1", false},
      {"line feed in a section name", "A]\n[B", "k", "1", false},
      {"line feed in a key outside sections", "", "k\n[S]", "1", true},
      {"NUL in a value outside sections", "", "k", std::string("\0", 1), true},
  };
  for (const auto& c : cases) {
    WriteBytes(path, "[Setting]\nPageSize=7\n");
    ZVIniDocument doc;
    doc.setSection("Before").set("k", "v");
    if (c.loose)
      doc.setValue(c.key, c.value);
    else
      doc.setSection(c.section).set(c.key, c.value);
    std::string error;
    EXPECT_FALSE(ZevraIniParser::iniString(doc, &error).has_value()) << c.name;
    EXPECT_NE(error.find("line break or NUL"), std::string::npos) << c.name;
    EXPECT_EQ(error.find_first_of(std::string_view("\r\n\0", 3)), std::string::npos) << c.name;
    for (int encoding : {ZevraIniParser::kUTF8StringEncoding, ZevraIniParser::kUTF16StringEncoding}) {
      error.clear();
      EXPECT_FALSE(ZevraIniParser::writeDictionary(doc, encoding, path, &error)) << c.name;
      EXPECT_FALSE(error.empty()) << c.name;
      EXPECT_EQ(ReadBytes(path), "[Setting]\nPageSize=7\n") << c.name;
    }
  }
  // Tabs and other white space inside a value are written as they are.
  ZVIniDocument fine;
  fine.setSection("S").set("k", "a\tb c");
  EXPECT_EQ(ZevraIniParser::iniString(fine), "[S]\nk=a\tb c\n\n");
}

TEST(ZevraIniParser, ReadsFilesInEveryEncodingItTries) {
  const std::string dir = jxtest::MakeTempDir("decode");
  const std::string text = "[S]\nname=泽维\n";
  const struct {
    const char* name;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"utf8", text, "[S]{name=泽维\\n}"},
      {"utf8bom", pcskin::Encode(text, pcskin::Encoding::Utf8Bom), "[S]{name=泽维\\n}"},
      {"gb18030", pcskin::Encode(text, pcskin::Encoding::Gb18030), "[S]{name=泽维\\n}"},
      {"utf16le", pcskin::Encode(text, pcskin::Encoding::Utf16LE), "[S]{name=泽维\\n}"},
      {"utf16be", pcskin::Encode(text, pcskin::Encoding::Utf16BE), "[S]{name=泽维\\n}"},
      // Five characters or fewer read as nothing, six as a document.
      {"five", "[A]\nk", "nil"},
      {"six", "[A]\nk=", "[A]{k=}"},
      {"undecodable", std::string("\xFF\xFF\xFF", 3), "nil"},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + c.name + ".ini";
    WriteBytes(path, c.bytes);
    EXPECT_EQ(Dump(ZevraIniParser::dictionaryFromIniFile(path)), c.expected) << c.name;
  }
  EXPECT_EQ(Dump(ZevraIniParser::dictionaryFromIniFile(dir + "/missing.ini")), "nil");
  EXPECT_EQ(Dump(ZevraIniParser::dictionaryFromIniFile(dir)), "nil");
}

TEST(ZevraIniParser, WriteReplacesAtomicallyAndReportsFailures) {
  const std::string dir = jxtest::MakeTempDir("write");
  ZVIniDocument doc;
  doc.setValue("k", "v");

  // Missing folders are made; the file is the user's alone; no side file
  // stays behind.
  const std::string path = dir + "/new/sub/scd.ini";
  WriteBytes(dir + "/old.ini", "old");
  ASSERT_TRUE(ZevraIniParser::writeDictionary(doc, path));
  ASSERT_TRUE(ZevraIniParser::writeDictionary(doc, dir + "/old.ini"));
  EXPECT_EQ(ReadBytes(path), "k=v\n");
  EXPECT_EQ(ReadBytes(dir + "/old.ini"), "k=v\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int files = 0;
  if (DIR* d = ::opendir((dir + "/new/sub").c_str())) {
    while (const dirent* e = ::readdir(d)) files += e->d_name[0] != '.' || std::string(e->d_name).size() > 2;
    ::closedir(d);
  }
  EXPECT_EQ(files, 1);

  // "~" is the home folder.
  ASSERT_TRUE(ZevraIniParser::writeDictionary(doc, "~/tilde/t.ini"));
  EXPECT_EQ(ReadBytes(std::string(std::getenv("HOME")) + "/tilde/t.ini"), "k=v\n");

  std::string error;
  EXPECT_FALSE(ZevraIniParser::writeDictionary(doc, 5, dir + "/x.ini", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  // A folder that is a file: the write fails and says so.
  EXPECT_FALSE(ZevraIniParser::writeDictionary(doc, 4, dir + "/old.ini/x.ini", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(dir + "/old.ini"), "k=v\n");
}

}  // namespace
