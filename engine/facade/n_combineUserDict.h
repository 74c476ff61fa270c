// The user-dictionary merge: joins the copy of the user dictionary that the
// cloud-sync agent downloaded with the local one, leaves the result in the
// side file "ruzu_usr_v1.bin.combin" of the current user's folder for the
// agent to upload, and tells the sender (i_combineSender) how it went.
// py_combine_user_dict runs it on a detached thread. Merges never overlap
// (they share the side files). A merge holds the engine lock (t_engineLock)
// for its two short steps on the live dictionary, the backup and the swap
// of the result, but not while it merges the two files; what is learned
// meanwhile is kept. It releases the lock before it reports.
#pragma once

class i_combineSender;

namespace n_convertor {

// One whole merge on the calling thread. Ends with exactly one of the
// upload, no-need-upload, no-need-upload-error or backup-error notices
// (the reset-checksum notice may come before it); a failed step is never
// reported as an upload.
void CombineUserDict(i_combineSender* sender);

// Tests: runs between the merge of the files and the swap, without the
// engine lock. Null: nothing runs.
void SetAfterFileMergeForTest(void (*hook)());

}  // namespace n_convertor
