/*
 * Keeps the process-wide skin folder and answers file lookups against it, and turns the installed
 * font choice into a QFont through the font table.
 */
#include "ZVSkinPathHelper.h"

#include "platform/draw/JXFonts.h"

#include <QFileInfo>

ZVSkinPathHelper* ZVSkinPathHelper::defaultHelper() {
  static ZVSkinPathHelper* const helper = new ZVSkinPathHelper();
  return helper;
}

bool ZVSkinPathHelper::fileExistInSkin(const QString& name) const {
  if (m_pathToSkin.isNull()) return false;
  return QFileInfo::exists(m_pathToSkin + u'/' + name);
}

std::optional<QFont> ZVSkinCheckPreferedFont() {
  const std::optional<ZVSkinFontChoice> choice = ZVSkinPreferedFontChoice();
  // A missing choice or a size of 0 or less gives no font rather than a zero-sized one.
  if (!choice || choice->pointSize < 1) return std::nullopt;
  return JXFont(choice->name, choice->pointSize);
}
