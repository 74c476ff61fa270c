// Places the parts of the English helper's full panel and computes its
// frame: the rows above the separator, the page buttons and the view-state
// switch below it, the cloud indicator in the top-right corner. All
// rectangles are in the panel's y-up points. Main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

class ZVEnHelperLayoutEngine {
 public:
  // Answers the panel's frame; empty when there are neither rows nor a
  // cloud status.
  JXRect layoutEverything();
  // Gives the parts their frames and the panel its own, or hides an empty
  // panel.
  void updateView();

  ZVEnHelperViewProtocol* enHelperView() const { return m_enHelperView; }
  void setEnHelperView(ZVEnHelperViewProtocol* view) { m_enHelperView = view; }

  JXRect pageDownRect() const { return m_pageDownRect; }
  JXRect pageUpRect() const { return m_pageUpRect; }
  JXRect textRect() const { return m_textRect; }
  JXRect cloudRect() const { return m_cloudRect; }
  JXRect stateBtnRect() const { return m_stateBtnRect; }
  JXRect wholeRect() const { return m_wholeRect; }

 private:
  JXRect m_pageDownRect, m_pageUpRect, m_textRect, m_cloudRect, m_stateBtnRect, m_wholeRect;
  ZVEnHelperViewProtocol* m_enHelperView = nullptr;
};
