// The English helper window's content: the full panel or the compact
// strip, whichever the data source asks for, and the size the window takes.
// Main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/draw/JXGeometry.h"

#include <QWidget>

class ZVEnHelperPreferredView;
class ZVEnHelperView;

class ZVEnHelperContentView : public QWidget {
 public:
  explicit ZVEnHelperContentView(QWidget* parent = nullptr);

  void setDataSource(ZVEnHelperDataSourceProtocol* dataSource);
  void setDelegate(ZVEnHelperUIDelegateProtocal* delegate);

  // Shows the asked-for view and takes its size; true exactly when the
  // display switches from the compact strip to the full panel.
  bool updateView();
  JXSize contentSize() const { return m_size; }

  ZVEnHelperView* enHelperView() const { return m_enHelperView; }
  ZVEnHelperPreferredView* preferredView() const { return m_preferredView; }

 private:
  ZVEnHelperDataSourceProtocol* m_dataSource = nullptr;
  ZVEnHelperView* m_enHelperView;
  ZVEnHelperPreferredView* m_preferredView;
  JXSize m_size;
};
