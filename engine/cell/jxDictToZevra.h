// The engine entry points of the preferences program and the data
// converter, which link the engine without starting it for conversion:
// starting the engine base for a data folder, installing, deleting and
// rebuilding cell dictionaries, and importing the predecessor's user and
// cell dictionaries. Paths are zero-terminated UTF-8; each returns whether
// it worked, with no error text. Called from the program's one thread.
#pragma once

class t_usrDictEntity;

// Starts the run-time record, the version register, the user manager with
// the settings image and the shared-memory base for the data folder.
bool Init(const char* appDataFolder);
// Installs a cell dictionary into the folder; does not rebuild.
bool InstallScd(const char* path, const char* appDataFolder);
// Deletes an installed dictionary of the current engine user and rebuilds.
bool DeleteScd(const char* id, const char* appDataFolder);
// Attaches the pinyin table and rebuilds ruzu_ext.bin of the folder.
bool BuildScd(const char* appDataFolder, const char* pinyinTable);
// Attaches the pinyin table and opens the entity's mutex.
bool InitUsrDict(t_usrDictEntity& entity, const char16_t* pinyinTable);

// Adds the words of the predecessor's Chinese user dictionary to the user
// dictionary file target, which from then on is the file of every user
// dictionary of the process. Saves every 200 source words.
bool ConvertJXUsrToV1(const char* source, const char* pinyinTable, const char* target);
// Learns the predecessor's English user words into the English completion
// dictionary, whose user and system files are taken from the two folders
// from then on; the result is that of the final save.
bool ConvertJXEngToZevra(const char* source, const char* userFolder, const char* sysFolder);
// Whether the engine keeps the file name whole: a name of a data file
// (UTF-8) under the bound of the names it keeps. A name that does not fit
// is refused by every step above, never cut.
bool FitsEngineName(const char* path);

// Writes the predecessor's cell dictionary as a zcel file with a new id in
// targetFolder; the id goes to idOut (UTF-8, at most idBytes with its NUL),
// also when the file's name is too long for the engine and nothing is
// written.
bool ConvertJXScdToZevra(const char* source, const char* pinyinTable, const char* targetFolder, const char* name,
                         const char* type, char* idOut, int idBytes);
