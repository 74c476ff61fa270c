// The folder that holds every cross-process object of the engine for the
// current Unix user (named mutexes, named blocks, the version register):
// $XDG_RUNTIME_DIR/com.zevra.inputmethod.jx/, or /tmp/com.zevra.inputmethod.jx-<uid>/
// without XDG_RUNTIME_DIR. It is made with mode 0700 and used only while it is
// a real folder owned by us with that mode; files in it are opened without
// following links and made with mode 0600. When the /tmp folder is taken by
// someone else (a folder or a link that is not ours), a private folder
// /tmp/com.zevra.inputmethod.jx-<uid>-XXXXXX made with mkdtemp takes its
// place; its name is kept in the user's configuration folder
// ($XDG_CONFIG_HOME/JXInput/runtime-folder.<host>, one file per host since a
// home folder may be shared between machines), where every process of the
// user finds it. A folder that cannot be used is logged once, by name. The engine names objects with the
// prefix "/tmp/com.zevra.inputmethod.jx/"; LeafName maps such a name to its
// file in this folder, so no object ever lands in /tmp itself.
// An instance holds the opened folder; any thread may make one.
#pragma once

#include <string>
#include <string_view>

class ZVCrossProcessDir {
 public:
  // The prefix with which the engine spells its object names.
  static constexpr std::string_view c_enginePrefix = "/tmp/com.zevra.inputmethod.jx/";

  // The folder's path, ending in '/'. Under XDG_RUNTIME_DIR whether or not
  // it exists yet; in /tmp it is made (or the fallback found or made).
  static std::string Path();
  // Tests put the /tmp folders under `root` (empty: /tmp again).
  static void SetTempRootForTesting(const std::string& root);

  // The file name, inside the folder, of an engine object name (UTF-8): the
  // part after c_enginePrefix, after "/tmp/", or a bare name as it is. False
  // for any other path and for names that are empty, "." or "..", too long,
  // or still contain a '/'.
  static bool LeafName(std::string_view name, std::string* leaf);

  // Opens the folder, making it when missing, and checks it; IsValid is false
  // when it is a link, not a folder, not ours, or open to others.
  ZVCrossProcessDir();
  ~ZVCrossProcessDir();
  ZVCrossProcessDir(const ZVCrossProcessDir&) = delete;
  ZVCrossProcessDir& operator=(const ZVCrossProcessDir&) = delete;

  bool IsValid() const { return m_fd >= 0; }

  // Opens an existing object file read-write; -1 when it is missing (errno
  // ENOENT), a link, not a regular file or not ours.
  int OpenExisting(const std::string& leaf) const;
  // Makes a new empty file of mode 0600 under a fresh temporary name, which
  // it stores in *tempLeaf; -1 on failure.
  int CreateTemp(std::string* tempLeaf) const;
  // Gives the temporary file the name leaf and drops the temporary name.
  // Without replace it fails when leaf exists (errno EEXIST), so of two
  // processes publishing one name only the first succeeds; with replace it
  // swaps the new file in atomically. The temporary name is gone either way.
  bool Publish(const std::string& tempLeaf, const std::string& leaf, bool replace) const;
  // Removes a file of the folder; a missing one is not an error.
  void Remove(const std::string& leaf) const;

 private:
  int m_fd = -1;
};
