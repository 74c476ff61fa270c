// The cloud indicator in the full panel's top-right corner: the circle
// (ZVCircleView) while the cloud agent is asked, then the result image.
// Its frame is kept in the panel's y-up points (the layout engine reads it
// with logout and places it). Main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

#include <QLabel>
#include <QWidget>

class ZVCircleView;

class ZVEnHelperCloudView : public QWidget {
 public:
  explicit ZVEnHelperCloudView(QWidget* parent = nullptr);
  ~ZVEnHelperCloudView() override;

  void setDataSource(ZVEnHelperDataSourceProtocol* dataSource) { m_dataSource = dataSource; }

  // Follows the data source's cloud status: false (and an empty frame)
  // without one, true otherwise.
  bool updateView();
  // The view's frame, in its parent's y-up points.
  JXRect logout() const { return m_frame; }
  // Sets the frame and places the widget in its parent.
  void setFrame(const JXRect& frame);
  // Swaps the circle for the result image, keeping the top-right corner.
  void animationEnd();

  ZVCircleView* animationView() const { return m_animationView; }
  QLabel* imageView() const { return m_imageView; }

 private:
  ZVEnHelperDataSourceProtocol* m_dataSource = nullptr;
  ZVCircleView* m_animationView;
  QLabel* m_imageView;
  JXRect m_imageFrame{0, 0, 76, 49};
  JXRect m_frame;
  int m_observer = 0;
};
