/*
 * Resolves the current user's copy of a dictionary file and loads it through the subclass's Load,
 * retrying once after a failed load by moving the file into the backup folder. PrepareLoadPath
 * must run before Load, because Load reads m_loadPath, which PrepareLoadPath resets and refills.
 */
#include "base/t_renewerLoadAdp.h"

#include <cstdlib>

#include "base/ZVos.h"
#include "base/t_userHooks.h"

t_renewerLoadAdp::t_renewerLoadAdp(const char16_t* fileName, bool fallBackToSystem)
    : m_fileName(fileName), m_fallBackToSystem(fallBackToSystem) {}

bool t_renewerLoadAdp::GetFileNameOfCurrentAccount(t_error& err, t_path& path, bool fallBackToSystem) {
  path = t_userHooks::GetUserFile(m_fileName);
  if (path.IsEmpty()) return t_userHooks::NoUserFile(err, m_fileName);
  const char16_t* system = ZVGetSystemDictPath();
  // The system copy replaces the user's path only when the user's file is missing, so a broken
  // user file is still the one loaded.
  if (fallBackToSystem && system != nullptr && !path.FileExists()) path = t_path(system, m_fileName);
  return t_error::SUCCEED();
}

bool t_renewerLoadAdp::PrepareLoadPath(t_error& err) {
  m_loadPath.Reset();
  if (!GetFileNameOfCurrentAccount(err, m_loadPath, m_fallBackToSystem)) return err << u"数据路径无法判定";
  return t_error::SUCCEED();
}

bool t_renewerLoadAdp::LoadOnce(t_error& err, unsigned char*& data, unsigned long& size) {
  data = nullptr;
  size = 0;
  if (Load(err, m_loadPath, data, size)) return true;
  // A failed subclass Load may leave a buffer behind; freeing it here keeps a failure from handing
  // one back.
  std::free(data);
  data = nullptr;
  size = 0;
  return false;
}

bool t_renewerLoadAdp::Load(t_error& err, unsigned char*& data, unsigned long& size) {
  if (LoadOnce(err, data, size)) return t_error::SUCCEED();
  err << m_fileName << u"数据将被清空";
  // A second load follows whether or not the move succeeds; with the file moved away, it gives the
  // dictionary's empty image.
  m_loadPath.DeleteAndBackup(err);
  if (LoadOnce(err, data, size)) return t_error::SUCCEED();
  return err << u"加载" << m_loadPath.sz() << u"失败";
}
