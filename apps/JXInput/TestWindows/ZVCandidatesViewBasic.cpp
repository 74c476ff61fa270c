/*
 * Gives each candidate view a heap-held skin record when it is built, and makes its picture
 * decoder only on the first decoder() call.
 */
#include "ZVCandidatesViewBasic.h"

#include "ui/anim/AnimFileDecoder.h"

ZVCandidatesViewBasic::ZVCandidatesViewBasic(QWidget* parent)
    : QWidget(parent), m_skinSetting(std::make_unique<_ZVSkinSetting>()) {}

ZVCandidatesViewBasic::~ZVCandidatesViewBasic() = default;

AnimFileDecoder& ZVCandidatesViewBasic::decoder() {
  if (!animDecoder) animDecoder = std::make_unique<AnimFileDecoder>();
  return *animDecoder;
}
