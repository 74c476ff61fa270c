// The English helper's full panel: the candidate rows, the page buttons,
// the view-state switch, the cloud indicator, the background, a separator
// and the credit line for the meanings. The layout engine places the parts;
// the panel draws in its own y-up points, flipped once (JXCanvas). Main
// thread only.
#pragma once

#include "ZVEnHelperLayoutEngine.h"
#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QWidget>

#include <functional>

class ZVEnHelperView : public QWidget, public ZVEnHelperViewProtocol, public ZVEnHelperDelegateProtocol {
 public:
  // The credit line while meanings are shown.
  static const QString kCreditLine;

  explicit ZVEnHelperView(QWidget* parent = nullptr);

  void setDataSource(ZVEnHelperDataSourceProtocol* dataSource);
  void setDelegate(ZVEnHelperUIDelegateProtocal* delegate) { m_delegate = delegate; }
  // Resizes the window to the panel's new size keeping its top edge (the
  // page buttons' paging).
  void setWindowResizer(std::function<void(double width, double height)> resize) { m_resizeWindow = std::move(resize); }

  // Lays the panel out again and redraws it.
  void updateView();
  // Hides the cloud indicator unless the view state is 1.
  void hideCloudViewIfNeed();

  // The buttons' actions.
  void pageUp();
  void pageDown();
  void pushDownState();

  // ZVEnHelperDelegateProtocol.
  void selectePromptAtIndex(qint32 index) override;
  void setPageUp(bool enabled) override;
  void setPageDown(bool enabled) override;
  void setpageHide(bool hidden) override;
  void addChineseCount() override;

  // ZVEnHelperViewProtocol.
  ZVEnHelperCloudView* cloudView() const override { return m_cloudView; }
  ZVStateBtn* pageUpBtn() const override { return m_pageUpBtn; }
  ZVStateBtn* pageDownBtn() const override { return m_pageDownBtn; }
  ZVEnHelperTextView* textView() const override { return m_textView; }
  QAbstractButton* stateBtn() const override { return m_stateBtn; }
  void setPanelFrame(const JXRect& frame) override;
  JXRect panelFrame() const override { return m_frame; }

  const ZVEnHelperLayoutEngine& layoutEngine() const { return m_currentEngine; }
  // The credit line drawn now (empty while no candidate has a meaning).
  QString creditLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paging(bool down);

  ZVEnHelperDataSourceProtocol* m_dataSource = nullptr;
  ZVEnHelperUIDelegateProtocal* m_delegate = nullptr;
  ZVEnHelperTextView* m_textView;
  ZVEnHelperCloudView* m_cloudView;
  ZVStateBtn* m_pageUpBtn;
  ZVStateBtn* m_pageDownBtn;
  QAbstractButton* m_stateBtn;
  ZVEnHelperLayoutEngine m_currentEngine;
  JXRect m_frame;
  QImage m_background;
  std::function<void(double, double)> m_resizeWindow;
};
