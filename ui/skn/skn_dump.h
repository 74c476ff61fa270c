// Tools that look into a skin's compound document: copy its streams into a
// folder as files, print its directory tree, print one stream in hexadecimal.
// SKN_DumpSknFile and SKN_DumpJpysFile (skn_api.h) are built on them.
#ifndef JX_UI_SKN_SKN_DUMP_H
#define JX_UI_SKN_SKN_DUMP_H

#include <string>

#include "ui/skn/pole.h"

// Writes every stream below the directory `dirPath` (ending in "/") to the
// file of the same name below `outPath` (ending in "/"), storages as
// folders. No folder is created: a stream whose folder does not exist is
// passed over, and so is every entry whose name could lead out of `outPath`
// (empty, ".", "..", or holding "/" or a zero byte).
void extractResource(POLE::Storage* storage, const std::string& dirPath, const std::string& outPath);
// Copies the stream at `streamPath` into the file `filePath` (0600, created
// or truncated). Nothing is created when the stream does not open.
void extract(POLE::Storage* storage, const std::string& streamPath, const std::string& filePath);
// Prints the tree below the directory `path` (ending in "/") to standard
// output: one line per entry, four spaces of indentation per level, a
// stream's size in brackets.
void visit(int level, POLE::Storage* storage, const std::string& path);
// Prints the stream at `streamPath` to standard output, 16 bytes a line: each
// byte as "%02x ", four spaces, then the bytes 32 to 127 as themselves and
// the others as ".".
void dump(POLE::Storage* storage, const std::string& streamPath);

#endif  // JX_UI_SKN_SKN_DUMP_H
