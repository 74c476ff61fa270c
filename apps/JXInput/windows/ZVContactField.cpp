/*
 * A frameless, read-only line edit that reports each mouse press to its delegate after its own
 * handling.
 */
#include "ZVContactField.h"

#include <QMouseEvent>

ZVContactField::ZVContactField(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setReadOnly(true);
}

void ZVContactField::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (m_delegate != nullptr) m_delegate->mouseDownOnContactField(this);
}
