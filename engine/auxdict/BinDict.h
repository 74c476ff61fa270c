// Loading and saving the image of a growable user table as a checked data
// file (fix-first words, quick-input usage records). The header class gives
// c_magic, a first field m_magic, Verify(), GetTotalSize() and
// MakeEmptyDataMem(). Free functions over caller memory; any thread, the
// caller serialises access to the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "auxdict/t_smartBuffer.h"
#include "base/t_error.h"
#include "base/t_fileBuffer.h"
#include "base/t_path.h"

using t_binDictAlloc = void* (*)(std::size_t);

// Reads the image at path into memory from alloc; a missing file gives the
// header's empty table of 32 items. The file's header must verify and the
// file must hold the whole image it describes.
template <typename THeader>
bool BinDictLoad(t_error& err, const t_path& path, unsigned char*& image, unsigned long& size, t_binDictAlloc alloc) {
  image = nullptr;
  size = 0;
  t_fileBufferRead in;
  if (!in.Open(err, path, nullptr, t_fileBufferRead::e_verifyBlock)) {
    if (path.FileExists()) return err << u"加载数据" << path.sz() << u"失败";
    if (!THeader::MakeEmptyDataMem(32, image, size, alloc)) return err << u"创建初始的空数据失败";
    return t_error::SUCCEED();
  }
  t_smartBuffer head(sizeof(THeader));
  if (head.Get() == nullptr) return err << u"分配内存失败";
  if (!in.Read(err, head.Get(), sizeof(THeader))) return err << u"加载文件头部失败";
  THeader h;
  std::memcpy(&h, head.Get(), sizeof h);
  if (h.m_magic != THeader::c_magic) return err << u"数据版本号错误";
  if (!h.Verify()) return err << u"头部数据关系错误";
  const unsigned long total = h.GetTotalSize();
  // A header may describe more than the file holds: never allocate for it.
  if (total > in.GetFileSize()) return err << u"加载数据内容失败";
  image = static_cast<unsigned char*>(alloc(total));
  if (image == nullptr) return err << u"为加载的数据申请内存失败";
  std::memcpy(image, &h, sizeof h);
  if (!in.Read(err, image + sizeof h, total - sizeof h)) return err << u"加载数据内容失败";
  size = total;
  return t_error::SUCCEED();
}

// Writes exactly the image's total size to path, through a side file.
template <typename THeader>
bool BinDictSave(t_error& err, const unsigned char* image, unsigned long length, const t_path& path) {
  if (reinterpret_cast<uintptr_t>(image) < 256) return err << u"数据的内存基地址错误";
  if (length < sizeof(THeader)) return err << u"欲保存的数据容量与头部数据不一致";
  THeader h;
  std::memcpy(&h, image, sizeof h);
  if (!h.Verify()) return err << u"欲保存的数据头部尺寸关系错误";
  if (length < h.GetTotalSize()) return err << u"欲保存的数据容量与头部数据不一致";
  t_fileBufferWrite out;
  if (!out.Write(err, image, h.GetTotalSize()) || !out.Close(err, path)) return err << u"保存数据文件失败";
  return t_error::SUCCEED();
}
