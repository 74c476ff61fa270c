// The folder of the skin being read, shared by the process: image nodes ask
// it whether their files are there while they are built. Set it to the
// skin's "Skin" folder before building a skin's nodes; nodes already built
// keep what they found. Read and written on the thread that builds skins.
//
// ZVSkinCheckPreferedFont: the font the user chose for the candidate window,
// as the current conversion engine holds it. Only the input method has an
// engine; it installs the provider at start-up (ZVSkinPreferedFont.h).
// Without one (the preferences program, the data converter) there is no font.
#pragma once

#include "ZVSkinPreferedFont.h"

#include <QFont>
#include <QString>

#include <optional>

class ZVSkinPathHelper {
 public:
  // The one instance of the process, made on first use.
  static ZVSkinPathHelper* defaultHelper();

  ZVSkinPathHelper(const ZVSkinPathHelper&) = delete;
  ZVSkinPathHelper& operator=(const ZVSkinPathHelper&) = delete;

  // Null until set.
  const QString& pathToSkin() const { return m_pathToSkin; }
  void setPathToSkin(const QString& path) { m_pathToSkin = path; }

  // True when a file or folder `name` is in the skin folder; always false
  // while no folder is set.
  bool fileExistInSkin(const QString& name) const;

 private:
  ZVSkinPathHelper() = default;
  QString m_pathToSkin;
};

// The current engine's candidate font, made by the font table at the chosen
// size; none without a provider, while the user keeps the dynamic font, or
// for a size below 1.
std::optional<QFont> ZVSkinCheckPreferedFont();
