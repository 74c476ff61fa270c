// A borderless, read-only text field that tells its delegate when the mouse
// is pressed on it (the contact rows of a candidate list use it).
#pragma once

#include <QLineEdit>

class ZVContactField;

class ZVContactFieldDelegate {
 public:
  virtual ~ZVContactFieldDelegate() = default;
  virtual void mouseDownOnContactField(ZVContactField* field) = 0;
};

class ZVContactField : public QLineEdit {
 public:
  explicit ZVContactField(QWidget* parent = nullptr);

  // Not owned; may be null.
  void setDelegate(ZVContactFieldDelegate* delegate) { m_delegate = delegate; }
  ZVContactFieldDelegate* delegate() const { return m_delegate; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ZVContactFieldDelegate* m_delegate = nullptr;
};
