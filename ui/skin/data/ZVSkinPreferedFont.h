// The hook through which the skin system learns the font the user chose for
// the candidate window. The font is held by the current conversion engine,
// which only the input method has: the input method installs a provider at
// start-up that answers from its engine; without one (the preferences
// program, the data converter) there is no chosen font. The provider hands
// back a name and a size, so a program that installs it needs nothing of
// Qt's GUI library; the skin views make the font (ZVSkinCheckPreferedFont).
#pragma once

#include <QString>

#include <functional>
#include <optional>

struct ZVSkinFontChoice {
  QString name;
  int pointSize = 0;
  bool operator==(const ZVSkinFontChoice&) const = default;
};

// Installs (or, with an empty function, removes) the provider. It answers
// none while the user keeps the dynamic font. Callable from any thread; the
// provider is called on the thread that asks.
void ZVSetSkinPreferedFontProvider(std::function<std::optional<ZVSkinFontChoice>()> provider);

// The provider's answer; none without a provider.
std::optional<ZVSkinFontChoice> ZVSkinPreferedFontChoice();
