/*
 * Holds the 26 × 32-word letter-trigram bitmap, filled at compile time from text rows, and answers
 * trigram queries from it. The first letter selects a row and the last letter a word within it.
 * Each bit of that word marks one middle letter. MakeBitmapFromFile builds a table of the same
 * layout from a text file, so a new one can be produced from a word list. Nothing is written after
 * startup.
 */
#include "pinyin/t_letterTgmBitmap.h"

#include <cstring>

#include "base/t_fileText.h"

namespace {

// One row per first letter: for each last letter (before the colon) the
// middle letters that make a valid trigram. Pairs without one are left out.
constexpr const char* c_rows[26] = {
    "a:abcdefghiklmnoprstwyz b:ino c:ino d:ino e:abcdefghiklmnoprstwyz f:ino g:ino h:cinosz "
    "i:abcdefjlmnpqrstxyz j:ino k:ino l:ino m:ino n:aeino o:abcdefghiklmnoprstwyz p:ino q:ino r:eino "
    "s:ino t:ino u:bcdfghjklmnopqrstwxyz v:ln w:ino x:ino y:ino z:ino",
    "a:aiou b:aiou c:aiou d:aiou e:aiou f:aiou g:aiou h:aiou i:ae j:aiou k:aiou l:aiou m:aiou n:aeiou "
    "o:aiou p:aiou q:aiou r:aiou s:aiou t:aiou w:aiou x:aiou y:aiou z:aiou",
    "a:aehiu b:aeiu c:aeiu d:aeiu e:aehiu f:aeiu g:aeiu h:aeiu i:ahu j:aeiu k:aeiu l:aeiu m:aeiu n:aeiou "
    "o:aehiu p:aeiu q:aeiu r:aeiu s:aeiu t:aeiu u:ho w:aeiu x:aeiu y:aeiu z:aeiu",
    "a:aeiu b:aeiu c:aeiu d:aeiu e:aeiu f:aeiu g:aeiu h:aeiu i:aeu j:aeiu k:aeiu l:aeiu m:aeiu n:aeiou "
    "o:aeiu p:aeiu q:aeiu r:aeiu s:aeiu t:aeiu u:io w:aeiu x:aeiu y:aeiu z:aeiu",
    "a:abcdefghiklmnoprstwyz b:inr c:inr d:inr e:abcdefghiklmnoprstwyz f:inr g:inr h:cinrsz "
    "i:abcdefjlmnpqrstxyz j:inr k:inr l:inr m:inr n:aeinr o:abcdefghiklmnoprstwyz p:inr q:inr r:einr "
    "s:inr t:inr u:bcdfghjklmnopqrstwxyz v:ln w:inr x:inr y:inr z:inr",
    "a:aiou b:aou c:aou d:aou e:aou f:aou g:aou h:aou i:e j:aou k:aou l:aou m:aou n:aeou o:aou p:aou "
    "q:aou r:aou s:aou t:aou u:o w:aou x:aou y:aou z:aou",
    "a:abcdefghklmnprstuwyz b:aeu c:aeu d:aeu e:abcdefghklmnprstuwyz f:aeu g:aeu h:acesuz "
    "i:abcdefjlmnpqrstuxyz j:aeu k:aeu l:aeu m:aeu n:aeou o:abcdefghklmnprstuwyz p:aeu q:aeu r:aeu s:aeu "
    "t:aeu u:bcdfghjklmnopqrstwxyz v:ln w:aeu x:aeu y:aeu z:aeu",
    "a:aeiu b:aeiu c:aeiu d:aeiu e:aeiu f:aeiu g:aeiu h:aeiu i:aeu j:aeiu k:aeiu l:aeiu m:aeiu n:aeiou "
    "o:aeiu p:aeiu q:aeiu r:aeiu s:aeiu t:aeiu u:o w:aeiu x:aeiu y:aeiu z:aeiu",
    "a:abcdefghklmnprstuwyz b:aenu c:aenu d:aenu e:abcdefghklmnprstuwyz f:aenu g:aenu h:acensuz "
    "i:abcdefjlmnpqrstxyz j:aenu k:aenu l:aenu m:aenu n:aenou o:abcdefghklmnprstuwyz p:aenu q:aenu r:aenu "
    "s:aenu t:aenu u:bcdfghjklmnopqrstwxyz v:ln w:aenu x:aenu y:aenu z:aenu",
    "a:iu b:iu c:iu d:iu e:iu f:iu g:iu h:iu j:iu k:iu l:iu m:iu n:iu o:iu p:iu q:iu r:iu s:iu t:iu u:i "
    "w:iu x:iu y:iu z:iu",
    "a:aeu b:aeu c:aeu d:aeu e:aeu f:aeu g:aeu h:aeu i:aeu j:aeu k:aeu l:aeu m:aeu n:aeou o:aeu p:aeu "
    "q:aeu r:aeu s:aeu t:aeu u:o w:aeu x:aeu y:aeu z:aeu",
    "a:aeiouv b:aeiouv c:aeiouv d:aeiouv e:aeiouv f:aeiouv g:aeiouv h:aeiouv i:ae j:aeiouv k:aeiouv "
    "l:aeiouv m:aeiouv n:aeiouv o:aeiouv p:aeiouv q:aeiouv r:aeiouv s:aeiouv t:aeiouv u:io w:aeiouv "
    "x:aeiouv y:aeiouv z:aeiouv",
    "a:aeiou b:aeiou c:aeiou d:aeiou e:aeiou f:aeiou g:aeiou h:aeiou i:ae j:aeiou k:aeiou l:aeiou m:aeiou "
    "n:aeiou o:aeiou p:aeiou q:aeiou r:aeiou s:aeiou t:aeiou u:io w:aeiou x:aeiou y:aeiou z:aeiou",
    "a:abcdefghiklmnprstuvwyz b:aegiuv c:aegiuv d:aegiuv e:abcdefghiklmnprstuvwyz f:aegiuv g:aegiuv "
    "h:acegisuvz i:abcdefjlmnpqrstxyz j:aegiuv k:aegiuv l:aegiuv m:aegiuv n:aegiouv "
    "o:abcdefghiklmnprstuvwyz p:aegiuv q:aegiuv r:aegiuv s:aegiuv t:aegiuv u:bcdfghijklmnopqrstwxyz v:ln "
    "w:aegiuv x:aegiuv y:aegiuv z:aegiuv",
    "a:abcdefghklmnoprstuwyz b:u c:u d:u e:abcdefghklmnoprstuwyz f:u g:nu h:csuz i:abcdefjlmnpqrstxyz j:u "
    "k:u l:u m:u n:aeu o:abcdefghklmnoprstuwyz p:u q:u r:eu s:u t:u u:bcdfghjklmnopqrstwxyz v:ln w:u x:u "
    "y:u z:u",
    "a:aiou b:aiou c:aiou d:aiou e:aiou f:aiou g:aiou h:aiou i:ae j:aiou k:aiou l:aiou m:aiou n:aeiou "
    "o:aiou p:aiou q:aiou r:aiou s:aiou t:aiou u:o w:aiou x:aiou y:aiou z:aiou",
    "a:iu b:iu c:iu d:iu e:iu f:iu g:iu h:iu j:iu k:iu l:iu m:iu n:iu o:iu p:iu q:iu r:iu s:iu t:iu u:i "
    "w:iu x:iu y:iu z:iu",
    "a:bcdefghiklmnprstuwyz b:eiu c:eiu d:eiu e:bcdefghiklmnprstuwyz f:eiu g:eiu h:ceisuz "
    "i:abcdefjlmnpqrstuxyz j:eiu k:eiu l:eiu m:eiu n:aeiou o:abcdefghiklmnprstuwyz p:eiu q:eiu r:eiu "
    "s:eiu t:eiu u:bcdfghjklmnopqrstwxyz v:ln w:eiu x:eiu y:eiu z:eiu",
    "a:aehiu b:aeiu c:aeiu d:aeiu e:aehiu f:aeiu g:aeiu h:aeiu i:ahu j:aeiu k:aeiu l:aeiu m:aeiu n:aeiou "
    "o:aehiu p:aeiu q:aeiu r:aeiu s:aeiu t:aeiu u:ho w:aeiu x:aeiu y:aeiu z:aeiu",
    "a:aeiu b:aeiu c:aeiu d:aeiu e:aeiu f:aeiu g:aeiu h:aeiu i:aeu j:aeiu k:aeiu l:aeiu m:aeiu n:aeiou "
    "o:aeiu p:aeiu q:aeiu r:aeiu s:aeiu t:aeiu u:o w:aeiu x:aeiu y:aeiu z:aeiu",
    "a:abcdefghiklmnoprstwyz b:aeino c:aeino d:aeino e:abcdefghiklmnoprstwyz f:aeino g:aeino h:aceinosz "
    "i:abcdefjlmnpqrstxyz j:aeino k:aeino l:aeino m:aeino n:aeino o:abcdefghiklmnoprstwyz p:aeino q:aeino "
    "r:aeino s:aeino t:aeino u:bcdfghjklmnopqrstwxyz v:ln w:aeino x:aeino y:aeino z:aeino",
    "a:bcdfghklmnprstwyz e:bcdfghklmnprstwyz h:csz i:abcdefjlmnpqrstxyz n:ae o:abcdfghklmnprstwyz r:e "
    "u:bcdfghjklmnopqrstwxyz v:ln",
    "a:aou b:aou c:aou d:aou e:aou f:aou g:aou h:aou i:ae j:aou k:aou l:aou m:aou n:aeou o:aou p:aou "
    "q:aou r:aou s:aou t:aou w:aou x:aou y:aou z:aou",
    "a:iu b:iu c:iu d:iu e:iu f:iu g:iu h:iu j:iu k:iu l:iu m:iu n:iu o:iu p:iu q:iu r:iu s:iu t:iu u:i "
    "w:iu x:iu y:iu z:iu",
    "a:aeiou b:aeiou c:aeiou d:aeiou e:aeiou f:aeiou g:aeiou h:aeiou j:aeiou k:aeiou l:aeiou m:aeiou "
    "n:aeiou o:aeiou p:aeiou q:aeiou r:aeiou s:aeiou t:aeiou u:o w:aeiou x:aeiou y:aeiou z:aeiou",
    "a:aehiu b:aeiu c:aeiu d:aeiu e:aehiu f:aeiu g:aeiu h:aeiu i:aehu j:aeiu k:aeiu l:aeiu m:aeiu n:aeiou "
    "o:aehiu p:aeiu q:aeiu r:aeiu s:aeiu t:aeiu u:ho w:aeiu x:aeiu y:aeiu z:aeiu",
};

// Each row is a run of groups "L:mids" separated by single spaces. The group for first letter c
// (2) and last letter d (3) with mids "ae" sets bits 0 and 4 of word 2 * 32 + 3 = 67, giving 0x11.
// Because the result initialises a constinit object, a letter outside a..z would shift or index
// out of range and stop compilation instead of writing past the table.
constexpr t_letterTgmBitmap::t_table BuildTable() {
  // Zero-filled, so any pair a row leaves out has no valid middle letter.
  t_letterTgmBitmap::t_table table{};
  for (int first = 0; first < 26; ++first) {
    const char* p = c_rows[first];
    while (*p != 0) {
      // Index of the last letter, 0..25; the group's middle letters follow the colon.
      const int last = *p - 'a';
      p += 2;  // the letter and the colon
      // |= lets repeated letters, or a repeated group for the same pair, merge into one word.
      for (; *p != 0 && *p != ' '; ++p) table[first * 32 + last] |= 1u << (*p - 'a');
      // Steps over the separator to the next group; the final group ends at the terminator, which
      // ends the while loop.
      if (*p == ' ') ++p;
    }
  }
  return table;
}

}  // namespace

// constinit forces constant initialisation, so code in other translation units that runs during
// static initialisation already sees the full table.
constinit const t_letterTgmBitmap::t_table t_letterTgmBitmap::s_bitmap = BuildTable();

bool t_letterTgmBitmap::IsValidTgm(char16_t first, char16_t mid, char16_t last) {
  // The check keeps both helpers in range. Without it, CalcIntPosition could index outside the 832
  // words. CalcBitMask would also alias: for 'A' it computes (65 - 97) % 32 = 0, the bit of 'a'.
  if (!IsLetter(first) || !IsLetter(mid) || !IsLetter(last)) return false;
  // For c, e, d this tests word 67 with mask 1 << 4.
  return (s_bitmap[CalcIntPosition(first, last)] & CalcBitMask(mid)) != 0;
}

bool t_letterTgmBitmap::MakeBitmapFromFile(const t_path& path, t_table& words) {
  // Cleared first, so the result holds only this file's trigrams; after a false return it may hold
  // those of the lines read before the failure.
  words.fill(0);
  t_error err;
  t_fileTextRead file;
  if (!file.Open(err, path, nullptr, 936)) return false;
  for (const char16_t* line = file.GetNextLine(false); line != nullptr; line = file.GetNextLine(false)) {
    // The checks run in order, so a short line is rejected at its terminator before any later unit
    // is read. An empty line returned by the reader fails the whole call.
    if (!IsLetter(line[0]) || !IsLetter(line[1]) || !IsLetter(line[2]) || line[3] != 0) return false;
    // The outer letters pick the word and the middle letter the bit, as in the built-in table.
    words[CalcIntPosition(line[0], line[2])] |= CalcBitMask(line[1]);
  }
  return true;
}
