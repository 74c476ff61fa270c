// The four-sided padding of a skin description, written "top,right,bottom,left".
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class ZVSkinPadding {
 public:
  ZVSkinPadding() = default;
  // A string of exactly four components gives top, right, bottom and left by
  // their integer values; anything else (another count, a value that is not
  // a string) gives all four 0.
  explicit ZVSkinPadding(const QVariant& dataStr);
  static std::shared_ptr<ZVSkinPadding> skinPaddingWithLeft(int32_t left, int32_t right, int32_t top, int32_t bottom);

  // "%d,%d,%d,%d" of top, right, bottom and left.
  QString dStr() const;

  int32_t topPadding = 0;
  int32_t rightPadding = 0;
  int32_t bottomPadding = 0;
  int32_t leftPadding = 0;

  friend bool operator==(const ZVSkinPadding&, const ZVSkinPadding&) = default;
};
