// The user-dictionary merge: joins the copy of the user dictionary that the
// cloud-sync agent downloaded with the local one, leaves the result in the
// side file "ruzu_usr_v1.bin.combin" of the current user's folder for the
// agent to upload, and tells the sender (i_combineSender) how it went.
// py_combine_user_dict runs it on a detached thread. Merges never overlap
// (they share the side files); each holds the engine lock (t_engineLock)
// while it works on the dictionary and releases it before it reports.
#pragma once

class i_combineSender;

namespace n_convertor {

// One whole merge on the calling thread. Ends with exactly one of the
// upload, no-need-upload, no-need-upload-error or backup-error notices
// (the reset-checksum notice may come before it); a failed step is never
// reported as an upload.
void CombineUserDict(i_combineSender* sender);

}  // namespace n_convertor
