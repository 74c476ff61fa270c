// What the input method does when it ends (SIGTERM, SIGINT, the end of the
// session): the user dictionary is pruned and saved, and the user's data
// is deleted when the uninstaller asked for it. One instance per process;
// main thread only.
#pragma once

class ZevraInputDelegate {
 public:
  static ZevraInputDelegate& sharedInstance();

  static void setFlagDeleteUserInfo();
  void iCloudSyncStart() {}
  // Removes the per-user folder; true when nothing failed.
  bool DeleteUserInfo();
  // Runs the end-of-program steps; always answers that the program may end.
  bool applicationShouldTerminate();

 private:
  ZevraInputDelegate() = default;
};
