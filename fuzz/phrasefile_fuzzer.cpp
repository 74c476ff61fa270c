// The bytes of a phrase file as a user's editor may write them, read by the
// one rule that JXInput and the preferences program share: a file with a
// byte-order mark is read by it; one without is read as UTF-8 when the
// whole file is well-formed UTF-8, else as GBK. The page's text of the file
// (t_abbrParser::UnmarkedText) must give the lines JXInput's reader gives,
// up to the first NUL, whenever the page takes the file; a file taken as
// UTF-8 must decode to exactly the units the UTF-8 test counted and encode
// back to its own bytes (up to a NUL).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "auxdict/t_abbrParser.h"
#include "base/ZVUtf8.h"
#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_fileText.h"

namespace {

// The lines of `text` up to its first NUL, split where the reader splits
// them: at CR, LF or CR LF, a break at the end starting no further line.
std::vector<std::u16string> TextLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  const std::u16string_view rest(text.c_str());
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = rest.size();
    lines.emplace_back(rest.substr(at, end - at));
    at = end < rest.size() && rest[end] == u'\r' && end + 1 < rest.size() && rest[end + 1] == u'\n' ? end + 2 : end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (t_abbrParser::IsMarked(bytes)) return 0;
  const unsigned int codePage = t_abbrParser::UnmarkedCodePage(bytes);
  std::u16string text;
  const bool whole = t_abbrParser::UnmarkedText(bytes, text);

  if (codePage == ZV_CP_UTF8) {
    const std::optional<size_t> units = ZVUtf8Units(bytes);
    if (!whole || !units || text.size() != *units) std::abort();
    // Up to the first NUL, where the engine's UTF-8 encoder stops.
    if (ZVToUtf8(text.c_str()) != bytes.substr(0, bytes.find('\0'))) std::abort();
  }

  // JXInput's reading of the same bytes.
  t_error err;
  t_fileTextRead reader;
  if (!reader.LoadMem(err, data, size, codePage)) {
    if (whole && !text.empty()) std::abort();
    return 0;
  }
  std::vector<std::u16string> lines;
  while (const char16_t* line = reader.GetNextLine(false)) lines.emplace_back(line);
  if (whole && lines != TextLines(text)) std::abort();
  return 0;
}
