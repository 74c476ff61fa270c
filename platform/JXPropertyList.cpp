#include "JXPropertyList.h"

#include "JXAtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const qint64 kPlistEpochMs = 978307200000LL;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct CFree {
  void operator()(void* p) const { std::free(p); }
};

QVariant toVariant(plist_t node, int depth) {
  if (depth > 256) return {};  // absurd nesting: refuse rather than recurse on
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      std::unique_ptr<void, CFree> itGuard(it);
      for (;;) {
        char* key = nullptr;
        plist_t val = nullptr;
        plist_dict_next_item(node, it, &key, &val);
        if (!val) {
          std::free(key);
          break;
        }
        std::unique_ptr<char, CFree> keyGuard(key);
        QVariant v = toVariant(val, depth + 1);
        if (!v.isValid()) return {};
        map.insert(QString::fromUtf8(key), v);
      }
      return map;
    }
    case PLIST_ARRAY: {
      QVariantList list;
      const uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        QVariant v = toVariant(plist_array_get_item(node, i), depth + 1);
        if (!v.isValid()) return {};
        list.append(v);
      }
      return list;
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::unique_ptr<char, CFree> guard(s);
      return QString::fromUtf8(s ? s : "");
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // Negative integers are kept as their two's complement.
      return QVariant::fromValue(static_cast<qint64>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return d;
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return b != 0;
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &d, &len);
      std::unique_ptr<char, CFree> guard(d);
      return QByteArray(d ? d : "", static_cast<qsizetype>(len));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      const qint64 ms = kPlistEpochMs + qint64(sec) * 1000 + usec / 1000;
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    default:
      return {};
  }
}

plist_t fromVariant(const QVariant& v, int depth) {
  if (depth > 256) return nullptr;
  switch (v.typeId()) {
    case QMetaType::QVariantMap: {
      PlistPtr dict(plist_new_dict());
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        plist_t item = fromVariant(it.value(), depth + 1);
        if (!item) return nullptr;
        plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), item);
      }
      return dict.release();
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      PlistPtr array(plist_new_array());
      for (const QVariant& e : v.toList()) {
        plist_t item = fromVariant(e, depth + 1);
        if (!item) return nullptr;
        plist_array_append_item(array.get(), item);
      }
      return array.release();
    }
    case QMetaType::QString:
      return plist_new_string(v.toString().toUtf8().constData());
    case QMetaType::Bool:
      return plist_new_bool(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
      return plist_new_uint(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return plist_new_data(b.constData(), static_cast<uint64_t>(b.size()));
    }
    case QMetaType::QDateTime: {
      const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kPlistEpochMs;
      qint64 sec = ms / 1000, rem = ms % 1000;
      if (rem < 0) {
        rem += 1000;
        --sec;
      }
      if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
        return nullptr;
      return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000));
    }
    default:
      return nullptr;
  }
}

}  // namespace

namespace JXPropertyList {

std::optional<QVariant> fromData(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max() / 2) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  PlistPtr guard(root);
  QVariant v = toVariant(root, 0);
  if (!v.isValid()) return std::nullopt;
  return v;
}

QByteArray toXml(const QVariant& value) {
  PlistPtr root(fromVariant(value, 0));
  if (!root) return {};
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(root.get(), &xml, &len);
  QByteArray out(xml ? xml : "", xml ? static_cast<qsizetype>(len) : 0);
  plist_to_xml_free(xml);
  return out;
}

std::optional<QVariant> readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return fromData(f.readAll());
}

std::optional<QVariantMap> readDictionary(const QString& path) {
  auto v = readFile(path);
  if (!v || v->typeId() != QMetaType::QVariantMap) return std::nullopt;
  return v->toMap();
}

std::optional<QVariantList> readArray(const QString& path) {
  auto v = readFile(path);
  if (!v || v->typeId() != QMetaType::QVariantList) return std::nullopt;
  return v->toList();
}

bool writeFile(const QString& path, const QVariant& value) {
  const QByteArray xml = toXml(value);
  if (xml.isEmpty()) return false;
  return JXAtomicFile::write(path, xml);
}

}  // namespace JXPropertyList
