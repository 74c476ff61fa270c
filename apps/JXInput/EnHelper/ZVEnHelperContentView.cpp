/*
 * Holds the full panel and the compact view, shows one of them as the data source says and sizes
 * itself to it. updateView answers true only when the full panel replaced a compact view that was
 * visible, which the helper keeps as its switch flag.
 */
#include "ZVEnHelperContentView.h"

#include "ZVEnHelperPreferredView.h"
#include "ZVEnHelperView.h"

ZVEnHelperContentView::ZVEnHelperContentView(QWidget* parent)
    : QWidget(parent), m_enHelperView(new ZVEnHelperView(this)), m_preferredView(new ZVEnHelperPreferredView(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_enHelperView->hide();
  m_preferredView->hide();
}

void ZVEnHelperContentView::setDataSource(ZVEnHelperDataSourceProtocol* dataSource) {
  m_dataSource = dataSource;
  m_enHelperView->setDataSource(dataSource);
  m_preferredView->setDataSource(dataSource);
}

void ZVEnHelperContentView::setDelegate(ZVEnHelperUIDelegateProtocal* delegate) {
  m_enHelperView->setDelegate(delegate);
  m_preferredView->setDelegate(delegate);
}

bool ZVEnHelperContentView::updateView() {
  // Without a data source, neither view changes and the size stays as it was.
  if (m_dataSource == nullptr) return false;
  if (m_dataSource->isPreferredView()) {
    m_enHelperView->hide();
    m_preferredView->move(0, 0);
    m_preferredView->show();
    m_preferredView->updateView();
    m_size = {static_cast<double>(m_preferredView->width()), static_cast<double>(m_preferredView->height())};
    resize(m_preferredView->size());
    return false;
  }
  // Read before the compact view is hidden; read afterwards it would always answer false.
  const bool wasCompact = !m_preferredView->isHidden();
  m_preferredView->hide();
  m_enHelperView->show();
  m_enHelperView->hideCloudViewIfNeed();
  m_enHelperView->updateView();
  const JXRect frame = m_enHelperView->panelFrame();
  m_size = {frame.width, frame.height};
  resize(static_cast<int>(frame.width), static_cast<int>(frame.height));
  return wasCompact;
}
