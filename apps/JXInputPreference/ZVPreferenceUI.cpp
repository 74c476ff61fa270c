#include "ZVPreferenceUI.h"

#include "HyperLinkButton.h"
#include "JXFolders.h"

#include <QPushButton>
#include <QWidget>

namespace zvui {

const JXBundle& bundle() {
  static const JXBundle b(JXFolders::resources() + QStringLiteral("/JXInputPreference"));
  return b;
}

QString localized(const QString& key) { return bundle().localizedString(key, key); }

QPixmap image(const QString& name) {
  const QString path = bundle().pathForResource(name + QStringLiteral(".png"));
  return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QMessageBox* alert(QWidget* parent, const QString& message, const QString& informative, const QString& accept,
                   const QString& reject) {
  auto* box = new QMessageBox(parent ? parent->window() : nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setText(message);
  box->setInformativeText(informative);
  box->setIconPixmap(image(QStringLiteral("JXInput")).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QPushButton* ok = box->addButton(accept, QMessageBox::AcceptRole);
  if (!reject.isEmpty()) box->addButton(reject, QMessageBox::RejectRole);
  box->setDefaultButton(ok);
  box->open();
  return box;
}

}  // namespace zvui

namespace zvui {

std::function<void(const QString&)>& urlOpener() { return JXLinkStyle::opener(); }

void openUrl(const QString& url) { JXLinkStyle::open(url); }

}  // namespace zvui
