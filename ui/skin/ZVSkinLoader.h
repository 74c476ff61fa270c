// The process-wide skin loader: it holds the views a skin restyles (the
// candidate view, the mode-state popup, the notification centre) and
// applies a JX skin by identifier, or a Mac-protocol or PC-protocol skin
// folder, to them. The views are handed in once by
// the input method's start-up and are not owned; each must outlive its
// slot or be replaced first. Main thread only; lock() serialises skin
// changes that span several calls (a check of the current skin).
#pragma once

#include "ZVCandiViewSettingProtocol.h"
#include "ZVHummingViewSettingProtocol.h"
#include "ZVNotifViewProtocol.h"
#include "ui/skin/data/ZVSkinError.h"

#include <QString>

#include <memory>
#include <mutex>

class ZVSkinLoader {
 public:
  // The built-in black look: the only skin that makes the popup dark.
  static constexpr const char* kBlackSkinID = "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457";

  // Made on first use, never freed.
  static ZVSkinLoader& defaultLoader();

  void setCandiView(ZVCandiViewSettingProtocol* view) { m_candiView = view; }
  ZVCandiViewSettingProtocol* candiView() const { return m_candiView; }
  void setHummingView(ZVHummingViewSettingProtocol* view) { m_hummingView = view; }
  ZVHummingViewSettingProtocol* hummingView() const { return m_hummingView; }
  void setNotifView(ZVNotifViewProtocol* view) { m_notifView = view; }
  ZVNotifViewProtocol* notifView() const { return m_notifView; }

  // The popup takes the dark style for the black id and the white style
  // for any other (a null id included); the candidate view gets the id.
  // Always true.
  bool loadJXSkinWithID(const QString& skinID);

  // Loads the skin folder `path`: a Mac skin when it holds a "Skin" folder
  // (then only a "skin.plist" directly in it counts), else a PC skin (a
  // "skin.ini" directly in `path`), names matched in any letter case. A PC
  // skin goes to the candidate view and returns the popup and the centre to
  // their built-in looks; a Mac skin's nodes go to all three. Each load
  // makes a new source loader for the folder, kept until the next folder
  // load. False without touching `error` when `path` is no folder; false
  // with the reader's error for a broken Mac skin, or "LoadSkinErr" 1010
  // when the folder has neither file.
  bool loadSkinAtPath(const QString& path, ZVSkinError* error, bool versionCheck);
  bool loadSkinAtPath(const QString& path, ZVSkinError* error) { return loadSkinAtPath(path, error, true); }

  // The source loader of the last folder load; null before one.
  std::shared_ptr<ZVSkinSourceLoader> currentSourceLoader() const { return m_sourceLoader; }

  std::recursive_mutex& lock() { return m_lock; }

 private:
  ZVSkinLoader() = default;

  ZVCandiViewSettingProtocol* m_candiView = nullptr;
  ZVHummingViewSettingProtocol* m_hummingView = nullptr;
  ZVNotifViewProtocol* m_notifView = nullptr;
  std::shared_ptr<ZVSkinSourceLoader> m_sourceLoader;
  std::recursive_mutex m_lock;
};
