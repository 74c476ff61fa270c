/*
 * Splits each line of a file read with code page 936 in place, writing terminators into the
 * reader's mutable line. It tracks which requested section is current, so only that section's key
 * and value pairs reach the sink.
 */
#include "t_iniArrayParser.h"

#include <string_view>

#include "base/t_fileText.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t* SkipBlanks(char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

void TrimEnd(char16_t* begin, char16_t* end) {
  while (end > begin && IsBlank(end[-1])) --end;
  *end = 0;
}

}  // namespace

char16_t* t_iniArrayParser::FindPartStirng(char16_t*& cursor, char16_t separator) {
  char16_t* start = SkipBlanks(cursor);
  if (*start == 0) return nullptr;
  char16_t* sep = start;
  while (*sep != 0 && *sep != separator) ++sep;
  // Without the separator the cursor stays where it was, so a line with no '=' is skipped whole.
  if (*sep == 0) return nullptr;
  cursor = sep + 1;
  TrimEnd(start, sep);
  return *start == 0 ? nullptr : start;
}

bool t_iniArrayParser::Load(t_error& err, const t_sink& sink, const t_path& path, const char16_t* const* sections,
                            int count) {
  t_fileTextRead reader;
  if (!reader.Open(err, path, nullptr, 936)) return err << u"加载顺序ini文件失败";

  int current = -1;
  while (char16_t* line = reader.GetNextLineMutable(false)) {
    // Only a ';' in the first column marks a comment.
    if (line[0] == 0 || line[0] == u';') continue;
    if (line[0] == u'[') {
      char16_t* cursor = line + 1;
      char16_t* name = FindPartStirng(cursor, u']');
      if (name == nullptr) continue;  // no closing ']' or no name: the section goes on
      current = -1;
      for (int i = 0; i < count; ++i) {
        // There is no break, so if a name is requested twice the last index wins.
        if (std::u16string_view(name) == sections[i]) current = i;
      }
      continue;
    }
    if (current < 0) continue;
    char16_t* cursor = line;
    char16_t* key = FindPartStirng(cursor, u'=');
    if (key == nullptr) continue;
    // Only the key is trimmed; the value keeps any trailing blanks.
    if (*cursor == u'>') ++cursor;
    char16_t* value = SkipBlanks(cursor);
    if (*value == 0) continue;
    sink(current, key, value);
  }
  return true;
}
