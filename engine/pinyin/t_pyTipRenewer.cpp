/*
 * Loads the tip file into one malloc'd buffer. It reads the fixed header, checks its magic and
 * that the size the header implies fits in the file, reads the rest, and runs Verify over the
 * whole image before handing it over. Verify rechecks the header on the bytes alone and bounds
 * each item's lstrings and tip.
 */
#include "pinyin/t_pyTipRenewer.h"

#include <cstdlib>
#include <cstring>

#include "base/lstring.h"
#include "base/t_file.h"
#include "pinyin/t_pyTipHeader.h"
#include "pinyin/t_pyTipItem.h"

t_pyTipRenewer::t_pyTipRenewer(const char16_t* mutexName)
    : t_renewerStaticMemAdp(c_fileName, false), m_mutex(mutexName) {}

bool t_pyTipRenewer::Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) {
  // The outputs are reset first, so every failure path leaves the caller with null and 0.
  data = nullptr;
  size = 0;
  t_fileRead file;
  if (!file.Open(err, path)) {
    err << (path.FileExists() ? u"加载失败：打不开文件" : u"加载失败：文件不存在");
    return err << path.sz();
  }
  t_pyTipHeader header{};
  if (!file.Read(err, reinterpret_cast<unsigned char*>(&header), sizeof header))
    return err << u"加载错音提示文件头部失败";
  if (!header.CheckVersion(err)) return err << u"错音提示头部数据关系错误";
  const uint64_t total = header.GetTotalSize();
  // The file must still hold everything past the header. A zero total from negative counts fails
  // the first test.
  if (total < sizeof header || total > file.GetRemain() + sizeof header) return err << u"错音提示头部数据关系错误";
  auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
  if (buffer == nullptr) return err << u"为加载错音提示申请内存失败";
  // The header already read goes first, so the buffer is the complete file image that Verify
  // expects.
  std::memcpy(buffer, &header, sizeof header);
  if (!file.Read(err, buffer + sizeof header, static_cast<unsigned long>(total - sizeof header)) ||
      !Verify(err, buffer, static_cast<unsigned long>(total))) {
    std::free(buffer);
    return err << u"加载错音提示文件内容失败";
  }
  data = buffer;
  size = static_cast<unsigned long>(total);
  return t_error::SUCCEED();
}

bool t_pyTipRenewer::Verify(t_error& err, const unsigned char* data, unsigned long size) {
  if (size < sizeof(t_pyTipHeader)) return t_error::FAIL();
  t_pyTipHeader header{};
  std::memcpy(&header, data, sizeof header);
  if (!header.CheckVersion(err) || header.GetTotalSize() == 0 || header.GetTotalSize() > size) return t_error::FAIL();
  // The tip block starts after the header and itemCount items of 36 bytes each.
  const unsigned char* tips = data + sizeof header + sizeof(t_pyTipItem) * static_cast<size_t>(header.itemCount);
  const int64_t tipBytes = header.tipBytes;
  for (int i = 0; i < header.itemCount; ++i) {
    t_pyTipItem item{};
    std::memcpy(&item, data + sizeof header + sizeof item * static_cast<size_t>(i), sizeof item);
    if (n_lstring::GetCBLen(item.reading) > t_pyTipItem::c_maxPayload ||
        n_lstring::GetCBLen(item.word) > t_pyTipItem::c_maxPayload)
      return t_error::FAIL();
    // The tip's length word and payload lie inside the tip block.
    if (item.tipOffset < 0 || item.tipOffset + 2 > tipBytes) return t_error::FAIL();
    // E.g. with tipBytes 40 and offset 30, the length word ends at 32, so the payload may take at
    // most 8 bytes.
    if (item.tipOffset + 2 + n_lstring::GetCBLen(tips + item.tipOffset) > tipBytes) return t_error::FAIL();
  }
  return t_error::SUCCEED();
}
