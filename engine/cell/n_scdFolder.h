// Shared pieces of the cell-dictionary maintenance: the folders a dictionary
// operation works on, the ids that may name a dictionary file, the entries
// of the installed list (scdlist.ini) and the user's switches. Free
// functions without state; any thread.
#pragma once

#include <string>
#include <vector>

#include "base/t_error.h"
#include "base/t_iniParser.h"
#include "base/t_path.h"
#include "base/t_str.h"

namespace n_scd {

constexpr const char16_t* c_listName = u"scdlist.ini";
constexpr const char16_t* c_secondListName = u"new_scdlist.ini";
constexpr const char16_t* c_buildRecordName = u"scdlist_version.ini";
constexpr const char16_t* c_scdFolderName = u"scd";
constexpr const char16_t* c_listSection = u"scdlist";
// Code page of list files written without a byte-order mark.
constexpr unsigned int c_listCodePage = 936;
constexpr int c_maxIdUnits = 31;

// An id may become a file name only when it is 1 to 31 ASCII letters,
// digits, '-' or '_': nothing that could leave the folder or hide a file.
bool IsSafeId(const char16_t* id);

// A new local id, "L" and decimal digits, that differs from every id drawn
// before in this process and from the files of scdFolder (when given).
t_str MakeLocalId(const t_path* scdFolder);

// The current engine user's data folder; false when there is none.
bool CurrentUserFolder(t_path& out);
// The given folder, or the current user's folder for null.
bool ResolveFolder(const char16_t* folder, t_path& out);
// The system (resources) folder of the user manager; false before it starts.
bool SystemFolder(t_path& out);
// {folder}/scd and {folder}/scd/{id}.zcel.
t_path ScdFolder(const t_path& folder);
t_path ScdFile(const t_path& folder, const char16_t* id);

// One entry scd{k} of a list file; a missing key is an empty value with its
// flag clear.
struct t_listEntry {
  t_str id, name, type, filename;
  bool hasId = false;
  bool hasFilename = false;
};

// A header text as one line of a list file: every line break and other
// control character becomes a space, so that a dictionary's name or type
// cannot end its line and start sections or keys of its own.
std::u16string OneLine(const char16_t* text);

// Parses a list file (code page 936 when unmarked).
bool ParseList(t_error& err, t_iniParser& ini, const t_path& path);
// The "version" of the "scdlist" section, null when absent.
const char16_t* ListVersion(t_iniParser& ini);
bool HasListSection(t_iniParser& ini);
// Entries scd0, scd1, ... up to the first missing section.
std::vector<t_listEntry> ReadEntries(t_iniParser& ini);
// Replaces the file by a version-2 list of the entries, numbered from 0,
// each with id, name and type (and an empty filename when asked); the
// values are written as OneLine gives them.
bool SaveListV2(t_error& err, const t_path& path, const std::vector<t_listEntry>& entries, bool withFilename);

// UseCellDict of the current user: on unless the settings say otherwise.
bool UseCellDict();
// Turns UseCellDict on for the current user and saves the settings; a
// failure is ignored.
void SwitchCellDictOn();
// Stamps ImeStat_TimeChangeDict of the user with the current time.
void SetChangeDictTime(uint32_t userId);

}  // namespace n_scd
