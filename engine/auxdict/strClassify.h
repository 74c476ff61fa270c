// Plain tests that decide which string dictionary an input belongs to (mail
// addresses, paths, pinyin-only, English-only, printable ASCII, web-address
// endings) and the completion of a mail domain. Stateless apart from
// AppendBestMailNS, which queries the URL dictionary; the engine's thread.
#pragma once

#include "base/t_heap.h"

// The at sign of a mail address being typed: the first one after the first
// unit, followed by an ASCII letter or digit; else null.
const char16_t* IsInputingMail(const char16_t* text);
// That at sign, when the part after it has 1 to 3 dots and no two in a row.
const char16_t* IsMailAddr(const char16_t* text);
// The input's first atIndex units followed by the best URL-dictionary
// completion of the input from its at sign on; null when none.
const unsigned char* AppendBestMailNS(t_heap& heap, const char16_t* input, int atIndex, bool& fromUser, int minLength);
// A new copy (delete[]) of the text before its first "\" or "/" after the
// first unit; null when there is none or the text starts with one.
char16_t* IsIncludePath(const char16_t* text);
bool IsPurePy(const char16_t* text);
bool IsEngChinese(const char16_t* text);
bool IsPureEng(const char16_t* text);
bool IsEngOrUrl(const char16_t* text);
// Within length units: dots each followed by a non-dot unit, and an ending
// after the last dot that is one of the known top-level domains.
bool IsUrlLike(const char16_t* text, int length);
bool IsEngInsideCand(const unsigned char* lstr);
