/*
 * Tests t_iniParser, which reads a file into case-insensitive sections of keys, edits it in memory
 * and writes it back. Each test gets a fresh temporary folder; ParseBytes writes raw bytes there
 * and parses them with code page 936, and Saved writes the document and returns the file's bytes.
 * Utf16File builds the expected saved bytes: the FF FE mark, then each ASCII character followed by
 * a zero byte. That form is UTF-16LE only for ASCII text. Saved files use CRLF line ends, have no
 * blanks around '=', and put an empty line before every header except one on the first line.
 */
#include "base/t_iniParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "testsupport/jx_test_support.h"

namespace t_iniParser_test {
namespace {

using jxtest::U16;
// Binary mode keeps the bytes exactly as given, with no line-end translation.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes a saved file holds for ASCII text: FF FE, then UTF-16LE.
std::string Utf16File(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

std::u16string Value(t_iniParser& ini, const char16_t* section, const char16_t* key) {
  const char16_t* v = ini.GetKeyValue(section, key);
  // "<null>" tells a missing key apart from a key whose value is empty.
  return v != nullptr ? std::u16string(v) : u"<null>";
}

// All keys of a section, walked through its iterators.
std::map<std::u16string, std::u16string> Keys(t_iniParser::Section* section) {
  std::map<std::u16string, std::u16string> keys;
  // A missing section yields an empty map, so tests can compare it with {}.
  if (section == nullptr) return keys;
  for (auto it = section->begin(); it != section->end(); ++it) {
    // A value can be null, for example after SetKeyValue with a null value; such a key saves as
    // "s=".
    keys[it->m_key] = it->m_value != nullptr ? it->m_value : u"<null>";
  }
  return keys;
}

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = jxtest::MakeTempDir("ini"); }
  t_path P(const std::string& rel) const { return t_path(U16(dir_ + "/" + rel).c_str()); }
  std::string S(const std::string& rel) const { return dir_ + "/" + rel; }

  // Parses text given as 8-bit bytes (GBK when not ASCII).
  bool ParseBytes(t_iniParser& ini, const std::string& bytes) {
    WriteFile(S("in.ini"), bytes);
    // Each call overwrites the same in.ini, so the parse only sees the latest bytes.
    return ini.Parse(err_, P("in.ini"), 936);
  }
  std::string Saved(t_iniParser& ini) {
    // EXPECT rather than ASSERT, so the file's bytes are still returned and compared when saving
    // fails.
    EXPECT_TRUE(ini.Save(err_, P("out.ini"), 936));
    return ReadFile(S("out.ini"));
  }

  std::string dir_;
  t_error err_;
};

TEST_F(IniTest, RepeatedKeyKeepsFirstSpellingAndSavesInCanonicalForm) {
  t_iniParser ini;
  // Keys match case-insensitively, so KEY1 replaces the value of key1 but keeps the first
  // spelling. Blanks around '=' are trimmed from the key: "key1 = a b" gives the key key1.
  ASSERT_TRUE(ParseBytes(ini, ";comment\n[Setting]\nkey1 = a b\nKEY1=c\n"));
  EXPECT_EQ(Keys(ini.GetSection(u"Setting")), (std::map<std::u16string, std::u16string>{{u"key1", u"c"}}));
  EXPECT_EQ(Value(ini, u"setting", u"KEY1"), u"c");

  const std::string canonical = Utf16File(";comment\r\n\r\n[Setting]\r\nkey1=c\r\n");
  EXPECT_EQ(Saved(ini), canonical);

  // A file already in that form comes back unchanged.
  t_iniParser again;
  // Parsing the canonical output and saving it again gives the same bytes.
  ASSERT_TRUE(again.Parse(err_, P("out.ini"), 936));
  EXPECT_EQ(Saved(again), canonical);
}

TEST_F(IniTest, ClassifiesLinesByTheirFirstUnit) {
  t_iniParser ini;
  // Lines are dropped when they come before any section, have no '=' or have an empty key. "[]"
  // and "[abc" are rejected as headers, and the keys after them are lost until the next valid
  // header. Text after ']' is ignored. A second [a] adds to the existing section, and the indented
  // comment is saved without its indentation.
  ASSERT_TRUE(ParseBytes(ini,
                         "orphan=1\n"     // before any section
                         "[ Setting ]\n"  // blanks around the name
                         "k=a=b\n"        // the value keeps further '='
                         "empty=\n"       // an empty value
                         "=value\n"       // no key
                         "no equals sign\n"
                         "  \t;indented comment\n"
                         "\t[a] trailing text\n"
                         "x=1\n"
                         "[]\n"
                         "lost1=1\n"  // after a bad header: no section
                         "[abc\n"
                         "lost2=1\n"
                         "[a]\n"
                         "y=2\n"));
  EXPECT_EQ(Keys(ini.GetSection(u"Setting")),
            (std::map<std::u16string, std::u16string>{{u"k", u"a=b"}, {u"empty", u""}}));
  EXPECT_EQ(Keys(ini.GetSection(u"A")), (std::map<std::u16string, std::u16string>{{u"x", u"1"}, {u"y", u"2"}}));
  EXPECT_EQ(ini.GetSection(u"abc"), nullptr);
  EXPECT_EQ(Saved(ini), Utf16File("[Setting]\r\nk=a=b\r\nempty=\r\n;indented comment\r\n\r\n[a]\r\nx=1\r\ny=2\r\n"));
}

TEST_F(IniTest, DecodesGbkAndMarkedFiles) {
  t_iniParser ini;
  // Bytes without a mark are decoded with code page 936. A file starting with the UTF-8 mark is
  // decoded as UTF-8 regardless of the code page passed.
  ASSERT_TRUE(ParseBytes(ini, "[\xC9\xF9\xC4\xB8]\nb=\xB0\xA1\n"));  // [声母] b=啊
  EXPECT_EQ(Value(ini, u"声母", u"b"), u"啊");
  ASSERT_TRUE(ParseBytes(ini, "\xEF\xBB\xBF[s]\nk=\xE4\xB8\xAD\n"));
  EXPECT_EQ(Value(ini, u"s", u"k"), u"中");
  EXPECT_EQ(ini.GetSection(u"声母"), nullptr);  // every parse starts empty
}

TEST_F(IniTest, MissingAndEmptyFiles) {
  t_iniParser ini;
  ini.SetKeyValue(u"s", u"k", u"v");
  // A failed parse still discards the previous contents.
  EXPECT_FALSE(ini.Parse(err_, P("missing.ini"), 936));
  EXPECT_EQ(ini.GetSection(u"s"), nullptr);

  ASSERT_TRUE(ParseBytes(ini, ""));
  EXPECT_EQ(ini.GetSection(u"s"), nullptr);
  // An empty document saves as the FF FE mark alone.
  EXPECT_EQ(Saved(ini), "\xFF\xFE");
}

TEST_F(IniTest, BuildsAndEditsDocuments) {
  t_iniParser ini;
  // An unsigned 4294967295 is written as "-1".
  ini.SetKeyValue(u"First", u"n", 4294967295u);
  ini.SetKeyValue(u"First", u"m", 7u);
  ini.SetKeyValue(u"Second", u"s", static_cast<const char16_t*>(nullptr));
  // Position 0 puts the key first in the section, before n.
  ini.SetKeyValue(u"First", u"a", u"front", 0);
  EXPECT_EQ(Value(ini, u"first", u"N"), u"-1");

  // An existing section is returned where it is, whatever the position.
  t_iniParser::Section* second = ini.GetSection(u"Second");
  // The name matches case-insensitively, and the position is ignored for a section that already
  // exists.
  EXPECT_EQ(ini.AddSection(u"SECOND", 0), second);
  // With no section, the comment goes to the end of the document. With a section and no key, it
  // goes before the header; with a key, before that key. An unknown section fails.
  EXPECT_TRUE(ini.AddComment(static_cast<const char16_t*>(nullptr), nullptr, u";top"));
  EXPECT_TRUE(ini.AddComment(u"Second", nullptr, u";about second"));
  EXPECT_TRUE(ini.AddComment(u"First", u"m", u";before m"));
  EXPECT_FALSE(ini.AddComment(u"Third", u"k", u";nowhere"));
  // The comment goes just before the header, so the empty line that
  // precedes every later header comes between them.
  EXPECT_EQ(Saved(ini), Utf16File("[First]\r\na=front\r\nn=-1\r\n;before m\r\nm=7\r\n"
                                  ";about second\r\n\r\n[Second]\r\ns=\r\n;top\r\n"));

  EXPECT_TRUE(ini.EraseKey(u"first", u"N"));
  EXPECT_FALSE(ini.EraseKey(u"first", u"N"));
  EXPECT_FALSE(ini.EraseKey(u"none", u"a"));
  EXPECT_TRUE(ini.EraseSection(u"second"));
  EXPECT_FALSE(ini.EraseSection(u"second"));
  EXPECT_EQ(ini.GetKeyValue(u"Second", u"s"), nullptr);
  // Comments placed before an erased section's header survive the erase.
  EXPECT_EQ(Saved(ini), Utf16File("[First]\r\na=front\r\n;before m\r\nm=7\r\n;about second\r\n;top\r\n"));

  ini.Destroy();
  EXPECT_EQ(ini.GetSection(u"First"), nullptr);
  EXPECT_EQ(Saved(ini), "\xFF\xFE");
}

TEST_F(IniTest, WalksSectionsThroughTheMap) {
  t_iniParser ini;
  ASSERT_TRUE(ParseBytes(ini, "[a]\nk=1\n[b]\nk=2\n[c]\n"));
  std::map<std::u16string, size_t> seen;
  t_iniParser::SectionMap* sections = ini.GetSections();
  // it->m_value is the section itself; [c] exists with no keys.
  for (auto it = sections->begin(); it != sections->end(); ++it) seen[it->m_key] = Keys(it->m_value).size();
  EXPECT_EQ(seen, (std::map<std::u16string, size_t>{{u"a", 1}, {u"b", 1}, {u"c", 0}}));
  // find on the section map also ignores case.
  EXPECT_NE(sections->find(u"B"), sections->end());

  t_iniParser::Section* a = ini.GetSection(u"a");
  a->erase(a->find(u"K"));
  // A section left with no keys is still written, and still gets its empty line before the next
  // header.
  EXPECT_EQ(Saved(ini), Utf16File("[a]\r\n\r\n[b]\r\nk=2\r\n\r\n[c]\r\n"));
}

TEST_F(IniTest, EncipheredFilesRoundTrip) {
  // Passing true makes the parser read and write enciphered files: the section name does not
  // appear in the stored bytes, trailing line ends are tolerated, and a plain file is refused.
  t_iniParser ini(true);
  ini.SetKeyValue(u"Setting", u"名字", u"值");
  ASSERT_TRUE(ini.Save(err_, P("secret.ini"), 936));
  const std::string stored = ReadFile(S("secret.ini"));
  EXPECT_EQ(stored.find("Setting"), std::string::npos);

  WriteFile(S("secret.ini"), stored + "\r\n");  // line ends after the record are ignored
  t_iniParser reader(true);
  ASSERT_TRUE(reader.Parse(err_, P("secret.ini"), 936));
  EXPECT_EQ(Value(reader, u"setting", u"名字"), u"值");

  WriteFile(S("plain.ini"), "[Setting]\nk=v\n");
  EXPECT_FALSE(reader.Parse(err_, P("plain.ini"), 936));
}

// The format has no escape: a line break in a section name, key, value or
// comment would forge rows, so the writer refuses the whole document and
// the file stays as it was, in both the plain and the enciphered form.
TEST_F(IniTest, SaveRefusesLineBreaksAndLeavesTheFileAsItWas) {
  // Each case tries to add text that contains a line break. Example: writing value
  // "us\r\nKeyEnCnSwitch=9" as is would read back as an extra key KeyEnCnSwitch, which the check
  // at the end rules out.
  const struct {
    const char* what;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    const char16_t* comment;
  } cases[] = {
      {"value with CR LF", u"Setting", u"KeyboardName", u"us\r\nKeyEnCnSwitch=9", nullptr},
      {"value with LF", u"Setting", u"ShuangPinName", u"x\nPageSize=2", nullptr},
      {"value with CR", u"Setting", u"ShuangPinName", u"x\rPageSize=2", nullptr},
      {"key", u"Setting", u"a\nPageSize", u"2", nullptr},
      {"section name", u"Set\n[ting", u"k", u"v", nullptr},
      {"comment", u"Setting", nullptr, nullptr, u";note\nPageSize=2"},
  };
  // Every case runs in both plain and enciphered mode.
  for (bool enciphered : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (enciphered ? ", enciphered" : ""));
      t_iniParser ini(enciphered);
      // A valid document is saved first, so there is a known file to compare against after the
      // refused save.
      ASSERT_TRUE(ini.SetKeyValue(u"Setting", u"PageSize", u"5"));
      ASSERT_TRUE(ini.Save(err_, P("env.ini"), 936));
      const std::string before = ReadFile(S("env.ini"));
      if (c.comment != nullptr) {
        ASSERT_TRUE(ini.AddComment(c.section, nullptr, c.comment));
      } else {
        // Storing the broken item succeeds; the refusal only happens in Save.
        ASSERT_TRUE(ini.SetKeyValue(c.section, c.key, c.value));
      }
      EXPECT_FALSE(ini.Save(err_, P("env.ini"), 936));
      EXPECT_EQ(ReadFile(S("env.ini")), before);
      // The failed save leaves no backup file behind.
      EXPECT_FALSE(std::filesystem::exists(S("env.ini.zvbak")));
      t_iniParser reread(enciphered);
      ASSERT_TRUE(reread.Parse(err_, P("env.ini"), 936));
      EXPECT_EQ(Value(reread, u"Setting", u"PageSize"), u"5");
      EXPECT_EQ(Value(reread, u"Setting", u"KeyEnCnSwitch"), u"<null>");
    }
  }
}

}  // namespace

}  // namespace t_iniParser_test
