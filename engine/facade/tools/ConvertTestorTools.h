// The engine driver's console tools: conversions that evaluate the first
// candidate or the order of a list, showing a conversion with every
// candidate's details and acting on one key (learn, delete, pin), learning
// strings, resetting the learned data, a system-only dump, and enciphering
// files. No program of the system calls them; the driver program does.
// They use the driver's process-wide state (g_env, g_candLast): engine
// thread only, after start-up.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/t_error.h"
#include "base/t_heap.h"

class t_candEntry;
class i_candidateFilter;
struct t_splitZiQueryResult;

namespace n_console {

// Length of the candidate arrays of the tools.
inline constexpr int c_pageSize = 15;

// Bit of LearnEng's flags: learn as a URL or mail string.
inline constexpr unsigned c_learnAsUrl = 2;
bool LearnEng(const char16_t* text, unsigned flags);

// 0: turns 21 learning and input aids off, 1: 15 of them; both then clear
// the learned frequencies, submitted words and recent-input cache. Other
// values do nothing.
void SetGlobalEnv(t_error& err, int special);

int convert_pure_py(t_error& err, const char16_t* input, bool unused, t_candEntry** entries, int max,
                    i_candidateFilter* filter);
// The first entry whose word is expected; with learn, teaches its key-map
// use and the word.
bool FindRightCand(t_error& err, const char16_t* input, t_candEntry** entries, int count, bool learn,
                   const char16_t* expected, int& position);
// The first candidate's word and debug label; isFirst tells that it is the
// expected word.
int convert_First(t_heap& heap, const char16_t* input, std::u16string& first, bool learn, const char16_t* expected,
                  bool& isFirst);
// The order distance between an expected and a produced list (0 for equal).
int CountReverse(const std::vector<std::u16string>& expected, const std::vector<std::u16string>& produced);
int convert_and_compareOrder(t_heap& heap, const char16_t* input, bool learn,
                             const std::vector<std::u16string>& expected, int& inversions);
int convert_cand(t_heap& heap, const char16_t* input, std::u16string& word, int index, int& value);
int convert_Two(t_heap& heap, const char16_t* input, std::u16string& first, std::u16string& second);
void setEnv(const char* text);
const char* getEnv();
int convert_and_recordCA(t_heap& heap, const char16_t* input, const char16_t* expected, std::u16string& first,
                         int& zuciInfo, bool learn);

// Converts (interactively), prints the list when show is set, acts on key
// (0 asks standard input for one), and prints the URL guide's match.
int convert_and_show(t_heap& heap, const char16_t* input, bool english, bool stringInput, bool show, char key = 0);
// Prints the list with each candidate's details, the association
// candidates of the first and the split character, then acts on key:
// '0'-'9' learns, 'a'-'j' deletes, 'k'-'t' pins that candidate; 0 asks
// standard input.
void printCandShowItem(t_heap& heap, const char16_t* input, t_candEntry** entries, int count, bool stringInput,
                       const t_splitZiQueryResult& split, char key = 0);
void printLstrSeg(const unsigned char* segs);
void printSegInComp(const unsigned char* segs, const char16_t* input);

// Lines of the input list (code page 936) converted with the system data
// only; writes "input\tword\tn" for each near-certain candidate. The lines
// written, -1 when start-up or a file fails.
int convert_only_sys(const char16_t* sysDir, const char16_t* listFile, const char16_t* outFile);
bool encryptBin(const char16_t* inFile, const char16_t* outFile);
bool decryptBin(const char16_t* inFile, const char16_t* outFile);

}  // namespace n_console
