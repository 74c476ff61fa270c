// Test helper: runs the real converter over fixture files. Each run gets a
// prefix of its own (the program copied into bin/, resources beside it in
// share/jxinput/, so the program finds them as an installed one does) and
// its own home, data, configuration and runtime folders. Header only.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/JXPropertyList.h"
#include "testsupport/jxBlockFixture.h"
#include "testsupport/jx_engineFiles.h"
#include "testsupport/jx_test_support.h"
#include "ui/skin/ini/ZevraIniParser.h"

namespace convertertest {

using t_bytes = std::vector<unsigned char>;

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}
inline void WriteBytes(const QString& path, const t_bytes& bytes) {
  WriteBytes(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}
inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void WritePlist(const QString& path, const QVariant& value) {
  const QByteArray xml = JXPropertyList::toXml(value);
  ASSERT_FALSE(xml.isEmpty());
  WriteBytes(path, xml);
}

using jxblocktest::EnglishBlock;

// One prefix with the program and its resources, and the folders of one run.
class Converter {
 public:
  // dataUnits: the data folder (XDG_DATA_HOME) is nested below the run's
  // folder to exactly that many characters (the run's folder is short at
  // any TMPDIR); 0: "<run>/data".
  explicit Converter(const std::string& hint, int dataUnits = 0)
      : m_root(QString::fromStdString(jxtest::MakeTempDir(hint))), m_data(m_root + "/data") {
    if (dataUnits > 0) {
      // Parts of up to 40 characters, none leaving a single one over.
      while (m_data.size() + 1 < dataUnits) {
        const qsizetype rest = dataUnits - m_data.size() - 1;
        m_data += "/" + QString(rest <= 40 ? rest : rest == 41 ? 39 : 40, u'd');
      }
      QDir().mkpath(m_data);
    }
    QDir().mkpath(m_root + "/prefix/bin");
    QFile::copy(JX_DATACONVERTOR_PROGRAM, program());
    QFile(program()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* dir : {"home", "data", "config", "runtime"}) {
      QDir().mkpath(m_root + "/" + dir);
      ::chmod((m_root + "/" + dir).toUtf8().constData(), 0700);
    }
    // The resources: a pinyin table made from the committed syllable list,
    // an empty English dictionary and a default symbol list.
    const std::string table = jxtest::PinyinTableImage(JX_SYLLABLES_FILE);
    WriteBytes(resources() + "/ruzu_py.bin", QByteArray(table.data(), static_cast<qsizetype>(table.size())));
    const std::string english = jxtest::EmptyEnglishDictionary();
    WriteBytes(resources() + "/ruzu_eng.bin", QByteArray(english.data(), static_cast<qsizetype>(english.size())));
    WriteBytes(resources() + "/symbolSubsitute.plist",
               ReadBytes(JX_SOURCE_DIR "/common/resources/symbolSubsitute.plist"));
  }

  QString program() const { return m_root + "/prefix/bin/JXDataConvertor"; }
  QString resources() const { return m_root + "/prefix/share/jxinput"; }
  QString data() const { return m_data; }
  QString support() const { return m_data + "/JXInput"; }
  QString preferences() const { return m_root + "/config/JXInput"; }
  QString root() const { return m_root; }
  QString settingsSource() const { return preferences() + "/com.kelvane.inputmethod.JXInput.plist"; }
  QString phraseSource() const { return support() + "/Dict/speccandpy.dic"; }
  QString cnSource() const { return preferences() + "/com.kelvane.inputmethod.JXInput.cn_dict_user"; }
  QString enSource() const { return preferences() + "/com.kelvane.inputmethod.JXInput.en_dict_user"; }

  // Runs the program (with `path` as PATH when given); its exit status (-1
  // when it crashed or hung), its log in `log`.
  int Run(QString* log = nullptr, const QString& path = QString()) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!path.isNull()) env.insert("PATH", path);
    env.insert("HOME", m_root + "/home");
    env.insert("XDG_DATA_HOME", m_data);
    env.insert("XDG_CONFIG_HOME", m_root + "/config");
    env.insert("XDG_RUNTIME_DIR", m_root + "/runtime");
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program(), {});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    if (log != nullptr) *log = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
  }

  // The "key=value" lines of a text file in UTF-16 (by its byte-order mark)
  // or UTF-8, in order; other lines are left out.
  static std::vector<std::pair<std::string, std::string>> Pairs(const QString& path) {
    const QByteArray bytes = ReadBytes(path);
    const QString text =
        bytes.startsWith("\xFF\xFE")
            ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
            : QString::fromUtf8(bytes);
    std::vector<std::pair<std::string, std::string>> out;
    for (QString line : text.split(u'\n')) {
      if (line.endsWith(u'\r')) line.chop(1);
      const qsizetype eq = line.indexOf(u'=');
      if (eq > 0) out.emplace_back(line.left(eq).toStdString(), line.mid(eq + 1).toStdString());
    }
    return out;
  }

 private:
  QString m_root;
  QString m_data;
};

}  // namespace convertertest
