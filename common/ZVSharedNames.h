// The names the programs share, spelled once: the notices they post to
// each other (on the session bus) and to themselves (on the process-local
// centre), and the keys of the input method's preferences. A program names
// them by their constants here, so that a misspelt name fails to compile
// instead of never arriving. The values are the names on the wire and in
// the stored preferences and never change: some are misspelt, and the
// other side expects them so.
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

// The keys of the notices' user-info maps, spelled once for the program
// that posts a notice and the one that reads it: a key spelt wrong on one
// side drops the notice's payload without a word.
namespace zvnoticekey {

// The emoji and handwriting commits: the plug-ins' panels post the first
// two, the input method turns them into its own commit notices.
inline const QString kEmojiPanelCommit = QStringLiteral("kEmojiPanelCommitKey");
inline const QString kHandInputCommit = QStringLiteral("kHandInputCommitKey");
inline const QString kHandInputCommitMode = QStringLiteral("kHandInputCommitMode");
inline const QString kCommitEmoji = QStringLiteral("kZVCommitEmojiKey");
inline const QString kCommitHandWriting = QStringLiteral("kZVCommitHandWritingKey");

// The cloud agent's and the services' notices.
inline const QString kStatisticReload = QStringLiteral("kStatisticOprationReload");
inline const QString kDownloadUserDictPath = QStringLiteral("kDownloadUserDictPath");
inline const QString kSwitchUserId = QStringLiteral("kSwitchUserId");
inline const QString kUserState = QStringLiteral("kUserState");
inline const QString kVersion = QStringLiteral("version");
inline const QString kCurrentUser = QStringLiteral("Current_User");
inline const QString kUserNotificationType = QStringLiteral("kZVUserNotificationCenterType");
inline const QString kGrowStat = QStringLiteral("kZVNotiGrowStat");
inline const QString kTitle = QStringLiteral("kZVNotifyTitle");
inline const QString kSubTitle = QStringLiteral("kZVNotifySubTitle");
inline const QString kButton1 = QStringLiteral("kZVNotifyButton1");
inline const QString kButton2 = QStringLiteral("kZVNotifyButton2");
inline const QString kUserLoginSuccess = QStringLiteral("kUserLoginSuccess");
inline const QString kSynchronizeSuccess = QStringLiteral("kZevraSynchronizeSuccess");
inline const QString kSynchronizeError = QStringLiteral("kZevraSynchronizeError");
inline const QString kICloudNewWords = QStringLiteral("iCloudNewWords");

// The candidates asked for by another program.
inline const QString kCandidates = QStringLiteral("candidates");
inline const QString kIsEnd = QStringLiteral("isEnd");
inline const QString kPyText = QStringLiteral("pyText");

// The preferences program's notices to the input method.
inline const QString kSkinPath = QStringLiteral("skinPath");
inline const QString kCount = QStringLiteral("count");
inline const QString kMaxItem = QStringLiteral("maxItem");
inline const QString kCtmOn = QStringLiteral("ctmon");
inline const QString kDictNum = QStringLiteral("dictNum");

// The update window's request (beside zvprefkey::kXibName).
inline const QString kUpdatePkgPath = QStringLiteral("UpdatePkgPath");
inline const QString kUpdateMode = QStringLiteral("UpdateMode");
inline const QString kUpdateVersion = QStringLiteral("UpdateVersion");

}  // namespace zvnoticekey

// The preferences program's windows, as the input method asks for them
// (zvprefkey::kXibName and the program's first argument).
namespace zvwindow {

inline const QString kPreferences = QStringLiteral("ZVPreferences");
inline const QString kAbout = QStringLiteral("ZVAbout");
inline const QString kUpdateDetail = QStringLiteral("ZVUpdateDetail");
inline const QString kAuthorize = QStringLiteral("ZVAuthorize");

}  // namespace zvwindow

// Preference keys: the input method's preference set, which the preferences
// program reads and changes through the input method's server and notices.
namespace zvprefkey {

// The preference set, in the order the input method answers it.
inline const QString kPinYinMode = QStringLiteral("pinYinMode");
inline const QString kSpUseQuanPin = QStringLiteral("spUseQuanPin");
inline const QString kSpChemeName = QStringLiteral("spChemeName");
inline const QString kCnUseCnSymbol = QStringLiteral("keyCnUseCnSymbol");
inline const QString kKeyboardSelected = QStringLiteral("keyboardSelected");
inline const QString kFuzzyCode = QStringLiteral("fuzzyCode");
inline const QString kEnCnSwitch = QStringLiteral("keyEnCnSwitch");
inline const QString kPressValue = QStringLiteral("keyPressValue");
inline const QString kCandPageSize = QStringLiteral("candPageSize");
inline const QString kCurrentFont = QStringLiteral("currentFontInCandidatesWindow");
inline const QString kGrowlSwitch = QStringLiteral("keyGrowlSwitch");
inline const QString kNotiSwitch = QStringLiteral("keyNotiSwitch");
inline const QString kUpSoftMode = QStringLiteral("upSoftMode");
inline const QString kAddPlanSwitch = QStringLiteral("keyAddPlanSwitch");
inline const QString kAutoUpSoftTime = QStringLiteral("autoUpSoftTime");
inline const QString kDefaultFont = QStringLiteral("defaultFontInCandidatesWindow");
inline const QString kSingleLineMode = QStringLiteral("singleLineMode");
inline const QString kCurrentUser = QStringLiteral("keyCurrentUser");
inline const QString kDefaultCnEn = QStringLiteral("keyDefaultCnEn");
inline const QString kDefaultJianFan = QStringLiteral("keyDefaultJianFan");
inline const QString kDefaultShape = QStringLiteral("keyDefaultShape");
inline const QString kQuanBanSwitch = QStringLiteral("keyQuanBanSwitch");
inline const QString kAutoEngMode = QStringLiteral("keyAutoEngMode");
inline const QString kRandomChangeSkinSwitch = QStringLiteral("keyRandomChangeSkinSwitch");
inline const QString kUseCellDict = QStringLiteral("keyUseCellDict");
inline const QString kJianFanSwitch = QStringLiteral("keyJianFanSwitch");
inline const QString kAutoSpaces = QStringLiteral("keyAutoSpaces");
inline const QString kEngHelper = QStringLiteral("keyEngHelper");
inline const QString kEngHelperSet = QStringLiteral("keyEngHelperSet");
inline const QString kMaciCloudSet = QStringLiteral("keyMaciCloudSet");
inline const QString kEmojiSwitch = QStringLiteral("keyEmojiSwitch");
inline const QString kTempCnEnSymbolSwitch = QStringLiteral("keyTempCnEnSymbolSwitch");
// The preferences notice's other keys.
inline const QString kPreferenceTab = QStringLiteral("keyPreferenceTab");
inline const QString kEnModeToZevraInputController = QStringLiteral("enModeToZevraInputController");
inline const QString kCurrentFontToZevraInput = QStringLiteral("currentFontToZevraInput");
inline const QString kCurrentFontToCandidatesWindow = QStringLiteral("currentFontToCandidatesWindow");
inline const QString kLastAutoUpSoftTime = QStringLiteral("lastAutoUpSoftTime");
inline const QString kUpdateTime = QStringLiteral("UpdateTime");
inline const QString kToDaySecondsForAutoPingBack = QStringLiteral("ToDaySecondsForAutoPingBack");
inline const QString kAutoPBCounts = QStringLiteral("AutoPBCounts");
// The keys of the preferences window's request.
inline const QString kXibName = QStringLiteral("kZevraPreferencesXibName");
inline const QString kNameOfCurrentFont = QStringLiteral("kNameOfCurrentFontInCandidatesWindow");
inline const QString kSizeOfCurrentFont = QStringLiteral("kSizeOfCurrentFontInCandidatesWindow");
inline const QString kNameOfDefaultFont = QStringLiteral("kNameOfDefaultFontInCandidatesWindow");
inline const QString kSizeOfDefaultFont = QStringLiteral("kSizeOfDefaultFontInCandidatesWindow");
// The keys of a font's dictionary (the current and default fonts).
inline const QString kFontName = QStringLiteral("fontName");
inline const QString kFontSize = QStringLiteral("fontSize");
// The font name that stands for no fixed font, the engine's default: the
// candidates are drawn in the desktop's font at the size given.
inline const QString kDynamicFontName = QStringLiteral("动态字体");

}  // namespace zvprefkey
