/*
 * Every kind first refuses an empty name or one holding a NUL byte. FileName then checks length,
 * dot names and slashes. RelativePath walks each '/'-separated part looking for "..". SkinId
 * checks length and a fixed ASCII character set.
 */
#include "platform/limits/JXSafeName.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxFileName = 255;       // NAME_MAX
constexpr std::size_t kMaxRelativePath = 1024;  // well within PATH_MAX with a folder before it
constexpr std::size_t kMaxSkinId = 64;

bool isSkinIdChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '{' ||
         c == '}' || c == '-';
}

}  // namespace

bool JXIsSafeName(std::string_view name, JXNameKind kind) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  switch (kind) {
    case JXNameKind::FileName:
      return name.size() <= kMaxFileName && name != "." && name != ".." && name.find('/') == std::string_view::npos;
    case JXNameKind::RelativePath: {
      if (name.size() > kMaxRelativePath || name.front() == '/') return false;
      std::size_t start = 0;
      // The loop runs while start <= size, so it also visits the empty part after a trailing
      // slash. Once no slash is left, find gives npos and min clamps end to size. start then
      // becomes size + 1 and the loop ends; "img/.." yields "img" then "..".
      while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
      }
      return true;
    }
    case JXNameKind::SkinId:
      if (name.size() > kMaxSkinId) return false;
      for (char c : name)
        if (!isSkinIdChar(c)) return false;
      return true;
  }
  return false;
}
