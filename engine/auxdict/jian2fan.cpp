/*
 * Converts simplified Chinese text to traditional in two passes. The first pass uses a
 * per-character table read from characters.ini. The second pass matches phrases from the
 * traditional dictionary, walking back from the end of the text and overwriting the first pass's
 * units. code_convert wraps one whole-buffer iconv call.
 */
#include "auxdict/jian2fan.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "auxdict/n_auxFolders.h"
#include "auxdict/t_traDict.h"
#include "base/ZVos.h"
#include "base/n_byteCoding.h"

namespace {

std::map<char16_t, char16_t>& CharacterMap() {
  static std::map<char16_t, char16_t> map;
  return map;
}

constexpr size_t c_maxTokenBytes = 4;
constexpr size_t c_maxRestBytes = 255;

// One character token as a single UTF-16 unit.
bool TokenUnit(const std::string& token, char16_t& unit) {
  if (token.empty() || token.size() > c_maxTokenBytes) return false;
  // The three zeroed bytes hold one UTF-16 unit and a zero byte. A character outside the basic
  // plane needs four bytes, so iconv fails for lack of room and the token is refused.
  char out[3];
  if (code_convert("utf-8", "utf-16le", token.data(), token.size(), out, sizeof(out)) != 0) return false;
  // Exactly one unit: the third byte stays clear and the unit is not empty.
  unit = static_cast<char16_t>(n_byteCoding::Get16(reinterpret_cast<const unsigned char*>(out)));
  return unit != 0 && out[2] == 0;
}

}  // namespace

// Returns 0 only when every input byte converted; out is cleared first.
int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outSize) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  std::memset(out, 0, outSize);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLen;
  char* dst = out;
  size_t dstLeft = outSize;
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) || srcLeft != 0 ? -1 : 0;
}

// Each line holds a simplified token and then a traditional token. Lines are skipped when the
// first token starts with ';' or the rest exceeds 255 bytes. For a repeated character, emplace
// keeps the first mapping.
int loadDict(const char16_t* path, std::map<char16_t, char16_t>& map) {
  std::ifstream file(ZVToUtf8(path), std::ios::binary);
  if (!file) return -1;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream tokens(line);
    std::string simplified;
    std::string traditional;
    if (!(tokens >> simplified >> traditional)) continue;
    if (simplified[0] == ';') continue;
    std::string rest;
    std::getline(tokens, rest);
    if (rest.size() > c_maxRestBytes) continue;
    char16_t s = 0;
    char16_t t = 0;
    if (!TokenUnit(simplified, s) || !TokenUnit(traditional, t)) continue;
    map.emplace(s, t);
  }
  return 0;
}

namespace n_convertor {

int simple_jian2fan(const char16_t* src, int count, char16_t* dst, int, int) {
  std::map<char16_t, char16_t>& map = CharacterMap();
  if (map.empty()) {
    const t_path path = n_auxFolders::SystemFile(u"characters.ini");
    if (!path.IsEmpty()) loadDict(path.sz(), map);
  }
  for (int i = 0; i < count; ++i) {
    const auto it = map.find(src[i]);
    dst[i] = it == map.end() ? src[i] : it->second;
  }
  return count;
}

int Jian2Fan(t_error& err, char16_t* out, int capacity, const char16_t* src, int length) {
  if (src == nullptr || out == nullptr || length < 0) return 0;
  const int count = simple_jian2fan(src, length, out, capacity, 0);
  t_traDict& dict = t_traDict::Instance();
  if (!dict.Load(err)) return count;
  std::vector<char16_t> work(src, src + length);
  work.push_back(0);
  std::vector<char16_t> match(static_cast<size_t>(capacity > 0 ? capacity : 1));
  // p ends the unmatched prefix. A match of l units rewrites out[p-l] to out[p-1] and moves p back
  // by l, so a 2-unit match at p 5 rewrites out[3] and out[4]. The loop stops at 1, which leaves
  // the first unit from the character pass.
  int p = length;
  while (p > 1) {
    const int l = dict.MatchPrefix(err, match.data(), capacity, work.data(), p);
    if (l > 0) {
      // A phrase that keeps the character pass has no units to copy.
      if (match[0] != 0) {
        for (int i = 0; i < l && i < capacity; ++i) out[p - l + i] = match[i];
      }
      p -= l;
    } else {
      --p;
    }
    work[static_cast<size_t>(p)] = 0;
  }
  return 0;
}

}  // namespace n_convertor
