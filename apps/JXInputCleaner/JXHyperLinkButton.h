// The uninstaller's feedback link: a button drawn as an underlined blue
// link with the pointing hand over it. What it does is the window's
// action; it holds no address of its own.
#pragma once

#include "ui/link/HyperLinkButton.h"

class JXHyperLinkButton : public QPushButton {
 public:
  explicit JXHyperLinkButton(const QString& title, QWidget* parent = nullptr) : QPushButton(title, parent) {
    JXLinkStyle::apply(*this, true);
  }
};
