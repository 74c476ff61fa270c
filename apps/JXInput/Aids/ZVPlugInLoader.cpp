#include "ZVPlugInLoader.h"

#include "ZVPlugInInterface.h"
#include "platform/JXFolders.h"
#include "platform/JXNotificationCenter.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <new>

namespace {

// A plug-in's post enters the input method here: a failed allocation on
// the way ends the notice, never the plug-in's own code.
void postOnLocalCentre(const QString& name, const QVariantMap& userInfo) {
  try {
    JXNotificationCenter::defaultCenter().post({name, QString(), userInfo});
  } catch (const std::bad_alloc&) {
  }
}

const ZVPlugInHost kHost{&postOnLocalCentre};

}  // namespace

QString ZVPlugInPath(const QString& className) {
  return JXFolders::plugIns() + QLatin1Char('/') + className + QStringLiteral(".so");
}

void* ZVLoadPlugIn(const QString& className, const char* interfaceId) {
  const QString path = ZVPlugInPath(className);
  const QFileInfo file(path);
  if (!file.isFile()) return nullptr;
  // The module itself must lie in the plug-in folder: a link there that
  // leads to a file elsewhere is not followed.
  const QString folder = QDir(JXFolders::plugIns()).canonicalPath();
  if (folder.isEmpty() || QFileInfo(file.canonicalFilePath()).absolutePath() != folder) return nullptr;

  void* module = ::dlopen(QFile::encodeName(file.canonicalFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  auto factory = reinterpret_cast<ZVPlugInFactory>(::dlsym(module, kZVPlugInFactory));
  void* instance = nullptr;
  if (factory != nullptr) {
    try {
      instance = factory(interfaceId, &kHost);
    } catch (...) {
      // A module that fails while making its instance gives no plug-in.
      instance = nullptr;
    }
  }
  if (instance == nullptr) ::dlclose(module);
  return instance;
}
