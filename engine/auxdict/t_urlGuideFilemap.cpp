/*
 * Finds the URL guide file in the user manager's system folder. On an asynchronous load it reads
 * the file whole into a block taken from AllocateBuffer and records the byte count in m_size,
 * which GetContentSize reports. Each failure adds a message to err and returns that result.
 */
#include "auxdict/t_urlGuideFilemap.h"

#include "base/ZVos.h"
#include "base/n_crossProcessNames.h"
#include "base/t_fileBuffer.h"
#include "base/t_singleton.h"
#include "users/UserManager.h"

t_urlGuideFilemap::t_urlGuideFilemap()
    : t_filemapAsync(n_crossProcessNames::c_urlGuideBlock, t_versionReg::vrUrlGuide) {}

t_urlGuideFilemap* t_urlGuideFilemap::Instance() {
  return &t_singleton<t_urlGuideFilemap, e_singletonLife::untilDestroy>::Get();
}

bool t_urlGuideFilemap::GetSysFileName(t_error& err, t_path& path) {
  UserManager* users = UserManagerSingleton();
  if (users == nullptr) return err << u"获取用户数据管理器失败";
  t_path folder;
  if (!users->GetSysDir(folder)) return err << u"用户数据管理器获取系统路径失败";
  path = t_path(folder, u"ruzu_urlGuide.bin");
  if (path.IsEmpty()) return err << u"拼凑网址提示数据文件路径失败";
  return t_error::SUCCEED();
}

bool t_urlGuideFilemap::CBAsyncLoad(t_error& err) {
  t_path path;
  if (!GetSysFileName(err, path)) return err << u"获取网址提示数据路径失败";
  t_fileBufferRead in;
  // The file is opened with block verification, so the checks that this mode applies come before
  // any byte is copied.
  if (!in.Open(err, path, nullptr, t_fileBufferRead::e_verifyBlock)) return err << u"打开网址提示数据文件失败";
  // m_size is set before the checks, so after a refused empty file it reads 0.
  m_size = in.GetRemain();
  if (m_size == 0) return err << u"网址提示数据文件异常：尺寸过小";
  // The block is exactly the remaining size of the file, and Read fills all of it.
  unsigned char* block = AllocateBuffer(err, static_cast<int>(m_size));
  if (block == nullptr) return err << u"加载网址提示数据时申请内存失败";
  if (!in.Read(err, block, m_size)) return err << u"从文件读取网址提示数据失败";
  return t_error::SUCCEED();
}
