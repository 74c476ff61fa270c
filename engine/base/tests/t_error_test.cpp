/*
 * Checks that t_error yields false once it is given a streamed or formatted message, that SUCCEED
 * and FAIL give true and false, and that GetError here writes an empty text.
 */
#include "base/t_error.h"

#include <gtest/gtest.h>

namespace {

bool FailsWithMessage(t_error& err) { return err << u"could not open " << 5; }
bool FailsWithFormat(t_error& err) { return err(u"bad value %d", 7); }

TEST(ErrorCarrier, MessagesConvertToFalseAndSucceedIsTrue) {
  t_error err;
  EXPECT_FALSE(FailsWithMessage(err));
  EXPECT_FALSE(FailsWithFormat(err));
  EXPECT_TRUE(t_error::SUCCEED());
  EXPECT_FALSE(t_error::FAIL());
  char16_t buffer[8] = {u'x', u'y'};
  err.GetError(buffer, 8, false, u"\r\n", u"\r\n\r\n");
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
