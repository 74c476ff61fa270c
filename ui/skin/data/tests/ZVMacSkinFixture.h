// A Mac-protocol skin folder for tests: <folder>/Skin/skin.plist with every
// section (candidate window with background, text, page buttons and two
// decorations; banner; two status tips; two mode popups; author and
// additional information) and the PNG images it names, most with "@2x"
// twins. The page-down image has no twin, and one decoration names a
// default image ("deco_def.png") that is not there.
#pragma once

#include <QString>
#include <QVariantMap>

namespace jxskinfixture {

// The description the fixture writes.
QVariantMap MacSkinDescription();

// Writes the skin under `folder` (made if missing) and answers its "Skin"
// folder; an empty string when something could not be written.
QString WriteMacSkin(const QString& folder, const QVariantMap& description = MacSkinDescription());

// The image files of the fixture, relative to the "Skin" folder.
QStringList MacSkinImageNames();

}  // namespace jxskinfixture
