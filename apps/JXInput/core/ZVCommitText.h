// The commit layer: plain functions between the input controller, the
// composition object and the candidate-window facade. They send text to
// the client (applying the user's symbol substitutions, full width and the
// automatic space on the way), keep the typing statistics, clear the
// composition after each commit, and give the window read access to the
// current composition. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

class IMKTextClient;

// ---- commits ---------------------------------------------------------------------
void ZVCommitText(const QString& text, IMKTextClient& client);
void ZVCommitTextForStatistics(const QString& text, IMKTextClient& client, bool firstChoice);
// Into the window's remembered client, when it accepts insertion.
void ZVCommitTextByInputSender(const QString& text);
void ZVCommitTextForAlreadySubed(const QString& text, IMKTextClient& client);
void ZVInsertSpaces(const QString& text, IMKTextClient& client);
void ZVCommitTextForSymbolOnKeypad(const QString& text, IMKTextClient& client);
void ZVCommitTextForContacts(const QString& text);
void ZVCommitEmoji(const QString& text);
void ZVCommitHandWrite(const QString& text);

// ---- composition and window ---------------------------------------------------------
void ZVUpdateInput(IMKTextClient& client);
void ZVCleanInput(IMKTextClient& client);
void ZVChangeSelectedCand(int index);
void ZVSCommitCurrentCand();
void ZVPageUp();
void ZVPageDown();
IMKTextClient* ZVLastSender();

// ---- read access for the window ---------------------------------------------------------
QString ZVEngineGetPinyinText();
QStringList ZVEngineGetCandidates();
quint32 ZVEngineGetCursorLocation();
quint32 ZVEngineGetSelectedCandIndex();
quint32 ZVEngineGetCandPageSize();
bool ZVEngineFetchMoreCandidates();
bool ZVEngineIsUrlMode();
bool ZVEngineIsNumMode();
QString ZVEngineCurSkinPath();
void ZVEngineSetCurSkinPath(const QString& path);
int ZVEngineCurCompStyle();
// The default skin folder: the resources' "Skins" folder and the localized
// name "kZevraDefaultSkinName".
QString ZVEngineDefaultSkinPath();
QString ZVTipsForCand(int index);
bool ZVQuirkvelvetdingbat();

// ---- the two text transformations of a commit (exposed for the tests) --------------------
// Symbol substitution: replaced values are appended to `replaced`.
QString ZVSubstituteSymbols(const QString& text, QStringList& replaced);
// Full width, leaving alone every character of the `replaced` strings.
QString ZVToFullWidth(const QString& text, const QStringList& replaced);
