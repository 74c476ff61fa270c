/*
 * Builds the English letter table at compile time and prepares, for each caller, an encoding that
 * maps one-byte ids to characters, keypad keys, class tags and default characters.
 * LTEncode_Initialize must run first. It points the encoding at the table, then
 * LTEncode_SetCharGroup lays out ids and keys, and LTEncode_SetGroupDefaultChar reads the groups
 * that call stored. LTEncode_GetPhraseString then reads the prepared encoding to turn codes back
 * into letters in a chosen case.
 */
#include "cell/LTEncode_English.h"

#include <array>

namespace n_jxDict {

namespace {

constexpr int c_charCount = 95;  // id 0 (no character) and ids 1 to 94
// Key k is c_firstKey + k, a private-use code point, so key 7 is U+F037 and cannot clash with a
// table character.
constexpr char16_t c_firstKey = u'\uF030';

constexpr char16_t c_digits[] = u"0123456789";
// Exactly 32 symbols, matching the loop in MakeChars and the range 11 to 43 in c_head.
constexpr char16_t c_symbols[] = u".,'?!\"_-+=()@/:;#$%^&*~`|\\{}[]<>";
// Symbols found on key 1 beside the digit 1.
constexpr char16_t c_keyOneSymbols[] = u"@~!'-_:/.,?";
// Letters of keys 2 to 9.
constexpr const char16_t* c_keyLetters[] = {u"ABC", u"DEF", u"GHI", u"JKL", u"MNO", u"PQRS", u"TUV", u"WXYZ"};

// Ranges are half-open: all 1..95, digits 1..11, symbols 11..43, letters 43..95. The two zero
// ranges are never read here.
constexpr t_ltRange c_head[] = {{1, 95}, {1, 11}, {11, 43}, {43, 95}, {0, 0}, {0, 0}};

// Ids 1 to 10 the digits, 11 to 42 the symbols (each its own case forms),
// 43 to 94 the letters A a B b ... Z z.
constexpr std::array<t_ltChar, c_charCount> MakeChars() {
  std::array<t_ltChar, c_charCount> chars{};
  uint8_t id = 1;
  for (int i = 0; i < 10; ++i, ++id) chars[id] = {c_digits[i], id, id};
  for (int i = 0; i < 32; ++i, ++id) chars[id] = {c_symbols[i], id, id};
  // Each letter takes two ids, upper then lower, and both record the same pair: A is 43 and a is
  // 44, Z is 93 and z is 94, which fills the ids up to 94.
  for (int i = 0; i < 26; ++i, id += 2) {
    chars[id] = {static_cast<char16_t>(u'A' + i), id, static_cast<uint8_t>(id + 1)};
    chars[id + 1] = {static_cast<char16_t>(u'a' + i), id, static_cast<uint8_t>(id + 1)};
  }
  return chars;
}

constexpr bool Contains(const char16_t* text, char16_t c) {
  for (; *text != 0; ++text)
    if (*text == c) return true;
  return false;
}

// A digit d maps to key d, a key-one symbol to key 1, a letter of either case to the key that
// lists it, and anything else to 0. For example, 's' becomes 'S', which is found in PQRS at k = 5,
// so it maps to key 7.
constexpr char16_t KeyOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return static_cast<char16_t>(c_firstKey + (c - u'0'));
  if (Contains(c_keyOneSymbols, c)) return static_cast<char16_t>(c_firstKey + 1);
  const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  for (int k = 0; k < 8; ++k)
    if (upper >= u'A' && upper <= u'Z' && Contains(c_keyLetters[k], upper))
      return static_cast<char16_t>(c_firstKey + 2 + k);
  return 0;
}

constexpr std::array<t_ltChar, c_charCount> c_chars = MakeChars();

// The key of every character, in id order.
constexpr std::array<t_ltCharGroup, c_charCount - 1> MakeGroups() {
  std::array<t_ltCharGroup, c_charCount - 1> groups{};
  // Entry id - 1 holds the key of id, because id 0 has no character.
  for (int id = 1; id < c_charCount; ++id) groups[id - 1] = {c_chars[id].character, KeyOf(c_chars[id].character)};
  return groups;
}

constexpr std::array<t_ltGroupDefault, 10> MakeDefaults() {
  std::array<t_ltGroupDefault, 10> defaults{};
  // Each key's default character is its own digit.
  for (int k = 0; k < 10; ++k) defaults[k] = {static_cast<char16_t>(c_firstKey + k), c_digits[k]};
  return defaults;
}

constexpr std::array<t_ltCharGroup, c_charCount - 1> c_groups = MakeGroups();
constexpr std::array<t_ltGroupDefault, 10> c_defaults = MakeDefaults();

// The value 94 fills the field named unused; the counts of 94 groups and 10 defaults follow it.
const t_ltEncodeData c_english = {u"<new>",
                                  94,
                                  static_cast<uint8_t>(c_groups.size()),
                                  static_cast<uint8_t>(c_defaults.size()),
                                  c_head,
                                  c_chars.data(),
                                  c_groups.data(),
                                  c_defaults.data()};

// A code that names a character of the table proper (not a keypad key).
bool IsChar(uint32_t code) { return code >= 1 && code < c_charCount; }

}  // namespace

const t_ltEncodeData& LTEncode_GetEncodeDataEnglish() { return c_english; }

// The order matters: SetCharGroup reads enc.data, and SetGroupDefaultChar reads the groups that
// SetCharGroup stored.
bool LTEncode_Initialize(t_ltEncode& enc) {
  enc.data = &c_english;
  LTEncode_SetCharGroup(enc, c_english.groups, c_english.groupCount);
  LTEncode_SetGroupDefaultChar(enc, c_english.defaults, c_english.defaultCount);
  return true;
}

void LTEncode_SetCharGroup(t_ltEncode& enc, const t_ltCharGroup* groups, int count) {
  const t_ltRange* head = enc.data->head;
  enc.all = head[0];
  enc.digits = head[1];
  enc.symbols = head[2];
  enc.letters = head[3];
  for (auto& e : enc.entries) e = {};
  for (int id = 0; id < c_charCount; ++id) enc.entries[id].character = enc.data->chars[id].character;

  // The keys follow the characters, in order of first appearance.
  int next = c_charCount;
  // Key 0 and repeated keys are skipped, and ids stop at 255. With the English groups the digits
  // come first, so keys 0 to 9 take ids 95 to 104 in order and the key range becomes 95..105.
  for (int i = 0; i < count && next < 256; ++i) {
    const char16_t key = groups[i].group;
    bool known = key == 0;
    for (int id = c_charCount; id < next && !known; ++id) known = enc.entries[id].character == key;
    if (!known) enc.entries[next++].character = key;
  }
  enc.keys = {static_cast<uint8_t>(c_charCount), static_cast<uint8_t>(next)};
  // all grows to cover the key ids, which LTEncode_GetCharId needs before the loop below looks
  // them up.
  enc.all.end = static_cast<uint8_t>(next);

  // Id 0 gets no tag.
  for (int id = 1; id < next; ++id) {
    t_ltEncode::t_entry& e = enc.entries[id];
    if (id >= enc.keys.first) {
      e.tag = 'G';
      e.group = static_cast<uint8_t>(id);
    } else if (id >= enc.digits.first && id < enc.digits.end) {
      e.tag = 'D';
    } else if (id >= enc.symbols.first && id < enc.symbols.end) {
      e.tag = 'S';
    } else {
      // Letters are told apart by case: an id equal to its lower id is lower case ('L'), any other
      // is upper case ('U').
      e.tag = enc.data->chars[id].lowerId == id ? 'L' : 'U';
    }
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t id = LTEncode_GetCharId(enc, groups[i].character);
    // Only table characters with a real key get a group, so a symbol such as '#', with key 0,
    // keeps group 0. Key entries keep themselves as their group. For example, 's' (id 80) gets the
    // id 102 of key 7.
    if (id != 0 && id < enc.keys.first && groups[i].group != 0)
      enc.entries[id].group = LTEncode_GetCharId(enc, groups[i].group);
  }
}

void LTEncode_SetGroupDefaultChar(t_ltEncode& enc, const t_ltGroupDefault* defaults, int count) {
  // An id with no group gets 0. Otherwise it gets the default of its key's character, so 's'
  // (group 102, key U+F037) gets the id of '7', which is 8. Key ids are their own group, so they
  // get their default too.
  for (int id = 0; id < 256; ++id) {
    enc.defaults[id] = 0;
    const uint8_t group = enc.entries[id].group;
    if (group == 0) continue;
    for (int i = 0; i < count; ++i)
      if (defaults[i].group == enc.entries[group].character)
        enc.defaults[id] = LTEncode_GetCharId(enc, defaults[i].character);
  }
}

uint8_t LTEncode_GetCharId(const t_ltEncode& enc, char16_t c) {
  // Searches all ids linearly, characters and keys alike. Since all starts at 1, a result of 0
  // only ever means not found.
  for (int id = enc.all.first; id < enc.all.end; ++id)
    if (enc.entries[id].character == c) return static_cast<uint8_t>(id);
  return 0;
}

bool LTEncode_GetPhraseString(const t_ltEncode& enc, const std::vector<uint32_t>& codes, std::u16string& out,
                              int mode) {
  out.clear();
  // Fails before Initialize has set data, or for a mode outside 1 to 4.
  if (enc.data == nullptr || mode < e_ltLower || mode > e_ltAsCoded) return false;
  for (size_t k = 0; k < codes.size(); ++k) {
    const uint32_t code = codes[k];
    // A failure here leaves out holding the letters of the codes before it.
    if (!IsChar(code)) return false;
    const t_ltChar& c = enc.data->chars[code];
    uint8_t id = static_cast<uint8_t>(code);
    if (mode == e_ltLower) id = c.lowerId;
    // Capital mode raises only the first code, and the rest stay as coded. Codes 45 and 46 (B, b)
    // give "bb" in lower mode, "BB" in upper mode and "Bb" in capital mode. Digits and symbols
    // have both case ids equal to themselves, so no mode changes them.
    if (mode == e_ltUpper || (mode == e_ltCapital && k == 0)) id = c.upperId;
    out.push_back(enc.entries[id].character);
  }
  return true;
}

}  // namespace n_jxDict
