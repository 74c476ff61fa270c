/*
 * Header checks for the tip file: the magic comparison, and the total byte size that the header's
 * counts imply.
 */
#include "pinyin/t_pyTipHeader.h"

#include "base/crt_format.h"
#include "pinyin/t_pyTipItem.h"

bool t_pyTipHeader::CheckVersion(t_error& err) const {
  if (magic == c_magic) return t_error::SUCCEED();
  char16_t text[96] = {};
  crt_swprintf(text, 96, u"错音提示数据版本不匹配：原始%d, 期待%d", static_cast<int>(magic), static_cast<int>(c_magic));
  return err << text;
}

uint64_t t_pyTipHeader::GetTotalSize() const {
  if (itemCount < 0 || tipBytes < 0) return 0;
  // E.g. 3 items and 40 tip bytes give 16 + 3 * 36 + 40 = 164.
  return sizeof(t_pyTipHeader) + sizeof(t_pyTipItem) * static_cast<uint64_t>(itemCount) +
         static_cast<uint64_t>(tipBytes);
}
