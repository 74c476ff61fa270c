// One pane of the preferences window: a view with its own controller that
// reads its values from preDict when it is shown.
#pragma once

#include <QWidget>

class ZevraPreferenceAppDelegate;

class ZVPane : public QWidget {
  Q_OBJECT

 public:
  // `size` is the pane's rectangle in the window; an empty one for a pane
  // this build does not have.
  ZVPane(ZevraPreferenceAppDelegate* delegate, QSize size, QWidget* parent = nullptr);

  virtual void reloadPreSet() {}
  QSize paneSize() const { return m_size; }

 protected:
  ZevraPreferenceAppDelegate* m_delegate;

 private:
  QSize m_size;
};
