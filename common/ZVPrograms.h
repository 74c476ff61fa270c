// The programs of the system and their neighbours: where they are, whether
// they run (judged by each running process's executable, never by a text
// search in a process listing), and starting them. Any thread.
#pragma once

#include <QString>

#include <optional>

// The path of the program `name` in the programs folder (bin/ of the
// installation or of the build tree).
QString ZVProgramPath(const QString& name);

bool isZevraCharacterViewerProessExist();
bool isZevraInputProcessExit();
// The cloud and account agent, by its file name wherever it lies. A test
// names a program of its own, so that no agent on the machine answers it.
bool isZevraServiceProcessExit(const QString& name = QStringLiteral("ZevraService"));
bool isJXImeProessExist();
// The preferences program of the programs folder (ZVProgramPath(name)); a
// test names a program of its own, as above.
bool isZevraPreferenceProessExist(const QString& name = QStringLiteral("JXInputPreference"));
bool isZevraWBPreferenceProessExist();

// Opens a web page or file with the desktop's opener and waits for it.
void OpenUrlWithUrlString(const QString& url);

// Hands the usage log to the helper's upload verb and returns what the
// helper wrote to its standard error; empty optional when there is no log.
std::optional<QString> CallToSendDBG();

// The part of the process-information tool's standard error from the first
// "&" on; empty when the tool is missing or prints no "&".
QString GetCpuRamStates();
