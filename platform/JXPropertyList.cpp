#include "JXPropertyList.h"

#include "JXAtomicFile.h"
#include "JXFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QtDebug>

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const qint64 kPlistEpochMs = 978307200000LL;

// The largest property list read; the library counts bytes in 32 bits.
const qsizetype kMaxBytes = std::numeric_limits<uint32_t>::max() / 2;

// Deepest nesting of arrays and dictionaries accepted. The library parses
// recursively and runs out of stack on a few ten thousand levels.
const int kMaxDepth = 256;

// Most values a list may hold, keys counted. A binary list's objects may be
// referenced many times over, so a few hundred bytes can describe billions
// of values; an XML list's values are counted from its tags.
const uint64_t kMaxValues = uint64_t(1) << 20;

uint64_t bigEndian(const unsigned char* p, unsigned width) {
  uint64_t v = 0;
  for (unsigned i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

// Checks a binary property list before the library parses it: the trailer
// and offset table fit the bytes, references name listed objects, nothing
// refers back to itself, nesting stays within kMaxDepth, the expanded tree
// within the most values allowed, and no string reached from the top holds
// a NUL.
// The library copies dictionary keys out through a getter that asserts on
// a NUL inside the key and has no getter for a key's length, so a key with
// a NUL must never reach it.
class BinaryCheck {
 public:
  BinaryCheck(const QByteArray& bytes, uint64_t maxValues)
      : m_data(reinterpret_cast<const unsigned char*>(bytes.constData())),
        m_size(static_cast<uint64_t>(bytes.size())),
        m_maxValues(maxValues) {}

  bool ok() {
    if (m_size < 8 + 32) return false;
    const unsigned char* trailer = m_data + m_size - 32;
    m_offsetWidth = trailer[6];
    m_refWidth = trailer[7];
    m_count = bigEndian(trailer + 8, 8);
    const uint64_t top = bigEndian(trailer + 16, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    m_end = m_size - 32;
    if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8) return false;
    if (m_count == 0 || top >= m_count || table < 8 || table > m_end) return false;
    if (m_count > (m_end - table) / m_offsetWidth) return false;
    m_table = m_data + table;
    m_state.assign(m_count, 0);
    m_height.assign(m_count, 0);
    m_values.assign(m_count, 0);
    return walk(top);
  }

 private:
  struct Object {
    uint64_t index;
    uint64_t firstRef;  // where its references start; unused for leaves
    uint64_t refs;      // how many references it holds
    uint64_t next;      // the next reference to follow
  };

  bool offsetOf(uint64_t index, uint64_t& offset) const {
    offset = bigEndian(m_table + index * m_offsetWidth, m_offsetWidth);
    return offset >= 8 && offset < m_end;
  }

  // The size that follows a marker: the low four bits, or an integer
  // object after the marker when they are all set. `pos` moves past it.
  bool sizeOf(uint64_t& pos, uint64_t& n) const {
    const unsigned low = m_data[pos] & 0x0F;
    ++pos;
    if (low != 0x0F) {
      n = low;
      return true;
    }
    if (pos >= m_end || (m_data[pos] & 0xF0) != 0x10) return false;
    const unsigned width = 1u << (m_data[pos] & 0x0F);
    ++pos;
    if (width > 8 || width > m_end - pos) return false;
    n = bigEndian(m_data + pos, width);
    pos += width;
    return true;
  }

  // Reads the object at `index`: checks a string, finds a container's
  // references. False when the object does not fit or a string holds a NUL.
  bool open(uint64_t index, Object& o) const {
    o = {index, 0, 0, 0};
    uint64_t pos = 0;
    if (!offsetOf(index, pos)) return false;
    const unsigned kind = m_data[pos] >> 4;
    if (kind == 0x1) {
      // An integer of 2^n bytes. Sixteen hold an unsigned one past 2^63;
      // the library keeps their low eight only, so a value past 2^64 - 1
      // (or a negative one written in sixteen) would be read as another.
      const unsigned low = m_data[pos] & 0x0F;
      if (low > 4 || (1u << low) > m_end - pos - 1) return false;
      return low < 4 || bigEndian(m_data + pos + 1, 8) == 0;
    }
    if (kind != 0x5 && kind != 0x6 && kind != 0x7 && kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD)
      return true;
    uint64_t n = 0;
    if (!sizeOf(pos, n)) return false;
    const uint64_t room = m_end - pos;
    switch (kind) {
      case 0x5:  // ASCII
      case 0x7:  // UTF-8
        return n <= room && std::memchr(m_data + pos, 0, n) == nullptr;
      case 0x6:  // UTF-16, big-endian units
        if (n > room / 2) return false;
        for (uint64_t i = 0; i < n; ++i)
          if (m_data[pos + 2 * i] == 0 && m_data[pos + 2 * i + 1] == 0) return false;
        return true;
      case 0xD:  // dictionary: the keys' references, then the values'
        if (n > room / m_refWidth / 2) return false;
        o.refs = 2 * n;
        break;
      default:  // array and sets
        if (n > room / m_refWidth) return false;
        o.refs = n;
        break;
    }
    o.firstRef = pos;
    return true;
  }

  // Depth first from the top object, without recursion; each object is
  // checked once and its height and expanded size are kept.
  bool walk(uint64_t top) {
    std::vector<Object> path;
    Object o;
    if (!open(top, o)) return false;
    m_state[top] = 1;
    path.push_back(o);
    while (!path.empty()) {
      Object& cur = path.back();
      if (cur.next == cur.refs) {
        uint32_t height = 0;
        uint64_t values = 1;
        for (uint64_t i = 0; i < cur.refs; ++i) {
          const uint64_t child = bigEndian(m_data + cur.firstRef + i * m_refWidth, m_refWidth);
          height = std::max(height, m_height[child] + 1);
          values += m_values[child];
        }
        if (height > static_cast<uint32_t>(kMaxDepth) || values > m_maxValues) return false;
        m_height[cur.index] = height;
        m_values[cur.index] = values;
        m_state[cur.index] = 2;
        path.pop_back();
        continue;
      }
      const uint64_t child = bigEndian(m_data + cur.firstRef + cur.next * m_refWidth, m_refWidth);
      ++cur.next;
      if (child >= m_count || m_state[child] == 1) return false;  // unlisted, or a loop
      if (m_state[child] == 2) continue;
      if (path.size() > static_cast<size_t>(kMaxDepth) || !open(child, o)) return false;
      m_state[child] = 1;
      path.push_back(o);
    }
    return true;
  }

  const unsigned char* m_data;
  uint64_t m_size;
  uint64_t m_maxValues;
  uint64_t m_end = 0;
  const unsigned char* m_table = nullptr;
  unsigned m_offsetWidth = 0;
  unsigned m_refWidth = 0;
  uint64_t m_count = 0;
  std::vector<uint8_t> m_state;    // 0 not seen, 1 on the current path, 2 done
  std::vector<uint32_t> m_height;  // nesting below the object
  std::vector<uint64_t> m_values;  // values in its expanded tree, at most m_maxValues
};

bool nameAt(const QByteArray& b, qsizetype pos, const char* name) {
  const qsizetype len = static_cast<qsizetype>(std::strlen(name));
  if (pos + len > b.size() || std::memcmp(b.constData() + pos, name, static_cast<size_t>(len)) != 0) return false;
  const char after = pos + len < b.size() ? b[pos + len] : '>';
  return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n';
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when the decimal integer at `pos` (up to the next '<') fits the 64
// bits the library keeps: -2^63 to 2^64 - 1. The library saturates a
// larger one to the nearest end, so that 2^64 would read as 2^64 - 1. Text
// of another form is left to the library.
bool integerFits(const QByteArray& b, qsizetype pos) {
  const qsizetype end = b.indexOf('<', pos);
  QByteArray text = b.mid(pos, end < 0 ? -1 : end - pos).trimmed();
  const bool negative = text.startsWith('-');
  if (negative || text.startsWith('+')) text.remove(0, 1);
  if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  while (text.size() > 1 && text.startsWith('0')) text.remove(0, 1);
  // Numbers of equal length compare as text.
  const QByteArray most = negative ? QByteArray("9223372036854775808") : QByteArray("18446744073709551615");
  return text.size() < most.size() || (text.size() == most.size() && text <= most);
}

// Checks text (XML) before the library parses it: no NUL byte, which XML
// never holds, arrays and dictionaries nested at most kMaxDepth deep, at
// most `maxValues` values (each start tag but the plist's one is a value or
// a key), and no integer past what 64 bits hold.
bool textCheck(const QByteArray& b, uint64_t maxValues) {
  if (b.contains('\0')) return false;
  int depth = 0;
  uint64_t values = 0;
  for (qsizetype i = b.indexOf('<'); i >= 0; i = b.indexOf('<', i + 1)) {
    if (i + 1 < b.size() && isAsciiLetter(b[i + 1]) && !nameAt(b, i + 1, "plist") && ++values > maxValues) return false;
    if (nameAt(b, i + 1, "integer")) {
      const qsizetype close = b.indexOf('>', i);
      if (close < 0) return false;
      if (b[close - 1] != '/' && !integerFits(b, close + 1)) return false;
    } else if (nameAt(b, i + 1, "array") || nameAt(b, i + 1, "dict")) {
      const qsizetype close = b.indexOf('>', i);
      if (close < 0) return false;
      if (b[close - 1] != '/' && ++depth > kMaxDepth) return false;
    } else if ((nameAt(b, i + 1, "/array") || nameAt(b, i + 1, "/dict")) && depth > 0) {
      --depth;
    }
  }
  return true;
}

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct CFree {
  void operator()(void* p) const { std::free(p); }
};

// Whether an integer node past 2^63 - 1 as an unsigned word holds a
// negative value: the library's XML for the node says.
bool isNegative(plist_t node) {
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(node, &xml, &len);
  const bool negative = xml != nullptr && QByteArray(xml, static_cast<qsizetype>(len)).contains("<integer>-");
  plist_to_xml_free(xml);
  return negative;
}

// An integer node of an unsigned value past 2^63 - 1: the library makes
// such a node (one it writes unsigned) only from text.
plist_t bigUnsigned(quint64 u) {
  const QByteArray xml = "<plist version=\"1.0\"><integer>" + QByteArray::number(u) + "</integer></plist>";
  plist_t node = nullptr;
  plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &node);
  return node;
}

QVariant toVariant(plist_t node, int depth) {
  if (depth > kMaxDepth) return {};  // absurd nesting: refuse rather than recurse on
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      std::unique_ptr<void, CFree> itGuard(it);
      for (;;) {
        // The key is copied as a C string; the input check made sure no key
        // holds a NUL, the one thing the copy cannot carry.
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
      // Read by its length: a NUL inside is damage, never text.
      uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      if (!s || len > uint64_t(std::numeric_limits<qsizetype>::max()) || std::memchr(s, 0, len) != nullptr) return {};
      return QString::fromUtf8(s, static_cast<qsizetype>(len));
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      if (u <= uint64_t(std::numeric_limits<qint64>::max())) return QVariant::fromValue(static_cast<qint64>(u));
      // The library keeps a negative integer as its two's complement, in
      // the same word as an unsigned one past 2^63 - 1; only its own
      // writing tells the two apart.
      return isNegative(node) ? QVariant::fromValue(static_cast<qint64>(u)) : QVariant::fromValue(quint64(u));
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
      if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return bigUnsigned(v.toULongLong());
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
      if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max()) return nullptr;
      return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000));
    }
    default:
      return nullptr;
  }
}

// Opens `path` as a folder of this user, not through a link; -1 otherwise.
int openOwnFolder(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Moves `from` to `to` inside `dirFd` only when no entry of that name
// exists; 0, or the error (EEXIST when the name is taken).
int moveNoReplace(const QByteArray& from, int dirFd, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: a hard link never replaces.
  if (::linkat(AT_FDCWD, from.constData(), dirFd, to.constData(), 0) != 0) return errno;
  if (::unlink(from.constData()) != 0) {
    const int e = errno;
    ::unlinkat(dirFd, to.constData(), 0);
    return e;
  }
  return 0;
}

// Whether `file` lies below the share folder the resources are installed
// in (their folder and its siblings), links resolved.
bool installed(const QString& file) {
  const QString share = QDir::cleanPath(JXFolders::resources() + QStringLiteral("/.."));
  const QString realShare = QFileInfo(share).canonicalFilePath();
  const QString realFolder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
  const QString folder = realFolder.isEmpty() ? QFileInfo(file).absolutePath() : realFolder;
  for (const QString& top : {share, realShare}) {
    if (top.isEmpty()) continue;
    if (folder == top || folder.startsWith(top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/'))) return true;
  }
  return false;
}

// A file that holds no property list is set aside, as the user dictionary
// does with a damaged file, so that the next start reads defaults instead
// of failing again: it goes into the folder "Backup" beside it as
// <name>_<YYYYMMDD>_<hhmmss><type>, and a backup of the same second is
// never replaced ("_2", "_3" ... follow the stamp). Only this user's
// regular files are moved, never one of the installed resources, and only
// while the file at `path` is still the one that was read (`read`).
void setAside(const QString& path, const struct stat& read) {
  const QFileInfo info(path);
  const QString file = info.absoluteFilePath();
  if (installed(file)) return;
  const QByteArray from = QFile::encodeName(file);
  struct stat now {};
  if (::lstat(from.constData(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_uid != ::geteuid() ||
      now.st_dev != read.st_dev || now.st_ino != read.st_ino)
    return;
  const QString parent = info.absolutePath();
  const int parentFd = openOwnFolder(QFile::encodeName(parent));
  if (parentFd < 0) return;
  ::mkdirat(parentFd, "Backup", 0700);
  ::close(parentFd);
  const int dirFd = openOwnFolder(QFile::encodeName(parent + QStringLiteral("/Backup")));
  if (dirFd < 0) {
    qWarning("property list %s is unreadable and could not be moved aside", from.constData());
    return;
  }
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot < 0 ? name : name.left(dot);
  const QString type = dot < 0 ? QString() : name.mid(dot);
  const QString stamped = stem + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
  int result = EEXIST;
  QString leaf;
  for (int copy = 1; copy <= 99 && result == EEXIST; ++copy) {
    leaf = stamped + (copy > 1 ? QStringLiteral("_%1").arg(copy) : QString()) + type;
    result = moveNoReplace(from, dirFd, QFile::encodeName(leaf));
  }
  ::close(dirFd);
  if (result == 0)
    qWarning("property list %s is unreadable; moved to Backup/%s", from.constData(),
             QFile::encodeName(leaf).constData());
  else
    qWarning("property list %s is unreadable and could not be moved aside", from.constData());
}

}  // namespace

namespace JXPropertyList {

std::optional<QVariant> fromData(const QByteArray& bytes) { return fromData(bytes, kMaxValues); }

std::optional<QVariant> fromData(const QByteArray& bytes, uint64_t maxValues) {
  if (bytes.isEmpty() || bytes.size() > kMaxBytes) return std::nullopt;
  maxValues = std::min(maxValues, kMaxValues);
  plist_t root = nullptr;
  const auto size = static_cast<uint32_t>(bytes.size());
  if (bytes.startsWith("bplist00")) {
    if (!BinaryCheck(bytes, maxValues).ok()) return std::nullopt;
    plist_from_bin(bytes.constData(), size, &root);
  } else {
    if (!textCheck(bytes, maxValues)) return std::nullopt;
    plist_from_xml(bytes.constData(), size, &root);
  }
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
  struct stat read {};
  if (::fstat(f.handle(), &read) != 0 || !S_ISREG(read.st_mode)) return std::nullopt;
  std::optional<QVariant> value;
  if (read.st_size <= kMaxBytes) {
    try {
      const QByteArray bytes = f.readAll();
      if (f.error() != QFileDevice::NoError) return std::nullopt;
      value = fromData(bytes);
    } catch (const std::bad_alloc&) {
      return std::nullopt;  // short of memory: the file may well be sound
    }
  }
  f.close();
  if (!value) setAside(path, read);
  return value;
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
