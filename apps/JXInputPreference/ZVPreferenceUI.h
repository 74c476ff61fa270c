// What the preferences program's windows share: its own resources (the
// localized strings, images and pages in the resources' JXInputPreference
// folder), the window-modal alerts, and the value readers of preDict.
#pragma once

#include "platform/JXBundle.h"

#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace zvui {

const JXBundle& bundle();
// The localized text of `key`; the key itself when the table lacks it.
QString localized(const QString& key);
// The image `name` of the program's resources (a PNG file), or a null pixmap.
QPixmap image(const QString& name);

// A window-modal alert on `parent`'s window with the image "JXInput":
// `message` as its text and `informative` below it; `accept` titles the
// default button, `reject`, when given, a second one. It deletes itself
// when it closes. Shown with open(), so the caller returns at once.
QMessageBox* alert(QWidget* parent, const QString& message, const QString& informative, const QString& accept,
                   const QString& reject = QString());

// The integer value of a stored preference text (0 for none or no number).
inline int intValue(const QVariant& v) { return v.toString().trimmed().toInt(); }

}  // namespace zvui

class QAbstractButton;

namespace zvui {
// Gives a link button its address (a JXLinkButton keeps it): a link whose
// address is not configured would open nothing, so it shows disabled.
void setLinkAddress(QAbstractButton& link, const QString& url);

// Opens `url` with the desktop's opener; an empty address opens nothing.
// Tests replace the opener.
void openUrl(const QString& url);
std::function<void(const QString&)>& urlOpener();
}  // namespace zvui

namespace zvui {
// The file panels, as window-modal sheets on `parent`'s window. `done` gets
// the chosen paths (none when the user cancels) after the panel closed.
// `filter` names the allowed extensions ("*.jpys"). Tests replace the
// choosers.
using FilesDone = std::function<void(const QStringList&)>;
void chooseFiles(QWidget* parent, const QString& filter, const FilesDone& done);
// A save panel proposing `name`; `done` gets the one path or none.
void chooseSaveFile(QWidget* parent, const QString& filter, const QString& name, const FilesDone& done);
std::function<void(QWidget*, const QString&, const FilesDone&)>& fileChooser();
std::function<void(QWidget*, const QString&, const QString&, const FilesDone&)>& saveChooser();
}  // namespace zvui
