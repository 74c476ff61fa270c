// A plug-in folder of a test's own: copies of the test plug-ins (built into
// JX_TEST_PLUGINS_DIR by tests/plugins) under the names the test gives,
// made the input method's plug-in folder for the fixture's life. The hosts
// forget their plug-ins at both ends, so each test loads its own copies
// afresh. The control functions of a copy (ZVTestPlugIns.h) are found in
// the loaded module.
#pragma once

#include "apps/JXInput/Aids/ZVEmojiUtil.h"
#include "apps/JXInput/Aids/ZVHandUtil.h"
#include "apps/JXInput/tests/plugins/ZVTestPlugIns.h"
#include "platform/JXFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <utility>
#include <vector>

class ZVTestPlugInFolder {
 public:
  // `modules`: pairs of (test module, name in the folder), e.g.
  // {"ZVNoInterfaceBundle", "ZVEmojiPanelBundle"}.
  explicit ZVTestPlugInFolder(const std::vector<std::pair<QString, QString>>& modules = {}) {
    for (const auto& [module, name] : modules) add(module, name);
    JXFolders::setPlugInsForTesting(m_dir.path());
    forget();
  }
  ~ZVTestPlugInFolder() {
    forget();
    JXFolders::setPlugInsForTesting({});
  }
  ZVTestPlugInFolder(const ZVTestPlugInFolder&) = delete;
  ZVTestPlugInFolder& operator=(const ZVTestPlugInFolder&) = delete;

  QString path() const { return m_dir.path(); }

  void add(const QString& module, const QString& name) {
    const QString from = QStringLiteral(JX_TEST_PLUGINS_DIR "/") + module + QStringLiteral(".so");
    EXPECT_TRUE(QFile::copy(from, path() + QLatin1Char('/') + name + QStringLiteral(".so"))) << from.toStdString();
  }

  // The function `symbol` of the loaded module `name` of this folder; null
  // when that module is not loaded.
  template <typename F>
  F function(const QString& name, const char* symbol) const {
    void* module = ::dlopen(QFile::encodeName(path() + QLatin1Char('/') + name + QStringLiteral(".so")).constData(),
                            RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) return nullptr;
    auto f = reinterpret_cast<F>(::dlsym(module, symbol));
    ::dlclose(module);  // only the reference NOLOAD added
    return f;
  }

 private:
  static void forget() {
    ZVEmojiUtil::forgetPlugInForTesting();
    ZVHandUtil::forgetPlugInForTesting();
  }

  QTemporaryDir m_dir;
};
