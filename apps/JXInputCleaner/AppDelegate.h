// The uninstaller's window and its work: removing the installed system
// with administrator rights (through the root helper), the user's data as
// the user (or, while JXInput runs, asking JXInput to remove it when it
// ends), the uninstall pingback and the offer to log out.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QWidget;
class JXHyperLinkButton;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // Where the installation is and how the delegate meets the user. The
  // defaults are the installation's compiled-in paths, modal message
  // boxes and ending the process; tests put their own in.
  struct Environment {
    QString installedResources;  // its existence means "installed"
    QString remover;             // the root helper, run through pkexec
    std::function<bool()> isInputMethodRunning;
    // Shows a modal alert and answers the index of the button chosen.
    std::function<int(const QString& message, const QString& info, const QStringList& buttons)> alert;
    std::function<void(int status)> terminate;
  };
  static Environment defaultEnvironment();

  explicit AppDelegate(Environment env = defaultEnvironment());
  ~AppDelegate() override;

  QWidget* window() const { return m_window.get(); }
  QPushButton* deleteButton() const { return m_deleteButton; }
  QCheckBox* reserveCheckButton() const { return m_reserveCheckButton; }
  JXHyperLinkButton* feedBackButton() const { return m_feedBackButton; }

  // The uninstall, started by the delete button.
  void deleteJXInputApplication();
  // The pingback address; empty when no endpoint is configured.
  QString generateUninstallPingbackUrlStr() const;
  // Sends it in the background; the reply is ignored and not awaited.
  void sendUninstallPingback() const;
  // Opens the feedback page on the support site (nothing without one).
  void feedBackAction();

  // The user's data, removed as the user without following links: the
  // per-user folder and the preference files named com.kelvane.inputmethod*
  // in the configuration folder. Either folder that is a link loses the
  // link alone. Nothing missing is made.
  struct Removal {
    QStringList left;   // paths that could not be removed
    QStringList links;  // folders that were links: "link → target"
  };
  static Removal removeUserData();

  const QString& installedVersion() const { return m_jxIMEVer; }

 private:
  Environment m_env;
  QString m_jxIMEVer;
  std::unique_ptr<QWidget> m_window;
  QPushButton* m_deleteButton = nullptr;
  QCheckBox* m_reserveCheckButton = nullptr;
  JXHyperLinkButton* m_feedBackButton = nullptr;
};
