// A client's text document, as an application's single text field keeps
// it: the text, the caret and the selection. Text the input method inserts
// replaces the selection; keys the input method hands back are applied as
// the field would apply them. Shared by the test client and the terminal
// client. Plain values, any thread.
#pragma once

#include "IMKTypes.h"

#include <QString>

class IMKDocument {
 public:
  const QString& text() const { return m_text; }
  // The caret, in UTF-16 units from the start; the selection runs from the
  // anchor to the caret.
  qsizetype caret() const { return m_caret; }
  IMKRange selectedRange() const;
  QString selectedText() const;

  // Inserted text replaces the selection and leaves the caret after it. An
  // empty insertion changes nothing.
  void insert(const QString& text);

  // Applies a key the input method did not consume; true when the document
  // changed (text, caret or selection). Key-down events only:
  //   Delete (51): removes the selection, else the character before the caret;
  //   Left, Right (123, 124): move the caret, Shift extends the selection;
  //     without Shift a selection collapses to its near end;
  //   Return, keypad Enter (36, 76): inserts a line feed;
  //   printable characters without the function-key flag: insert at the caret.
  // Other keys, key-up and modifier events change nothing.
  bool applyKey(const IMKKeyEvent& event);

 private:
  void removeSelection();

  QString m_text;
  qsizetype m_caret = 0;
  qsizetype m_anchor = 0;
};
