// File helpers of the skin packages.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Removes whatever is at `path`: a folder with its content, or a file or
// link (a link is removed, never followed). True when nothing is there
// afterwards.
bool ZVSkinRemovePath(const QString& path);

// Makes the folder `path` with its missing parents; the folders it makes are
// private to the user (0700). True when the folder is there afterwards.
bool ZVSkinMakePrivateFolder(const QString& path);

// Renames `from` over `to` (a file, or a folder over a folder). A folder in
// the place of `to` is exchanged with `from` and removed afterwards. True
// when `from` is in place.
bool ZVSkinRenameOver(const QString& from, const QString& to);

// The bytes of a skin description (skin.plist) at `path`: none when it is no
// regular file, cannot be read or is larger than a description can be
// (16 MiB). Reads only what the file holds.
std::optional<QByteArray> ZVSkinReadDescriptionBytes(const QString& path);
