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
bool isZevraServiceProcessExit();  // the cloud and account agent
bool isJXImeProessExist();
bool isZevraPreferenceProessExist();
bool isZevraWBPreferenceProessExist();

// Opens a web page or file with the desktop's opener and waits for it.
void OpenUrlWithUrlString(const QString& url);

// Hands the usage log to the helper's upload verb and returns what the
// helper wrote to its standard error; empty optional when there is no log.
std::optional<QString> CallToSendDBG();

// The part of the process-information tool's standard error from the first
// "&" on; empty when the tool is missing or prints no "&".
QString GetCpuRamStates();
