// Whether a name that comes from outside (a skin's file, a skin package's
// id, a stream of a skin document, a description's image name) may be
// joined to a folder: the one test every caller uses, so a name refused in
// one place is refused in all. Names are UTF-8 (QString callers pass
// toStdString()).
#pragma once

#include <string_view>

enum class JXNameKind {
  // One entry of a folder: not "." or "..", no "/", at most 255 bytes.
  FileName,
  // A path inside a folder: not absolute, no ".." part, at most 1024 bytes
  // ("img/a.png", "./a.png" and "a//b.png" stay inside; "../a.png" and
  // "/etc/a.png" do not).
  RelativePath,
  // A skin's id, which becomes the file name "<id>.skn": 1 to 64 of
  // A-Z a-z 0-9 "_" "{" "}" "-", the whole string (so a trailing line feed
  // is refused, not taken as the end of the id).
  SkinId,
};

// True when `name` is safe as `kind`. Every kind refuses the empty name and
// a NUL byte (which would end the name early in the file system's calls).
bool JXIsSafeName(std::string_view name, JXNameKind kind);
