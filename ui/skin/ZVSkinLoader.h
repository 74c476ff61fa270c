// The process-wide skin loader: it holds the views a skin restyles (the
// candidate view, the mode-state popup, the notification centre) and
// applies a JX skin by identifier to them. The views are handed in once by
// the input method's start-up and are not owned; each must outlive its
// slot or be replaced first. Main thread only; lock() serialises skin
// changes that span several calls (a check of the current skin).
#pragma once

#include "ZVCandiViewSettingProtocol.h"
#include "ZVHummingViewSettingProtocol.h"
#include "ZVNotifViewProtocol.h"

#include <QString>

#include <mutex>

class ZVSkinLoader {
 public:
  // The built-in black look: the only skin that makes the popup dark.
  static constexpr const char* kBlackSkinID = "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457";

  // Made on first use, never freed.
  static ZVSkinLoader& defaultLoader();

  void setCandiView(ZVCandiViewSettingProtocol* view) { candiView_ = view; }
  ZVCandiViewSettingProtocol* candiView() const { return candiView_; }
  void setHummingView(ZVHummingViewSettingProtocol* view) { hummingView_ = view; }
  ZVHummingViewSettingProtocol* hummingView() const { return hummingView_; }
  void setNotifView(ZVNotifViewProtocol* view) { notifView_ = view; }
  ZVNotifViewProtocol* notifView() const { return notifView_; }

  // The popup takes the dark style for the black id and the white style
  // for any other (a null id included); the candidate view gets the id.
  // Always true.
  bool loadJXSkinWithID(const QString& skinID);

  std::recursive_mutex& lock() { return lock_; }

 private:
  ZVSkinLoader() = default;

  ZVCandiViewSettingProtocol* candiView_ = nullptr;
  ZVHummingViewSettingProtocol* hummingView_ = nullptr;
  ZVNotifViewProtocol* notifView_ = nullptr;
  std::recursive_mutex lock_;
};
