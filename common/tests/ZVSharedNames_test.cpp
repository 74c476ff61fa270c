/*
 * Pins each shared payload key and window name to the exact text the other side of a notice reads.
 * A table pairs each constant with the literal it must equal, and one loop compares them, so a new
 * key is covered by adding one row.
 */
#include "common/ZVSharedNames.h"

#include <gtest/gtest.h>

namespace {

// The payload keys and window names are what the other side of a notice
// reads and what a user's preferences program is started with: each keeps
// its spelling on the wire, misspelt ones included.
TEST(ZVSharedNames, PayloadKeysAndWindowNamesKeepTheirSpelling) {
  // Each row binds a reference to the shared constant itself, and keeps the expected spelling as a
  // separate C string literal.
  const struct {
    const QString& name;
    const char* wire;
  } kNames[] = {
      {zvnoticekey::kEmojiPanelCommit, "kEmojiPanelCommitKey"},
      {zvnoticekey::kHandInputCommit, "kHandInputCommitKey"},
      {zvnoticekey::kHandInputCommitMode, "kHandInputCommitMode"},
      {zvnoticekey::kCommitEmoji, "kZVCommitEmojiKey"},
      {zvnoticekey::kCommitHandWriting, "kZVCommitHandWritingKey"},
      {zvnoticekey::kStatisticReload, "kStatisticOprationReload"},
      {zvnoticekey::kDownloadUserDictPath, "kDownloadUserDictPath"},
      {zvnoticekey::kSwitchUserId, "kSwitchUserId"},
      {zvnoticekey::kUserState, "kUserState"},
      {zvnoticekey::kVersion, "version"},
      {zvnoticekey::kCurrentUser, "Current_User"},
      {zvnoticekey::kUserNotificationType, "kZVUserNotificationCenterType"},
      {zvnoticekey::kGrowStat, "kZVNotiGrowStat"},
      {zvnoticekey::kTitle, "kZVNotifyTitle"},
      {zvnoticekey::kSubTitle, "kZVNotifySubTitle"},
      {zvnoticekey::kButton1, "kZVNotifyButton1"},
      {zvnoticekey::kButton2, "kZVNotifyButton2"},
      {zvnoticekey::kUserLoginSuccess, "kUserLoginSuccess"},
      {zvnoticekey::kSynchronizeSuccess, "kZevraSynchronizeSuccess"},
      {zvnoticekey::kSynchronizeError, "kZevraSynchronizeError"},
      {zvnoticekey::kICloudNewWords, "iCloudNewWords"},
      {zvnoticekey::kCandidates, "candidates"},
      {zvnoticekey::kIsEnd, "isEnd"},
      {zvnoticekey::kPyText, "pyText"},
      {zvnoticekey::kSkinPath, "skinPath"},
      {zvnoticekey::kCount, "count"},
      {zvnoticekey::kMaxItem, "maxItem"},
      {zvnoticekey::kCtmOn, "ctmon"},
      {zvnoticekey::kDictNum, "dictNum"},
      {zvnoticekey::kUpdatePkgPath, "UpdatePkgPath"},
      {zvnoticekey::kUpdateMode, "UpdateMode"},
      {zvnoticekey::kUpdateVersion, "UpdateVersion"},
      {zvwindow::kPreferences, "ZVPreferences"},
      {zvwindow::kAbout, "ZVAbout"},
      {zvwindow::kUpdateDetail, "ZVUpdateDetail"},
      {zvwindow::kAuthorize, "ZVAuthorize"},
  };
  // QLatin1String compares by content with the QString, and a failing row prints both spellings.
  for (const auto& n : kNames) EXPECT_EQ(n.name, QLatin1String(n.wire));
}

}  // namespace
