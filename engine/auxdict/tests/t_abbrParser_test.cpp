#include "auxdict/t_abbrParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aux_test_files.h"
#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_fileText.h"
#include "base/t_path.h"
#include "testsupport/jx_test_support.h"

namespace {

struct Parsed {
  std::u16string trigger;
  std::u16string phrase;
  int position;
  bool operator==(const Parsed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Parsed& p) {
  return os << auxtest::Utf8(p.trigger) << " -> [" << auxtest::Utf8(p.phrase) << "] @" << p.position;
}

// Every entry of the text, in order, until the parser reports the end.
std::vector<Parsed> ParseAll(const std::u16string& text) {
  t_error err;
  t_fileTextRead reader;
  const std::string bytes = auxtest::Utf16File(text);
  EXPECT_TRUE(reader.LoadMem(err, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 936));
  t_abbrParser parser;
  char16_t trigger[t_abbrParser::c_triggerUnits];
  t_str phrase;
  int16_t position = 0;
  std::vector<Parsed> out;
  for (int guard = 0; guard < 1000; ++guard) {
    const int r = parser.getNextAbbr(reader, trigger, phrase, position);
    if (r == t_abbrParser::e_end) break;
    if (r == t_abbrParser::e_entry) out.push_back({trigger, phrase.sz(), position});
  }
  return out;
}

TEST(AbbrParser, SingleLineForms) {
  const std::u16string t21(21, u'a');
  const std::u16string t22(22, u'a');
  struct Case {
    std::u16string line;
    std::vector<Parsed> want;
  };
  const Case cases[] = {
      {u"abc=hello", {{u"abc", u"hello", 1}}},
      {u"abc,3=hello", {{u"abc", u"hello", 3}}},
      {u"abc,-3=hello", {{u"abc", u"hello", -3}}},
      {u"abc = hello ", {{u"abc", u"hello", 1}}},
      {u"abc,2= hello ", {{u"abc", u"hello ", 2}}},
      {u"abc=hello 7", {{u"abc", u"hello", 7}}},
      {u"abc=hello\t 7 \t", {{u"abc", u"hello", 7}}},
      {u"abc=hello7", {{u"abc", u"hello7", 1}}},
      {u"abc=7", {{u"abc", u"7", 1}}},
      {u"abc=hello 0", {{u"abc", u"hello", 0}}},
      {u"abc=hello 12", {{u"abc", u"hello 12", 1}}},
      {u"abc ,1=x", {{u"abc", u"x", 1}}},
      {u"ABC=Big", {{u"ABC", u"Big", 1}}},
      {t21 + u"=x", {{t21, u"x", 1}}},
      {t22 + u"=x", {}},
      {u"ab1=x", {}},
      {u" abc=x", {}},
      {u"abc, 1=x", {}},
      {u"abc,1 =x", {}},
      {u"abc,=x", {}},
      {u"abc", {}},
      {u"abc   ", {}},
      {u"abc:x", {}},
      {u";abc=x", {}},
      {u"abc,70000=x", {{u"abc", u"x", static_cast<int16_t>(70000)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAll(c.line), c.want) << auxtest::Utf8(c.line);
}

TEST(AbbrParser, MultiLinePhrases) {
  struct Case {
    std::u16string text;
    std::vector<Parsed> want;
  };
  const Case cases[] = {
      // Empty lines inside stay; the next entry line ends the phrase.
      {u"abc=\r\nline one\r\n\r\nline two\r\nabd=x", {{u"abc", u"line one\r\n\r\nline two", 1}, {u"abd", u"x", 1}}},
      // Leading empty lines are dropped, trailing ones kept; raw lines keep
      // their blanks and a ";" line is text.
      {u"abc,4= \n\n  indented\n;not a comment\n\n", {{u"abc", u"  indented\r\n;not a comment\r\n", 4}}},
      {u"abc=\n x\n\n\ny", {{u"abc", u" x\r\n\r\n\r\ny", 1}}},
      // Two blanks and nothing else: no entry, and the lines that follow are
      // parsed on their own.
      {u"abc=  \nfree text\nabd=y", {{u"abd", u"y", 1}}},
      // A blank-led entry-like line ends the phrase and is itself skipped.
      {u"abc=\nfirst\n  abd=z\nabe=w", {{u"abc", u"first", 1}, {u"abe", u"w", 1}}},
      // Nothing gathered before the next entry: the entry is dropped.
      {u"abc=\n\nabd=y", {{u"abd", u"y", 1}}},
      // An empty phrase at the end of the file is dropped.
      {u"abd=y\nabc=\n\n", {{u"abd", u"y", 1}}},
      // The trailing-digit rule does not apply to a multi-line phrase.
      {u"abc=\nhello 7", {{u"abc", u"hello 7", 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAll(c.text), c.want) << auxtest::Utf8(c.text);
}

TEST(AbbrParser, NewEntryTest) {
  EXPECT_TRUE(t_abbrParser::IsNewAbbrLine(u"abc=x"));
  EXPECT_TRUE(t_abbrParser::IsNewAbbrLine(u"  abc =x"));
  EXPECT_TRUE(t_abbrParser::IsNewAbbrLine(u"abc,-12="));
  EXPECT_TRUE(t_abbrParser::IsNewAbbrLine(std::u16string(40, u'q').append(u"=").c_str()));
  EXPECT_FALSE(t_abbrParser::IsNewAbbrLine(u"abc"));
  EXPECT_FALSE(t_abbrParser::IsNewAbbrLine(u"abc,=x"));
  EXPECT_FALSE(t_abbrParser::IsNewAbbrLine(u"1abc=x"));
  EXPECT_FALSE(t_abbrParser::IsNewAbbrLine(u""));
}

// The text of a step: its lines as they lie in the text.
std::u16string StepText(const std::u16string& text, const t_abbrParser::t_step& step) {
  return text.substr(step.begin, step.end - step.begin);
}

// What the parser reads from the text: the steps cover every line up to the
// first NUL, each starting where the one before it ended (after a line
// break), and their entries are the ones the file reader gives.
TEST(AbbrParser, StepsSplitTheTextWhereTheReaderDoes) {
  struct Step {
    std::u16string text;   // the step's lines as they lie in the text
    std::u16string first;  // its first line
    bool entry, fresh, open;
    bool operator==(const Step&) const = default;
  };
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<Step> want;
  };
  const Case cases[] = {
      {"a phrase of several lines with a line holding \"=\" after other text",
       u"sig,1=\r\nZhang San\r\nhttps://example.com/?id=5\r\nTel 123\r\nxyz,1=other\r\n",
       {{u"sig,1=\r\nZhang San\r\nhttps://example.com/?id=5\r\nTel 123", u"sig,1=", true, true, true},
        {u"xyz,1=other", u"xyz,1=other", true, true, false}}},
      {"a \";\" line inside a phrase of several lines, one after a one-line pair",
       u"mc,1=\n甲行\n;乙行\n丙行\none,1=一\n;注释",
       {{u"mc,1=\n甲行\n;乙行\n丙行", u"mc,1=", true, true, true},
        {u"one,1=一", u"one,1=一", true, true, false},
        {u";注释", u";注释", false, false, false}}},
      {"lone CRs end lines; CR LF is one break; the break at the end starts no line",
       u"x\ry,1=中\r\r\nab=\rA\n",
       {{u"x", u"x", false, false, false},
        {u"y,1=中", u"y,1=中", true, true, false},
        {u"", u"", false, false, false},
        {u"ab=\rA", u"ab=", true, true, true}}},
      {"a head with nothing gathered, blank-led and over-long entry lines",
       u"ab,2=\n  cd=x\n" + std::u16string(22, u'q') + u"=y\nef=  ",
       {{u"ab,2=", u"ab,2=", false, true, true},
        {u"  cd=x", u"  cd=x", false, true, false},
        {std::u16string(22, u'q') + u"=y", std::u16string(22, u'q') + u"=y", false, true, false},
        {u"ef=  ", u"ef=  ", false, true, false}}},
      {"a NUL ends the text", std::u16string(u"a,1=A\nb,1=B") + char16_t(0) + u"\nc,1=C", {}},
      {"empty text", u"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<t_abbrParser::t_step> steps = t_abbrParser::ReadSteps(c.text);
    std::vector<Step> got;
    size_t next = 0;
    for (const t_abbrParser::t_step& s : steps) {
      EXPECT_EQ(s.begin, next) << c.what;
      got.push_back({StepText(c.text, s), c.text.substr(s.begin, s.headEnd - s.begin), s.entry, s.fresh, s.open});
      next = s.end + (c.text.compare(s.end, 2, u"\r\n") == 0 ? 2 : 1);
    }
    if (c.text.find(char16_t(0)) == std::u16string::npos) {
      EXPECT_EQ(got, c.want) << c.what;
    } else {
      ASSERT_EQ(got.size(), 2u) << c.what;
      EXPECT_EQ(got[1].text, u"b,1=B") << c.what;
    }
    // The entries are those of the file holding the text.
    std::vector<Parsed> entries;
    for (const t_abbrParser::t_step& s : steps) {
      if (!s.entry) continue;
      std::u16string joined;
      for (char16_t u : s.phrase) joined += u == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, u);
      entries.push_back({s.trigger, joined, s.position});
    }
    EXPECT_EQ(entries, ParseAll(c.text)) << c.what;
  }
  const auto steps = t_abbrParser::ReadSteps(u"abc=hello 7\nabd,-3=x");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FALSE(steps[0].explicitPosition);
  EXPECT_EQ(steps[0].position, 7);
  EXPECT_TRUE(steps[1].explicitPosition);
  EXPECT_EQ(steps[1].position, -3);
}

// An entry written by EntryText reads back as it was given, with the entry
// after it intact; what cannot be written so is refused, and the plain form
// of each refused case indeed reads otherwise.
TEST(AbbrParser, EntryTextReadsBackOrSaysWhy) {
  struct Case {
    std::u16string trigger;
    long position;
    std::u16string phrase;  // lines joined by LF
    t_abbrParser::e_entryText want;
    std::u16string text = {};  // the text written
  };
  const std::u16string t21(21, u'z');
  const Case cases[] = {
      {u"abc", 1, u"hello", t_abbrParser::e_written, u"abc,1=hello"},
      {u"abc", -3, u"a=b ", t_abbrParser::e_written, u"abc,-3=a=b "},
      {u"ABC", 9, u";not a comment", t_abbrParser::e_written, u"ABC,9=;not a comment"},
      {t21, 32767, u"x", t_abbrParser::e_written, t21 + u",32767=x"},
      {u"abc", -32768, u"x", t_abbrParser::e_written, u"abc,-32768=x"},
      {u"abc", 2, u" lead", t_abbrParser::e_written, u"abc,2=\n lead"},
      {u"abc", 2, u"  ", t_abbrParser::e_written, u"abc,2=\n  "},
      {u"sig", 1, u"Zhang San\nhttps://example.com/?id=5\n;Tel\n\n", t_abbrParser::e_written,
       u"sig,1=\nZhang San\nhttps://example.com/?id=5\n;Tel\n\n"},
      {u"abc", 1, u"x\n 7", t_abbrParser::e_written, u"abc,1=\nx\n 7"},
      {u"sig", 1, u"Zhang San\nx=1\nTel 123", t_abbrParser::e_lineStartsEntry},
      {u"sig", 1, u"Zhang San\n  tel ,2=x", t_abbrParser::e_lineStartsEntry},
      {u"sig", 1, u"\nZhang", t_abbrParser::e_badText},
      {u"sig", 1, u"", t_abbrParser::e_badText},
      {u"sig", 1, u"a\rb", t_abbrParser::e_badText},
      {u"sig", 1, std::u16string(u"a") + char16_t(0), t_abbrParser::e_badText},
      {u"a1", 1, u"x", t_abbrParser::e_badTrigger},
      {u"中文", 1, u"x", t_abbrParser::e_badTrigger},
      {u"", 1, u"x", t_abbrParser::e_badTrigger},
      {t21 + u"z", 1, u"x", t_abbrParser::e_badTrigger},
      {u"abc", 32768, u"x", t_abbrParser::e_badPosition},
      {u"abc", -32769, u"x", t_abbrParser::e_badPosition},
  };
  for (const Case& c : cases) {
    const std::string what = auxtest::Utf8(c.trigger + u"/" + c.phrase);
    std::u16string text;
    size_t line = 99;
    EXPECT_EQ(t_abbrParser::EntryText(c.trigger, c.position, c.phrase, text, &line), c.want) << what;
    std::u16string joined;
    for (char16_t u : c.phrase) joined += u == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, u);
    const std::vector<Parsed> written = {{c.trigger, joined, static_cast<int>(c.position)}, {u"next", u"N", 1}};
    if (c.want == t_abbrParser::e_written) {
      EXPECT_EQ(text, c.text) << what;
      EXPECT_EQ(ParseAll(text + u"\nnext,1=N"), written) << what;
      EXPECT_EQ(ParseAll(text + u"\r\nnext,1=N\r\n"), written) << what;
      continue;
    }
    EXPECT_TRUE(text.empty()) << what;
    if (c.want == t_abbrParser::e_lineStartsEntry) {
      EXPECT_EQ(line, 1u) << what;
    }
    if (c.want != t_abbrParser::e_badPosition) {
      EXPECT_NE(ParseAll(c.trigger + u",1=\n" + c.phrase + u"\nnext,1=N"), written) << what;
    }
  }
}

// Switched rewrites the first line of each entry that is on (or off) and
// leaves every other line as it was; switched off and on again, every entry
// is on at its place.
TEST(AbbrParser, SwitchedTurnsEveryEntryAndKeepsTheRest) {
  struct Case {
    std::u16string text, off, on, again;  // again: the text switched off, then on
  };
  const Case cases[] = {
      {u"nocomma=无逗号", u"nocomma,-1=无逗号", u"nocomma=无逗号", u"nocomma,1=无逗号"},
      {u"abc = hello  7", u"abc,-7=hello", u"abc = hello  7", u"abc,7=hello"},
      {u"\rcr,1=前回车", u"\rcr,-1=前回车", u"\rcr,1=前回车", u"\rcr,1=前回车"},
      {u"x\ry,2= 中间 ", u"x\ry,-2=中间 ", u"x\ry,2= 中间 ", u"x\ry,2=中间 "},
      {u"mid,1=甲\r乙", u"mid,-1=甲\r乙", u"mid,1=甲\r乙", u"mid,1=甲\r乙"},
      {u"ml=\r\n第一行\r\n第二行\r\n", u"ml,-1=\r\n第一行\r\n第二行\r\n", u"ml=\r\n第一行\r\n第二行\r\n",
       u"ml,1=\r\n第一行\r\n第二行\r\n"},
      {u"ml ,3= \r甲\r\r", u"ml,-3=\r甲\r\r", u"ml ,3= \r甲\r\r", u"ml,3=\r甲\r\r"},
      {u"; c,1=x\n sp,1=空格\nzero=x 0", u"; c,1=x\n sp,1=空格\nzero=x 0", u"; c,1=x\n sp,1=空格\nzero=x 0",
       u"; c,1=x\n sp,1=空格\nzero=x 0"},
      {u"off,-4=x\non,4=y", u"off,-4=x\non,-4=y", u"off,4=x\non,4=y", u"off,4=x\non,4=y"},
      {u"edge,-32768=x", u"edge,-32768=x", u"edge,-32768=x", u"edge,-32768=x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t_abbrParser::Switched(c.text, false), c.off) << auxtest::Utf8(c.text);
    EXPECT_EQ(t_abbrParser::Switched(c.text, true), c.on) << auxtest::Utf8(c.text);
    EXPECT_EQ(t_abbrParser::Switched(c.off, true), c.again) << auxtest::Utf8(c.text);
    // The entries stay where they were, with their phrases.
    const std::vector<Parsed> before = ParseAll(c.text), after = ParseAll(c.again);
    ASSERT_EQ(after.size(), before.size()) << auxtest::Utf8(c.text);
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].trigger, before[i].trigger);
      EXPECT_EQ(after[i].phrase, before[i].phrase);
    }
  }
}

// The lines JXInput's reader of phrase files gives for a file of `bytes`.
std::vector<std::u16string> ReaderLines(const std::string& bytes) {
  const std::string path = jxtest::MakeTempDir("reader") + "/Phrases.ini";
  auxtest::WriteBytes(path, bytes);
  t_error err;
  t_fileTextRead reader;
  std::vector<std::u16string> out;
  if (!t_abbrParser::Open(err, reader, t_path(auxtest::U16(path).c_str()))) return out;
  while (const char16_t* line = reader.GetNextLine(false)) out.emplace_back(line);
  return out;
}

// The lines of `text` up to its first NUL, split as JXInput's reader splits
// them.
std::vector<std::u16string> TextLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  const std::u16string_view rest(text.c_str());
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = rest.size();
    lines.emplace_back(rest.substr(at, end - at));
    at = end < rest.size() && rest[end] == u'\r' && end + 1 < rest.size() && rest[end + 1] == u'\n' ? end + 2 : end + 1;
  }
  return lines;
}

TEST(AbbrParser, TheMarksAreThoseOfTheReader) {
  EXPECT_TRUE(
      t_abbrParser::IsMarked("\xFF\xFE"
                             "a\0"));
  EXPECT_TRUE(t_abbrParser::IsMarked("\xFE\xFF"));
  EXPECT_TRUE(
      t_abbrParser::IsMarked("\xEF\xBB\xBF"
                             "a=b"));
  EXPECT_FALSE(t_abbrParser::IsMarked("\xEF\xBB"));
  EXPECT_FALSE(t_abbrParser::IsMarked(""));
  EXPECT_FALSE(t_abbrParser::IsMarked("xs,1=\xD0\xA1\xD1\xA7"));
}

// A phrase file without a mark reads as UTF-8 when it is valid UTF-8 whole,
// else as GBK; a text cut short by a sequence that does not decode is no
// whole text, and JXInput reads the text before it. The page's decoding
// and JXInput's reader of the file give the same lines, up to a NUL.
TEST(AbbrParser, AnUnmarkedFileReadsAsUtf8WhenItIsElseAsGbk) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;  // read as UTF-8, else as GBK
    bool whole;
    std::u16string text;  // whole, or the text before what does not decode
  };
  const Case cases[] = {
      // UTF-8 as an editor here writes it; much of it is valid GBK too.
      {"UTF-8, LF", "nh,1=\xE4\xBD\xA0\xE5\xA5\xBD\nsj,1=\xE4\xB8\x96\xE7\x95\x8C\n", true, true,
       u"nh,1=你好\nsj,1=世界\n"},
      {"UTF-8, CR LF", "nh,1=\xE4\xBD\xA0\xE5\xA5\xBD\r\nsj,1=\xE4\xB8\x96\xE7\x95\x8C\r\n", true, true,
       u"nh,1=你好\r\nsj,1=世界\r\n"},
      {"UTF-8, an odd number of characters", "nh,1=\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x95\x8A", true, true, u"nh,1=你好啊"},
      {"UTF-8 beyond the basic plane, noncharacters, U+10FFFF",
       "a,1=\xF0\xA0\x80\x80\xEF\xBF\xBF\xEF\xB7\x90\xF4\x8F\xBF\xBF", true, true,
       u"a,1=\U00020000\uFFFF\uFDD0\U0010FFFF"},
      {"ASCII", "a,1=x\r\n", true, true, u"a,1=x\r\n"},
      {"empty", "", true, true, u""},
      {"a NUL kept as a unit", std::string("a,1=x\0b", 7), true, true, std::u16string(u"a,1=x\0b", 7)},
      // GBK: hardly ever valid UTF-8.
      {"GBK of several phrases", "nh,1=\xC4\xE3\xBA\xC3\r\nsj,1=\xCA\xC0\xBD\xE7\r\n", false, true,
       u"nh,1=你好\r\nsj,1=世界\r\n"},
      {"GBK whose bytes are valid UTF-8 too", "xs,1=\xD0\xA1\xD1\xA7\r\nyq,1=\xD2\xBB\xCD\xAC\r\n", true, true,
       u"xs,1=\u0421\u0467\r\nyq,1=\u04BB\u036C\r\n"},
      // Strict UTF-8: each of these is none.
      {"an overlong form", "a,1=\xC0\xAF", false, true, u"a,1=蜡"},
      {"a surrogate", "a,1=\xED\xBF\xBF\xA1", false, true, u"a,1=砜俊"},
      {"above U+10FFFF", "a,1=\xF4\x90\xA1\xA1", false, true, u"a,1=魫\u3000"},
      {"UTF-8 cut short at the end", "a,1=\xE4\xBD", false, true, u"a,1=浣"},
      // The whole file counts, what follows a NUL too.
      {"GBK after a NUL", std::string("nh,1=\xE4\xBD\xA0\xE5\xA5\xBD\n\0\xC4\xE3", 15), false, true,
       std::u16string(u"nh,1=浣犲ソ\n\0你", 11)},
      // Neither.
      {"a byte no character starts", "a,1=\xD0\xA1\xFF\r\nb,1=x", false, false, u"a,1=小"},
      {"a character cut at the end", "a,1=\xD0\xA1\xD0", false, false, u"a,1=小"},
      {"UTF-8 and GBK mixed", "jia,1=\xE7\x94\xB2\r\nyi,2=\xD2\xD2\r\n", false, false, u"jia,1=鐢"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t_abbrParser::UnmarkedCodePage(c.bytes), c.utf8 ? ZV_CP_UTF8 : t_abbrParser::c_codePage) << c.what;
    std::u16string text = u"left over";
    EXPECT_EQ(t_abbrParser::UnmarkedText(c.bytes, text), c.whole) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(ReaderLines(c.bytes), TextLines(c.text)) << c.what;
  }
}

}  // namespace
