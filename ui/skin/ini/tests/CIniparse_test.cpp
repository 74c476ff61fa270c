// The byte-oriented reader: its line rules as a table of files and entries,
// the typed getters as tables of values, the file types, and the decoding
// reader over the skin fixtures in every encoding.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"
#include "ui/skin/ini/CIniparse.h"
#include "ui/skin/ini/ZVIniEncoding.h"
#include "ui/skin/tests/PcSkinFixture.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& bytes) {
  static const std::string dir = jxtest::MakeTempDir("ciniparse");
  const std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return path;
}

std::string Entries(const CIniparse& ini) {
  std::string out;
  for (const auto& [key, value] : ini.entries()) out += key + "=" + value + "|";
  return out;
}

TEST(CIniparse, ReadsLinesByItsRules) {
  const std::string a1100(1100, 'a');
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"[S]\nkey = value ; note\n", "[S]key=value ; note|"},
      // A comment mark before "=" makes no key line.
      {"[S]\nx;y=1\nz#=2\n", ""},
      // Lines before the first section are ignored.
      {"a=1\n[S]\nb=2", "[S]b=2|"},
      // A line holding a section opens it, even with "=" in it.
      {"[S]\nname=[x]\nk=1", "[x]k=1|"},
      {"[S]\r\nk=v\r\n", "[S]k=v|"},
      // Leading blanks go; the key ends at a blank; nothing after "=" at
      // the end of the file is no key line, a line feed is an empty value.
      {"[S]\n \tkey  = v\t \r\n", "[S]key=v|"},
      {"[S]\na b=1\n", "[S]a=1|"},
      {"[S]\n=1\nk=", ""},
      {"[S]\nk=\n", "[S]k=|"},
      // Section lines: something between the brackets, no comment mark
      // before the "]".
      {"[]\nk=1\n#[x]\nj=2\n", ""},
      {"[S]\n[x] ; c\nk=1\n;[y]\nj=2", "[x]j=2|[x]k=1|"},
      {"[S]\nk=1\nk=2\n", "[S]k=2|"},
      // A long line arrives in chunks of 1,023 bytes, each read as a line;
      // values keep 492 bytes.
      {"[S]\nk=" + a1100 + "\nz=1", "[S]k=" + std::string(492, 'a') + "|[S]z=1|"},
      {"[S]\nk=" + std::string(1021, 'a') + "b=2\n", "[S]b=2|[S]k=" + std::string(492, 'a') + "|"},
      // Keys keep 100 bytes, section tokens 200.
      {"[S]\n" + std::string(120, 'k') + "=1", "[S]" + std::string(100, 'k') + "=1|"},
      {"[" + std::string(250, 's') + "]\nk=1", "[" + std::string(199, 's') + "k=1|"},
  };
  int n = 0;
  for (const auto& c : cases) {
    CIniparse ini;
    ASSERT_TRUE(ini.Init(WriteFile("lines" + std::to_string(n++), c.text).c_str()));
    EXPECT_EQ(Entries(ini), c.expected) << c.text.substr(0, 60);
  }
  CIniparse ini;
  EXPECT_FALSE(ini.Init(WriteFile("x", "").append("/missing").c_str()));
}

TEST(CIniparse, TypedGettersReadNumbersListsAndColours) {
  CIniparse ini;
  ASSERT_TRUE(ini.Init(WriteFile("typed",
                                 "[T]\n"
                                 "kv = value ; note\n"
                                 "hash=a # b\n"
                                 "int=12abc\n"
                                 "neg=-5\n"
                                 "word=abc\n"
                                 "dbl=1.5e1\n"
                                 "rgb=0080FF\n"
                                 "red=0000FF\n"
                                 "blue=FF0000\n"
                                 "two=1,2\n"
                                 "spaced=3, 4\n"
                                 "gap=3 ,4\n"
                                 "ten=1,2,3,4,5,6,7,8,9,10\n"
                                 "sep=B7B7B7,2,3\n"
                                 "seponly=FF\n"
                                 "pics=a.png,b.png ; x\n"
                                 "nocomma=a.png\n")
                           .c_str()));
  std::string s, t;
  EXPECT_TRUE(ini.GetValue("T", "kv", s, 100));
  EXPECT_EQ(s, "value");
  EXPECT_TRUE(ini.GetValue("T", "kv", s, 100, true));
  EXPECT_EQ(s, "value ; note");
  EXPECT_TRUE(ini.GetValue("T", "kv", s, 3));
  EXPECT_EQ(s, "val");
  EXPECT_TRUE(ini.GetValue("T", "hash", s, 100));
  EXPECT_EQ(s, "a");
  EXPECT_FALSE(ini.GetValue("T", "none", s, 100));
  EXPECT_FALSE(ini.GetValue("t", "kv", s, 100));  // names are case-sensitive

  const struct {
    const char* key;
    bool found;
    int value;
  } ints[] = {{"int", true, 12}, {"neg", true, -5}, {"word", true, 0}, {"none", false, 0}};
  for (const auto& c : ints) {
    int v = 99;
    EXPECT_EQ(ini.GetInt("T", c.key, v), c.found) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
    long l = 99;
    EXPECT_EQ(ini.GetLong("T", c.key, l), c.found) << c.key;
    EXPECT_EQ(l, c.value) << c.key;
  }
  double d = 0;
  EXPECT_TRUE(ini.GetDouble("T", "dbl", d));
  EXPECT_EQ(d, 15.0);
  uint32_t h = 0;
  EXPECT_TRUE(ini.GetHex("T", "rgb", h));
  EXPECT_EQ(h, 0x0080FFu);

  const struct {
    const char* key;
    int r, g, b;
  } colours[] = {{"rgb", 255, 128, 0}, {"red", 255, 0, 0}, {"blue", 0, 0, 255}};
  for (const auto& c : colours) {
    int r = -1, g = -1, b = -1;
    EXPECT_TRUE(ini.GetHex_RGB("T", c.key, r, g, b));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.r, c.g, c.b})) << c.key;
  }

  const struct {
    const char* key;
    int count;  // numbers asked for
    bool ok;
    std::array<int, 4> values;
  } lists[] = {
      {"two", 3, false, {1, 2, 0, 0}}, {"two", 2, true, {1, 2, 0, 0}}, {"spaced", 2, true, {3, 4, 0, 0}},
      {"gap", 2, false, {3, 0, 0, 0}}, {"ten", 4, true, {1, 2, 3, 4}}, {"none", 2, false, {0, 0, 0, 0}},
  };
  for (const auto& c : lists) {
    std::array<int, 4> v = {9, 9, 9, 9};
    bool ok = false;
    if (c.count == 2) {
      ok = ini.Get2_Int("T", c.key, v[0], v[1]);
      v[2] = v[3] = 0;
    } else if (c.count == 3) {
      ok = ini.Get3_Int("T", c.key, v[0], v[1], v[2]);
      v[3] = 0;
    } else {
      ok = ini.Get4_Int("T", c.key, v[0], v[1], v[2], v[3]);
    }
    EXPECT_EQ(ok, c.ok) << c.key << " " << c.count;
    EXPECT_EQ(v, c.values) << c.key << " " << c.count;
  }
  int ten[10];
  EXPECT_TRUE(ini.Get10_Int("T", "ten", ten));
  EXPECT_EQ(ten[9], 10);
  EXPECT_FALSE(ini.Get10_Int("T", "two", ten));
  EXPECT_EQ(ten[1], 2);

  int r, g, b, x, y;
  EXPECT_TRUE(ini.Get_RGB_and_2Int("T", "sep", r, g, b, x, y));
  EXPECT_EQ((std::array<int, 5>{r, g, b, x, y}), (std::array<int, 5>{183, 183, 183, 2, 3}));
  EXPECT_TRUE(ini.Get_RGB_and_2Int("T", "seponly", r, g, b, x, y));
  EXPECT_EQ((std::array<int, 5>{r, g, b, x, y}), (std::array<int, 5>{255, 0, 0, 0, 0}));
  EXPECT_FALSE(ini.Get_RGB_and_2Int("T", "none", r, g, b, x, y));

  EXPECT_TRUE(ini.Get2_Value("T", "pics", s, 255, t, 3));
  EXPECT_EQ(s, "a.png");
  EXPECT_EQ(t, "b.p");
  EXPECT_TRUE(ini.Get2_Value("T", "nocomma", s, 255, t, 255));
  EXPECT_EQ(s, "a.png");
  EXPECT_EQ(t, "");
  EXPECT_TRUE(ini.Get2_Value("T", "kv", s, 255, t, 255));
  EXPECT_EQ(s, "value ; note");
}

TEST(CIniparse, FileTypeByTheFirstTwoBytes) {
  const struct {
    const char* name;
    std::string bytes;
    int type;
  } cases[] = {
      {"le", "\xFF\xFE[", 101},     {"be", "\xFE\xFF", 102}, {"plain", "ab", 102},
      {"bom", "\xEF\xBB\xBF", 103}, {"short", "a", 104},     {"empty", "", 104},
  };
  for (const auto& c : cases) EXPECT_EQ(CIniparse::Get_FileType(WriteFile(c.name, c.bytes).c_str()), c.type) << c.name;
  EXPECT_EQ(CIniparse::Get_FileType((WriteFile("m", "") + "/missing").c_str()), 104);
}

TEST(CMacIniParse, ReadsTheSkinFileInEveryEncodingInMemory) {
  // A file named like the old temporary copy stays untouched.
  const std::string tmpIni = std::string(std::getenv("TMPDIR")) + "/tmp.ini";
  { std::ofstream(tmpIni) << "keep"; }

  const std::string text = pcskin::FullSkinIni();
  CIniparse direct;
  ASSERT_TRUE(direct.Init(WriteFile("skin-direct.ini", text).c_str()));
  ASSERT_GT(direct.entries().size(), 40u);
  std::string font;
  ASSERT_TRUE(direct.GetValue("Display", "font_ch", font, 255));
  EXPECT_EQ(font, "微软雅黑");

  const struct {
    const char* name;
    pcskin::Encoding encoding;
  } same[] = {
      {"bom", pcskin::Encoding::Utf8Bom}, {"utf16", pcskin::Encoding::Utf16LE}, {"gb18030", pcskin::Encoding::Gb18030}};
  for (const auto& c : same) {
    CMacIniParse mac;
    ASSERT_TRUE(mac.Init(WriteFile(std::string("skin-") + c.name, pcskin::Encode(text, c.encoding)).c_str()));
    EXPECT_EQ(mac.parser().entries(), direct.entries()) << c.name;
  }

  // UTF-8 without a byte-order mark is read as GB18030: ASCII reads the
  // same, Chinese does not.
  CMacIniParse plain;
  ASSERT_TRUE(plain.Init(WriteFile("skin-utf8", text).c_str()));
  EXPECT_EQ(plain.parser().entries().size(), direct.entries().size());
  EXPECT_TRUE(plain.GetValue("Display", "font_en", font, 255));
  EXPECT_EQ(font, "Arial");
  EXPECT_TRUE(plain.GetValue("Display", "font_ch", font, 255));
  EXPECT_NE(font, "微软雅黑");

  // UTF-16 big-endian is no UTF-16 here: nothing usable.
  CMacIniParse be;
  EXPECT_FALSE(be.Init(WriteFile("skin-be", pcskin::Encode(text, pcskin::Encoding::Utf16BE)).c_str()));
  EXPECT_TRUE(be.parser().entries().empty());
  EXPECT_FALSE(be.GetValue("General", "skin_id", font, 255));

  CMacIniParse missing;
  EXPECT_FALSE(missing.Init((WriteFile("n", "") + "/missing").c_str()));

  std::ifstream in(tmpIni);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST(CMacIniParse, EveryEncodingIsReadUnderTheLimitAndOnlyFromRegularFiles) {
  // A skin.ini that starts with a UTF-8 byte-order mark was once parsed
  // whole at any size; now every encoding stops at the 16 MB limit. The
  // files hold one entry, then comment lines up to their size.
  const std::string head = "[Display]\nfont_size=20\n";
  auto padded = [&](const std::string& bom, size_t size) {
    std::string bytes = bom + head;
    const std::string line = ";" + std::string(62, 'x') + "\n";
    while (bytes.size() + line.size() <= size) bytes += line;
    bytes.append(size - bytes.size(), ';');
    return bytes;
  };
  const size_t limit = zvini::kMaxIniFileBytes;
  const struct {
    const char* name;
    std::string bom;
    size_t size;
    bool reads;
  } cases[] = {
      {"bom-at-limit", "\xEF\xBB\xBF", limit, true},
      {"bom-over", "\xEF\xBB\xBF", limit + 1, false},
      {"plain-over", "", limit + 1, false},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(c.name, padded(c.bom, c.size));
    CMacIniParse mac;
    EXPECT_EQ(mac.Init(path.c_str()), c.reads) << c.name;
    int size = 0;
    EXPECT_EQ(mac.GetInt("Display", "font_size", size), c.reads) << c.name;
    CIniparse direct;
    EXPECT_EQ(direct.Init(path.c_str()), c.reads) << c.name;
    ::unlink(path.c_str());
  }

  // A FIFO (no writer: an ordinary open would wait for ever) and a device.
  const std::string fifo = jxtest::MakeTempDir("inififo") + "/skin.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    CMacIniParse mac;
    EXPECT_FALSE(mac.Init(path.c_str())) << path;
    CIniparse direct;
    EXPECT_FALSE(direct.Init(path.c_str())) << path;
    EXPECT_EQ(CIniparse::Get_FileType(path.c_str()), CIniparse::kFileUnreadable) << path;
  }
}

}  // namespace
