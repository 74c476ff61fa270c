/*
 * Reads and writes the four padding values of a skin. The QVariant constructor parses a comma
 * string in top, right, bottom, left order through ZVSkinIntOfText. The factory fills the same
 * fields from arguments given left first, and dStr writes them back in the parsed order.
 */
#include "ZVSkinPadding.h"

#include "ZVSkinPlistValues.h"

#include <QStringList>

ZVSkinPadding::ZVSkinPadding(const QVariant& dataStr) {
  if (dataStr.typeId() != QMetaType::QString) return;
  const QStringList parts = dataStr.toString().split(u',');
  if (parts.size() != 4) return;
  // Each part goes through the lenient reader, so " 5px" gives 5 and "x" gives 0.
  topPadding = ZVSkinIntOfText(parts[0]);
  rightPadding = ZVSkinIntOfText(parts[1]);
  bottomPadding = ZVSkinIntOfText(parts[2]);
  leftPadding = ZVSkinIntOfText(parts[3]);
}

// Arguments come in left, right, top, bottom order but are stored by side, so
// skinPaddingWithLeft(1, 2, 3, 4) makes dStr write "3,2,4,1".
std::shared_ptr<ZVSkinPadding> ZVSkinPadding::skinPaddingWithLeft(int32_t left, int32_t right, int32_t top,
                                                                  int32_t bottom) {
  auto padding = std::make_shared<ZVSkinPadding>();
  padding->topPadding = top;
  padding->rightPadding = right;
  padding->bottomPadding = bottom;
  padding->leftPadding = left;
  return padding;
}

QString ZVSkinPadding::dStr() const {
  return QString::asprintf("%d,%d,%d,%d", topPadding, rightPadding, bottomPadding, leftPadding);
}
