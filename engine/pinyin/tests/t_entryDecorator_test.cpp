/*
 * Tests that t_entryDecorator copies the capitals typed in the composition onto a candidate's
 * letters. Entry builds the candidates, and their segment-end string doubles as their reading.
 */
#include "pinyin/t_entryDecorator.h"

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "base/t_heap.h"
#include "dict/t_candEntry.h"

namespace {

t_candEntry Entry(t_heap& heap, std::u16string_view text, std::initializer_list<char16_t> ends, bool withPys = true) {
  t_candEntry e;
  e.m_lstrCand = heap.DupStrToLstr(text.data(), static_cast<int>(text.size()));
  const std::u16string segs(ends);
  e.m_lstrSegs = heap.DupStrToLstr(segs.data(), static_cast<int>(segs.size()));
  // Sharing the segment lstring as m_lstrPys gives each test entry a reading; withPys false leaves
  // it null, which is the case expected to stay unchanged.
  e.m_lstrPys = withPys ? e.m_lstrSegs : nullptr;
  return e;
}

}  // namespace

TEST(t_entryDecorator, CopiesTypedCapitals) {
  t_heap heap(4096);
  t_entryDecorator decorator(heap);
  // The second argument is the capitals flag; the last block repeats the test with it false, and
  // nothing changes.
  decorator.SetComp(u"HeLLo", true);
  ASSERT_TRUE(decorator.ShouldDecorateForComp());
  struct t_case {
    t_candEntry entry;
    const char16_t* expected;
  } cases[] = {
      {Entry(heap, u"hello", {1, 2, 3, 4, 5}), u"HeLLo"},
      {Entry(heap, u"你好", {2, 5}), u"你好"},                    // no letters
      {Entry(heap, u"hello", {1, 2, 3, 4, 5}, false), u"hello"},  // no reading
  };
  for (t_case& c : cases) {
    // The old pointer is kept to show that Decorate puts a new string into m_lstrCand instead of
    // rewriting the one it held.
    const unsigned char* before = c.entry.m_lstrCand;
    decorator.Decorate(c.entry);
    EXPECT_TRUE(n_lstring::IsEqualToSz(c.entry.m_lstrCand, c.expected, false));
    EXPECT_TRUE(n_lstring::IsEqualToSz(before, c.expected[0] == u'你' ? u"你好" : u"hello", false));
  }
  // A digit key 2..9 never replaces the letter; 0 does.
  decorator.SetComp(u"a2b0", true);
  t_candEntry digits = Entry(heap, u"ab", {2, 4});
  decorator.Decorate(digits);
  EXPECT_TRUE(n_lstring::IsEqualToSz(digits.m_lstrCand, u"a0", false));
  // Capitals flag clear: nothing changes.
  decorator.SetComp(u"HeLLo", false);
  t_candEntry plain = Entry(heap, u"hello", {1, 2, 3, 4, 5});
  decorator.Decorate(plain);
  EXPECT_TRUE(n_lstring::IsEqualToSz(plain.m_lstrCand, u"hello", false));
}
