// Loads a plug-in module of the input method (ZVPlugInInterface.h): only
// the module named after the principal class, only from the plug-in folder
// (JXFolders::plugIns()), and only when it offers the asked interface.
// Main thread only.
#pragma once

#include <QString>

// A new instance of `interfaceId` from "<plug-in folder>/<className>.so";
// null when the file is missing, lies outside the folder (a link leading
// elsewhere), does not load, exports no factory, or its factory answers
// null for that id. A module that gave an instance stays loaded for the
// life of the process; any other is unloaded again. Nothing is kept
// between calls, so a failed look-up is made afresh the next time.
void* ZVLoadPlugIn(const QString& className, const char* interfaceId);

// The module file ZVLoadPlugIn would open for `className` (it may not exist).
QString ZVPlugInPath(const QString& className);
