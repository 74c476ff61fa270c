/*
 * Resolves the program's resource folder once and builds localized text, images, alerts, link
 * buttons and file panels on top of it. Link opening and both file panels go through replaceable
 * function objects, so the public helpers call whatever is installed there. Every alert and file
 * panel is window-modal and deletes itself when closed. Each reports back through a signal or a
 * callback instead of blocking.
 */
#include "ZVPreferenceUI.h"

#include "platform/JXFolders.h"
#include "ui/link/HyperLinkButton.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QWidget>

namespace zvui {

const JXBundle& bundle() {
  // A function-local static: the bundle is built on first use and shared after that.
  static const JXBundle b(JXFolders::resources() + QStringLiteral("/JXInputPreference"));
  return b;
}

// The key also serves as the fallback text.
QString localized(const QString& key) { return bundle().localizedString(key, key); }

QPixmap image(const QString& name) {
  const QString path = bundle().pathForResource(name + QStringLiteral(".png"));
  // A missing file yields a null pixmap without any load attempt.
  return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QMessageBox* alert(QWidget* parent, const QString& message, const QString& informative, const QString& accept,
                   const QString& reject) {
  auto* box = new QMessageBox(parent ? parent->window() : nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setText(message);
  box->setInformativeText(informative);
  // The icon is scaled to fit within 64×64, keeping its aspect ratio.
  box->setIconPixmap(image(QStringLiteral("JXInput")).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QPushButton* ok = box->addButton(accept, QMessageBox::AcceptRole);
  // An empty reject title leaves the alert with a single button.
  if (!reject.isEmpty()) box->addButton(reject, QMessageBox::RejectRole);
  box->setDefaultButton(ok);
  box->open();
  return box;
}

}  // namespace zvui

namespace zvui {

std::function<void(const QString&)>& urlOpener() { return JXLinkStyle::opener(); }

namespace {
// Keeps a link without an address from taking the link look when the
// pointer passes over it (a link re-styles its title on entering).
class DisabledLinkLook : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* w = qobject_cast<QWidget*>(watched);
    // Returning true swallows only enter and leave events of a disabled widget. Enabled links and
    // all other events pass through.
    return w != nullptr && !w->isEnabled() && (event->type() == QEvent::Enter || event->type() == QEvent::Leave);
  }
};
}  // namespace

void setLinkAddress(QAbstractButton& link, const QString& url) {
  if (auto* button = qobject_cast<JXLinkButton*>(&link)) button->setTheURLString(url);
  const bool on = !url.isEmpty();
  link.setEnabled(on);
  // The filter is installed only when the link has none as a direct child, so repeated calls do
  // not stack filters.
  if (link.findChild<DisabledLinkLook*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
    link.installEventFilter(new DisabledLinkLook(&link));
  // The link style fixes the title's colour, so the disabled look is set
  // here: the application's disabled text (the link's own palette carries
  // the colour its style sheet gave it).
  JXLinkStyle::apply(
      link, false,
      on ? QColor(Qt::blue) : QApplication::palette(&link).color(QPalette::Disabled, QPalette::ButtonText));
}

void openUrl(const QString& url) { JXLinkStyle::open(url); }

}  // namespace zvui

namespace zvui {

namespace {
void showPanel(QWidget* parent, QFileDialog* panel, const FilesDone& done) {
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  // The slot's context is the panel itself, so the connection ends with it. selectedFiles is read
  // inside finished, while the panel still exists.
  QObject::connect(panel, &QFileDialog::finished, panel, [panel, done](int result) {
    const QStringList chosen = result == QDialog::Accepted ? panel->selectedFiles() : QStringList();
    if (done) done(chosen);
  });
  (void)parent;
  panel->open();
}
}  // namespace

std::function<void(QWidget*, const QString&, const FilesDone&)>& fileChooser() {
  // A static object, so a replacement installed by a test stays in effect for every later
  // chooseFiles call.
  static std::function<void(QWidget*, const QString&, const FilesDone&)> chooser =
      [](QWidget* parent, const QString& filter, const FilesDone& done) {
        auto* panel = new QFileDialog(parent ? parent->window() : nullptr, QString(), QString(), filter);
        // ExistingFile means done receives at most one path, and it names a file that exists.
        panel->setFileMode(QFileDialog::ExistingFile);
        showPanel(parent, panel, done);
      };
  return chooser;
}

std::function<void(QWidget*, const QString&, const QString&, const FilesDone&)>& saveChooser() {
  static std::function<void(QWidget*, const QString&, const QString&, const FilesDone&)> chooser =
      [](QWidget* parent, const QString& filter, const QString& name, const FilesDone& done) {
        auto* panel = new QFileDialog(parent ? parent->window() : nullptr, QString(), QString(), filter);
        panel->setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile lets the user name a new file, and selectFile proposes `name`.
        panel->setFileMode(QFileDialog::AnyFile);
        panel->selectFile(name);
        showPanel(parent, panel, done);
      };
  return chooser;
}

// Goes through fileChooser rather than the dialog directly, so a replaced chooser takes effect.
void chooseFiles(QWidget* parent, const QString& filter, const FilesDone& done) { fileChooser()(parent, filter, done); }

void chooseSaveFile(QWidget* parent, const QString& filter, const QString& name, const FilesDone& done) {
  saveChooser()(parent, filter, name, done);
}

}  // namespace zvui
