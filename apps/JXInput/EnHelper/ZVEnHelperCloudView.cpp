/*
 * Shows the cloud status as a circle animation or a result image inside a widget whose frame is
 * kept in y-up points and converted to Qt geometry against the parent's height. updateView chooses
 * by the data source's status. animationEnd, called directly or on the animation-complete
 * notification, swaps in the image and regrows the frame from its top-right corner.
 */
#include "ZVEnHelperCloudView.h"

#include "ZVCircleView.h"
#include "platform/JXNotificationCenter.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QPixmap>

namespace {

constexpr JXRect kCircleFrame{0, 0, 30, 30};

}  // namespace

ZVEnHelperCloudView::ZVEnHelperCloudView(QWidget* parent)
    : QWidget(parent), m_animationView(new ZVCircleView(kCircleFrame, this)), m_imageView(new QLabel(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_animationView->move(0, 0);
  const QImage result = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("cloud_result"));
  if (!result.isNull()) m_imageView->setPixmap(QPixmap::fromImage(result));
  m_imageView->setScaledContents(true);
  m_imageView->setGeometry(0, 0, static_cast<int>(m_imageFrame.width), static_cast<int>(m_imageFrame.height));
  // The observer is removed in the destructor because its lambda captures this.
  m_observer = JXNotificationCenter::defaultCenter().addObserver(QLatin1String(kNotificationAnimationComplete),
                                                                 [this](const JXNotification&) { animationEnd(); });
  setFrame({});
}

ZVEnHelperCloudView::~ZVEnHelperCloudView() { JXNotificationCenter::defaultCenter().removeObserver(m_observer); }

void ZVEnHelperCloudView::setFrame(const JXRect& frame) {
  m_frame = frame;
  // Without a parent the frame's own maxY is used as the height, so the frame flips onto itself.
  const double parentHeight = parentWidget() != nullptr ? parentWidget()->height() : frame.maxY();
  const QRectF qt = JXToQt(frame, parentHeight);
  setGeometry(qRound(qt.x()), qRound(qt.y()), static_cast<int>(frame.width), static_cast<int>(frame.height));
  // The circle and the image sit at the frame's bottom left (y-up).
  m_animationView->move(0, static_cast<int>(frame.height - kCircleFrame.height));
  m_imageView->move(0, static_cast<int>(frame.height - m_imageFrame.height));
}

bool ZVEnHelperCloudView::updateView() {
  const qint32 status = m_dataSource != nullptr ? m_dataSource->getCloudCandidateStatus() : 0;
  // Status 0 empties the frame. Statuses other than 0, 10 and 20 keep the current frame and still
  // answer true.
  if (status == 0) {
    setFrame({});
    return false;
  }
  const auto showCircle = [this] {
    m_animationView->show();
    m_imageView->hide();
    setFrame(kCircleFrame);
  };
  if (status == 10) {
    showCircle();
    if (m_dataSource->isPlayCloud()) m_animationView->animationByType(QStringLiteral("In"));
  } else if (status == 20) {
    // Without the play flag, status 20 goes straight to the image.
    if (m_dataSource->isPlayCloud()) {
      showCircle();
      m_animationView->animationByType(QStringLiteral("Out"));
    } else {
      animationEnd();
    }
  }
  return true;
}

void ZVEnHelperCloudView::animationEnd() {
  m_animationView->hide();
  m_imageView->show();
  const double width = m_imageFrame.width + 12, height = m_imageFrame.height + 11;
  // The top-right corner stays: frame {0,0,30,30} becomes width 88, height 60 at x −58 and y −30,
  // with its right edge and top still at 30.
  setFrame({m_frame.x + m_frame.width - width, m_frame.y + m_frame.height - height, width, height});
}
