// The one test of names from outside: a table of names against each kind.
#include "platform/limits/JXSafeName.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Each row holds a name and whether FileName, RelativePath and SkinId accept it, so every name is
// tried against all three kinds.
TEST(JXSafeNameTest, EachKindTakesOnlyNamesThatStayInTheirFolder) {
  // The explicit length keeps the NUL inside the string; built from the literal alone, the string
  // would stop at it.
  const std::string nul("a\0b", 3);
  // The pairs 64/65, 255/256 and 1024/1025 sit on each kind's length limit. "img/" and "." pass as
  // paths because neither has a ".." part. "ok\n" fails only as a skin id, whose whole string must
  // be in its character set.
  const struct {
    std::string name;
    bool file, relative, skinId;
  } cases[] = {
      {"bg.png", true, true, false},
      {"ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456", true, true, true},
      {"{7F0A}_skin-2", true, true, true},
      {"img/bg.png", false, true, false},
      {"./bg.png", false, true, false},
      {"img//bg.png", false, true, false},
      {"..bg.png", true, true, false},
      {"", false, false, false},
      {".", false, true, false},
      {"img/", false, true, false},
      {"..", false, false, false},
      {"../bg.png", false, false, false},
      {"img/../../bg.png", false, false, false},
      {"img/..", false, false, false},
      {"/etc/passwd", false, false, false},
      {"ok\n", true, true, false},
      {"ok\r", true, true, false},
      {"\x05"
       "SummaryInformation",
       true, true, false},
      {nul, false, false, false},
      {"皮肤.png", true, true, false},
      {"a b", true, true, false},
      {std::string(64, 'a'), true, true, true},
      {std::string(65, 'a'), true, true, false},
      {std::string(255, 'a'), true, true, false},
      {std::string(256, 'a'), false, true, false},
      {std::string(1024, 'a'), false, true, false},
      {std::string(1025, 'a'), false, false, false},
  };
  for (const auto& c : cases) {
    // Only the first 40 bytes label a failure, so the long cases of up to 1025 bytes do not flood
    // the message.
    const std::string what = c.name.substr(0, 40);
    EXPECT_EQ(JXIsSafeName(c.name, JXNameKind::FileName), c.file) << what;
    EXPECT_EQ(JXIsSafeName(c.name, JXNameKind::RelativePath), c.relative) << what;
    EXPECT_EQ(JXIsSafeName(c.name, JXNameKind::SkinId), c.skinId) << what;
  }
}

}  // namespace
