// Address parsing over a started engine: which fragments an address text
// hands on, counted.
#include "facade/n_convertorAddress.h"

#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"

namespace {

class AddressTest : public facadetest::EngineTest {};

TEST_F(AddressTest, FragmentsOfWordsAndRuns) {
  InEngine([&] {
    struct Case {
      const char16_t* text;
      int fragments;
    };
    const Case cases[] = {
        {u"南京市 abc", 3},    // the three characters, their last two, the Latin word
        {u"北京abc", 3},       // the Chinese run, the Latin run, the whole word
        {u"北京123上海", 2},   // digits end words
        {u"南京市", 2},        // a run of three also gives its last two
        {u"北京市朝阳区", 1},  // a run of six is handed on whole
        {u" ,.;  ", 0},       {u"", 0},
    };
    t_heap heap(0x1FFF8);
    for (const Case& c : cases) {
      EXPECT_EQ(n_convertor::ParseAddress(c.text, &heap, true), c.fragments) << facadetest::Utf8(c.text);
    }
    EXPECT_EQ(n_convertor::ParseAddress(nullptr, &heap, true), 0);
    EXPECT_EQ(n_convertor::ParseAddress(u"北京abc", &heap, false), 3);
  });
}

TEST(AddressCharTest, Classes) {
  EXPECT_EQ(n_convertor::GetCharType(u'中'), n_convertor::e_addrChinese);
  EXPECT_EQ(n_convertor::GetCharType(u'Q'), n_convertor::e_addrLatin);
  EXPECT_EQ(n_convertor::GetCharType(u' '), n_convertor::e_addrSpace);
  EXPECT_EQ(n_convertor::GetCharType(u'7'), n_convertor::e_addrOther);
}

}  // namespace
