// The per-user folders of the input method and of its sibling product, and
// the files named relative to them. Values are computed once per process
// and kept; any thread.
#pragma once

#include <QString>

QString ZVGetUserLibAppSupportFolder();  // created on first call
QString GetUserImPath();                 // the same with "/" appended
QString GetAddressBookFilePath();        // peopleArray.book in the per-user folder
QString ZVGetWBUserLibAppSupportFolder();
QString GetWBUserImPath();

// The size of the file at `path` (a leading "~" is the home folder), 0 when
// it does not exist or cannot be read.
qint64 GetFileSize(const QString& path);
