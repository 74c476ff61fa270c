// The interfaces between the English helper's views, its data source and its
// controller: the views read the helper's state through the data source,
// tell the controller what the user chose through the UI delegate, and the
// panel answers its page buttons and parts through the last two.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

class QAbstractButton;
class ZVEnHelperCloudView;
class ZVEnHelperTextView;
class ZVStateBtn;

class ZVEnHelperDataSourceProtocol {
 public:
  virtual ~ZVEnHelperDataSourceProtocol() = default;
  virtual QList<QVariantMap> candPrompts() const = 0;
  virtual QString leftEnStr() const = 0;
  virtual QString midEnStr() const = 0;
  virtual qint32 selectedCandIndex() const = 0;
  virtual void setSelectedCandIndex(qint32 index) = 0;
  virtual bool isPlayCloud() const = 0;
  virtual void setPlayCloud(bool play) = 0;
  virtual bool pageUp() = 0;
  virtual bool pageDown() = 0;
  virtual qint32 getCloudCandidateStatus() const = 0;
  virtual bool isPreferredView() const = 0;
  virtual void setPreferredView(bool preferred) = 0;
  virtual int viewState() const = 0;
  virtual void setViewState(int state) = 0;
  virtual void setOriginalPoint(QPointF point) = 0;
  virtual QPointF originalPoint() const = 0;
  virtual void setEnCurView(qint32 view) = 0;
};

// The controller, as the views see it.
class ZVEnHelperUIDelegateProtocal {
 public:
  virtual ~ZVEnHelperUIDelegateProtocal() = default;
  virtual void commitCandidateAtIndex(qint32 index) = 0;
  virtual void changeView() = 0;
  virtual void addChineseCount() = 0;
};

// The full panel, as its rows and page buttons see it.
class ZVEnHelperDelegateProtocol {
 public:
  virtual ~ZVEnHelperDelegateProtocol() = default;
  virtual void selectePromptAtIndex(qint32 index) = 0;
  virtual void setPageUp(bool enabled) = 0;
  virtual void setPageDown(bool enabled) = 0;
  virtual void setpageHide(bool hidden) = 0;
  virtual void addChineseCount() = 0;
};

// The full panel's parts, which the layout engine places.
class ZVEnHelperViewProtocol {
 public:
  virtual ~ZVEnHelperViewProtocol() = default;
  virtual ZVEnHelperCloudView* cloudView() const = 0;
  virtual ZVStateBtn* pageUpBtn() const = 0;
  virtual ZVStateBtn* pageDownBtn() const = 0;
  virtual ZVEnHelperTextView* textView() const = 0;
  virtual QAbstractButton* stateBtn() const = 0;
  // Gives the panel its frame (y-up points in its window) and shows it, or
  // hides it with an empty frame.
  virtual void setPanelFrame(const JXRect& frame) = 0;
  virtual JXRect panelFrame() const = 0;
};
