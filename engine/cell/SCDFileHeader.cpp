#include "cell/SCDFileHeader.h"

bool SCDFileHeader::CountsValid() const {
  const int32_t counts[] = {headSize,    flatCount,  reserved96,     reserved100,  attachedCount, reserved108,
                            reserved112, groupCount, groupWordCount, groupPysSize, groupWordSize};
  for (int32_t c : counts)
    if (c < 0) return false;
  return true;
}

void SCDFileHeader::TerminateTexts() {
  name[c_nameUnits - 1] = 0;
  type[c_nameUnits - 1] = 0;
  desc[c_descUnits - 1] = 0;
  examples[c_descUnits - 1] = 0;
}
