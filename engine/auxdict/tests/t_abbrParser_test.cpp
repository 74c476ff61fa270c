#include "auxdict/t_abbrParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aux_test_files.h"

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

}  // namespace
