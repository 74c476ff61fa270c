// Removing a file or a folder tree without ever following a symbolic link:
// a link is removed as a link and its target is left alone, wherever it
// points. Plain C++ and POSIX (the root helper uses it too); any thread.
#pragma once

#include <string>
#include <vector>

// Removes what is at `path` (file, link or folder with everything inside).
// True when nothing is left there (a missing path included).
bool JXRemoveTree(const std::string& path);

// The removal the root helper performs: each of `paths` that is a safe
// install path under `prefix` (see JXIsRemovableInstallPath) is removed;
// the others are skipped. True when every path was safe and removed.
bool JXRemoveInstallPaths(const std::vector<std::string>& paths, const std::string& prefix,
                          const std::vector<std::string>& sharedFolders);

// Whether `path` may be removed as part of the installation under
// `prefix`: absolute, in plain form (no ".", "..", empty component or
// trailing "/"), strictly inside `prefix`, and neither one of
// `sharedFolders` nor a folder holding one of them or another of `paths`.
bool JXIsRemovableInstallPath(const std::string& path, const std::string& prefix, const std::vector<std::string>& paths,
                              const std::vector<std::string>& sharedFolders);

// Where the desktop installer links the installation into the frameworks'
// own folders, below `root` ("" for this system): IBus's component folder
// and Fcitx 5's addon library folders (/usr/lib/fcitx5 and
// /usr/lib/<folder>/fcitx5).
std::vector<std::string> JXFrameworkLinkPaths(const std::string& root);

// Removes each of `links` that is a symbolic link to one of `paths` or to
// something inside one of them (the link itself, never its target); any
// other file or link there is not ours and stays. True when none of ours is
// left.
bool JXRemoveFrameworkLinks(const std::vector<std::string>& links, const std::vector<std::string>& paths);
