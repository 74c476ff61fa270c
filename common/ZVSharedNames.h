// The names the programs share, spelled once: the notices they post to
// each other (on the session bus) and to themselves (on the process-local
// centre). A program posts and observes a notice by its constant here, so
// that a misspelt name fails to compile instead of never arriving. The
// values are the names on the wire and never change: some are misspelt,
// and the other side expects them so.
#pragma once

#include <QString>

namespace zvnotice {

// The preferences program and the input method.
inline const QString kSetPreferences = QStringLiteral("kZevraNotifySetPreferencesToJX");
inline const QString kSetPreferencesWB = QStringLiteral("kZevraNotifySetPreferencesToWB");
inline const QString kLoadXib = QStringLiteral("kZevraNotifyLoadXibInZevraPreference");
inline const QString kLoadXibWB = QStringLiteral("kZevraNotifyLoadXibInZevraWBPreference");
inline const QString kEnvChange = QStringLiteral("kZevraNotifyToPreferencesEnvChange");
inline const QString kAbbrChange = QStringLiteral("kZevraNotifiyToZevraInputAbbrChangeToJX");
inline const QString kSymbolSubChange = QStringLiteral("kZevraNotifyToZevraInputSymbolSubChangeToJX");
inline const QString kAutoEngChange = QStringLiteral("kZevraNotifyToZevraInputChangeAutoEngSet");
inline const QString kExtChange = QStringLiteral("kZevraNotifiyToZevraInputExtChange");
inline const QString kRemoteVersion = QStringLiteral("kZevraNotifyRemoteVersion");
inline const QString kReloadSkin = QStringLiteral("kZevraNotifyToSkinManagerReloadSkin");
inline const QString kRandomSkinPath = QStringLiteral("kZevraNotifyToZevraInputRandomChangeSkinPath");
inline const QString kAddUpdateMenu = QStringLiteral("kZevraNotifyZevraInputToAddUpdateMenu");

// The cloud agent and the services: updates, users, synchronisation.
inline const QString kManualCheckUpdate = QStringLiteral("kZevraCloudManualCheckUpdate");
inline const QString kManualCheckResult = QStringLiteral("kZevraCloudManualCheckResult");
inline const QString kStatisticOperation = QStringLiteral("kZevraNotifyStatisticOpration");
inline const QString kMergeDict = QStringLiteral("kZevraNotifyToZevraInputMergeDict");
inline const QString kSwitchUser = QStringLiteral("kZevraNotifyToZevraInputSwitchUserJX");
inline const QString kSwitchUserWithoutUser = QStringLiteral("kZevraNotifyInZevraInputSwitchUser user == nil ");
inline const QString kAuthFail = QStringLiteral("kZevraNotifyToZevraInputAuthFail");
inline const QString kUserStateChanged = QStringLiteral("kZevraNotifiyUserStateChanged");
inline const QString kSwitchContents = QStringLiteral("kZevraNotifyToZevraInputSwitchContents");
inline const QString kCellDictUpdated = QStringLiteral("kSendUpdateZcelCompleteNotificationToZevraInput");
inline const QString kUserNotification = QStringLiteral("kZevraNotifyToZVNotification");
inline const QString kAuthContacts = QStringLiteral("kZVNotifyToZevraInputAuthContacts");
inline const QString kSynchronize = QStringLiteral("kZevraNotifyToPreferencesSynchronize");
inline const QString kUserLogin = QStringLiteral("kZevraNotifyToPreferencesUserLogin");
inline const QString kSyncUpload = QStringLiteral("kZevraNotifyToServicesSyncUpload");
inline const QString kResetCombinMD5 = QStringLiteral("kZevraNotifyToServicesResetCombinMD5");
inline const QString kShowExampleWords = QStringLiteral("kZVNotifyToServicesShowExampleWords");
inline const QString kLoadUserDictFail = QStringLiteral("kZevraNotifyToServicesLoadUserDictFail");
inline const QString kWordForICloud = QStringLiteral("kZVgetWordForiCloud");
// Local to the input method.
inline const QString kLocalNewWordToICloud = QStringLiteral("kZevraNotifyLocalNewWordToiCloud");
inline const QString kICloudWordsToLocal = QStringLiteral("kZevraNotifyiCloudWordsToLocal");
inline const QString kICloudSyncOff = QStringLiteral("kZevraNotifyiCloudSyncOff");
inline const QString kICloudSyncOn = QStringLiteral("kZevraNotifyiCloudSyncOn");

// The uninstaller, the input sources and other programs asking the input
// method.
inline const QString kDeleteUserInfo = QStringLiteral("kJXNotifyDeleteUserInfo");
inline const QString kInputSourceRequest = QStringLiteral("com.zevra.kInputSrouceRequest");
inline const QString kInputSourceVersion = QStringLiteral("com.zevra.kInputSourceVersion");
inline const QString kGetCandidates = QStringLiteral("getCandidatesFromZevraInput");
inline const QString kShowCandidates = QStringLiteral("showCandidates");

// The emoji and handwriting panels and the input method's own popups.
inline const QString kCommitEmojiDistributed = QStringLiteral("kZVNotifyCommitEmojiDistribute");
// Local to the input method.
inline const QString kCommitEmoji = QStringLiteral("kZVNotifyCommitEmoji");
inline const QString kCommitHandWriting = QStringLiteral("kZVNotifyCommitHandWriting");
inline const QString kOpenHandInput = QStringLiteral("kNotificationOpenZVHandInput");
inline const QString kHandInputOpenCount = QStringLiteral("kZevraNotificationAddHandInputOpenCount");
// Posted by the plug-ins (ZVPlugInInterface.h) on the input method's
// local centre.
inline const QString kEmojiPanelCommit = QStringLiteral("kEmojiPanelCommit");
inline const QString kEmojiPanelClose = QStringLiteral("kEmojiPanelClose");
inline const QString kHandInputCommit = QStringLiteral("kHandInputCommit");
inline const QString kHandInputClose = QStringLiteral("kHandInputClose");

}  // namespace zvnotice
