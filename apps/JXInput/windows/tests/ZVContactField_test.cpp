// The contact field: read-only and borderless, and a press reaches its
// delegate with the field.
#include "apps/JXInput/windows/ZVContactField.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Sends a press and then a release at (2, 2) straight to the widget, bypassing the event loop; the
// release reports no buttons still held.
void press(QWidget& w, Qt::MouseButton button) {
  const QPointF at(2, 2);
  QMouseEvent down(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &up);
}

// Records every field handed to the delegate callback in arrival order, so the test can count
// presses and check which field sent each one.
struct PressRecorder : ZVContactFieldDelegate {
  void mouseDownOnContactField(ZVContactField* field) override { pressed.push_back(field); }
  std::vector<ZVContactField*> pressed;
};

TEST(ZVContactField, PressReachesTheDelegateAndTypingChangesNothing) {
  jxqt::guiApp();
  ZVContactField field;
  field.setText(QStringLiteral("张三 13800000000"));
  EXPECT_TRUE(field.isReadOnly());
  EXPECT_FALSE(field.hasFrame());
  field.show();

  // No delegate: the press is only the field's own.
  press(field, Qt::LeftButton);
  PressRecorder recorder;
  field.setDelegate(&recorder);
  press(field, Qt::LeftButton);
  // The right button is delivered too, which is why exactly two entries are expected after these
  // two presses.
  press(field, Qt::RightButton);
  ASSERT_EQ(recorder.pressed.size(), 2u);
  EXPECT_EQ(recorder.pressed[0], &field);

  // A plain key press carrying the text x, which the read-only field must ignore.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QCoreApplication::sendEvent(&field, &key);
  EXPECT_EQ(field.text(), QStringLiteral("张三 13800000000"));
}

}  // namespace
