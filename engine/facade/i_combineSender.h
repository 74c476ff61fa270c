// i_combineSender: what the user-dictionary merge thread reports to. The
// input method's sync object implements it and must outlive the thread; all
// calls arrive on the merge thread, never while the engine lock is held, so
// a receiver may post them to its main loop or call into the engine.
#pragma once

#include <string>

class i_combineSender {
 public:
  virtual ~i_combineSender() = default;

  // The path of the downloaded user dictionary; empty when there is none.
  virtual std::u16string getUserDictPath() = 0;
  // The .combin file is ready to be uploaded.
  virtual void sendUploadFileNotification() = 0;
  // The downloaded copy was unusable: forget the checksum of the last
  // merged copy.
  virtual void sendResetCombinMD5Notification() = 0;
  // Nothing needs uploading.
  virtual void sendNoNeedUploadNotification() = 0;
  // The merge failed; nothing is uploaded.
  virtual void sendNoNeedUploadErrorNotification() = 0;
  // The backup of the local user dictionary failed; nothing is uploaded.
  virtual void sendLocalDictBackupErrorNotification() = 0;
};
