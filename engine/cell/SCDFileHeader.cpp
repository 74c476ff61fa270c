#include "cell/SCDFileHeader.h"

#include <initializer_list>

bool SCDFileHeader::CountsValid() const {
  const int32_t counts[] = {headSize,    flatCount,  reserved96,     reserved100,  attachedCount, reserved108,
                            reserved112, groupCount, groupWordCount, groupPysSize, groupWordSize};
  for (int32_t c : counts)
    if (c < 0) return false;
  return true;
}

bool SCDFileHeader::CountsFit(uint64_t bodyBytes) const {
  if (!CountsValid()) return false;
  // Smallest records: a grouped word is its two length fields (the group
  // heads come on top), a flat record its 17-byte head and two lstring
  // lengths, a deleted word its unit count, an attached record its 6-byte
  // head and the key's length.
  constexpr uint64_t c_minGroupWord = 4;
  constexpr uint64_t c_minGroup = 4;
  constexpr uint64_t c_minFlat = 17 + 2 + 2;
  constexpr uint64_t c_minDelWord = 2;
  constexpr uint64_t c_minAttached = 6 + 2;
  const auto n = [](int32_t count) { return count > 0 ? static_cast<uint64_t>(count) : 0; };
  const uint64_t least = c_minGroupWord * n(groupWordCount) + c_minFlat * n(flatCount) +
                         c_minDelWord * n(delWordCount) + c_minAttached * n(attachedCount);
  if (least > bodyBytes) return false;
  // The group count and the byte totals of the grouped section describe
  // parts of the body too; the reserved counts count something of at least
  // a byte each.
  if (c_minGroup * n(groupCount) > bodyBytes || n(groupPysSize) > bodyBytes || n(groupWordSize) > bodyBytes)
    return false;
  for (int32_t c : {reserved96, reserved100, reserved108, reserved112})
    if (n(c) > bodyBytes) return false;
  return true;
}

void SCDFileHeader::TerminateTexts() {
  name[c_nameUnits - 1] = 0;
  type[c_nameUnits - 1] = 0;
  desc[c_descUnits - 1] = 0;
  examples[c_descUnits - 1] = 0;
}
