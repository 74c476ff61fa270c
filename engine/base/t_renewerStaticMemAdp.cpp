/*
 * Reads a read-only dictionary image from the user's copy or the system dictionary folder.
 * PrepareLoadPath must run first: it picks the user's copy when one is preferred and present, or
 * else the system folder's file. Load then reads that path through the subclass's path overload.
 * On failure it frees the partial buffer and deletes a user copy, so the next PrepareLoadPath
 * falls back to the system file.
 */
#include "base/t_renewerStaticMemAdp.h"

#include <cstdlib>

#include "base/ZVos.h"
#include "base/t_userHooks.h"

t_renewerStaticMemAdp::t_renewerStaticMemAdp(const char16_t* fileName, bool preferAccountCopy)
    : m_fileName(fileName), m_preferAccountCopy(preferAccountCopy) {}

bool t_renewerStaticMemAdp::PrepareLoadPath(t_error&) {
  // Cleared first so that a fall-back to the system path can never lead DeleteFileIfFailFromUsr to
  // delete that file.
  m_loadedFromAccount = false;
  if (m_preferAccountCopy) {
    m_loadPath = t_userHooks::GetUserFile(m_fileName);
    if (!m_loadPath.IsEmpty() && m_loadPath.FileExists()) {
      m_loadedFromAccount = true;
      return t_error::SUCCEED();
    }
  }
  const char16_t* system = ZVGetSystemDictPath();
  if (system == nullptr) {
    m_loadPath.Reset();
    return t_error::FAIL();
  }
  m_loadPath = t_path(system, m_fileName);
  return t_error::SUCCEED();
}

bool t_renewerStaticMemAdp::Load(t_error& err, unsigned char*& data, unsigned long& size) {
  data = nullptr;
  size = 0;
  if (Load(err, m_loadPath, data, size)) return t_error::SUCCEED();
  std::free(data);
  data = nullptr;
  size = 0;
  DeleteFileIfFailFromUsr();
  return t_error::FAIL();
}

bool t_renewerStaticMemAdp::IsFull(const unsigned char*, unsigned long) { return false; }

bool t_renewerStaticMemAdp::ReLayoutMem(t_error& err, const unsigned char*, unsigned long, unsigned char*,
                                        unsigned long) {
  return err << u"错误：静态共享内存的重整函数被调用";
}

void t_renewerStaticMemAdp::DeleteFileIfFailFromUsr() {
  if (m_loadedFromAccount) m_loadPath.DeleteFile_IgnoreError();
}
