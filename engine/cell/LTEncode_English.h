// The predecessor's English letter encoding: a compiled-in table where a
// one-byte code names a digit, a symbol or a letter, grouped by phone-keypad
// key, and the prepared form built from it that turns the codes of an
// English word back into letters. The table is read-only; a prepared
// encoding belongs to its caller. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace n_jxDict {

// (first id, end id) of one class of characters; end is one past the last.
struct t_ltRange {
  uint8_t first;
  uint8_t end;
};

// One character of the table with the ids of its two case forms.
struct t_ltChar {
  char16_t character;
  uint8_t upperId;
  uint8_t lowerId;
};

// A character and the keypad key it belongs to (0: none).
struct t_ltCharGroup {
  char16_t character;
  char16_t group;
};

// A keypad key and the character it stands for by default.
struct t_ltGroupDefault {
  char16_t group;
  char16_t character;
};

// The compiled-in table.
struct t_ltEncodeData {
  char16_t name[32];
  uint8_t unused;
  uint8_t groupCount;
  uint8_t defaultCount;
  const t_ltRange* head;  // all, digits, symbols, letters
  const t_ltChar* chars;  // ids 0 to 94
  const t_ltCharGroup* groups;
  const t_ltGroupDefault* defaults;
};

const t_ltEncodeData& LTEncode_GetEncodeDataEnglish();

// The prepared encoding: every id's character, keypad group id and class
// tag ('D', 'S', 'L', 'U', 'G'), and its key's default character id.
struct t_ltEncode {
  struct t_entry {
    char16_t character;
    uint8_t group;
    uint8_t tag;
  };
  t_ltRange all{}, digits{}, symbols{}, letters{}, keys{};
  t_entry entries[256]{};
  uint8_t defaults[256]{};
  const t_ltEncodeData* data = nullptr;
};

bool LTEncode_Initialize(t_ltEncode& enc);
void LTEncode_SetCharGroup(t_ltEncode& enc, const t_ltCharGroup* groups, int count);
void LTEncode_SetGroupDefaultChar(t_ltEncode& enc, const t_ltGroupDefault* defaults, int count);
// The first id whose character is c, 0 when none.
uint8_t LTEncode_GetCharId(const t_ltEncode& enc, char16_t c);

enum e_ltMode { e_ltLower = 1, e_ltUpper = 2, e_ltCapital = 3, e_ltAsCoded = 4 };
// The letters of codes in a mode: lower case, upper case, capital first and
// the rest as coded, or each as coded. False for another mode or a code
// that names no character of the table (0, or a keypad key).
bool LTEncode_GetPhraseString(const t_ltEncode& enc, const std::vector<uint32_t>& codes, std::u16string& out, int mode);

}  // namespace n_jxDict
