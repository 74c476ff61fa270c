// GLib's headers come first: GLib names a member "signals", which Qt's
// headers would take for a keyword.
#include <gio/gio.h>

#include "IMKGVariant.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <vector>

namespace {

// The text is decoded from exactly the byte length GLib reports. The value must be string-typed.
QString toQString(GVariant* v) {
  gsize length = 0;
  const gchar* text = g_variant_get_string(v, &length);
  return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

// Counts the values of `v` off `left`; false once it goes below zero.
bool spend(GVariant* v, qint64& left) {
  // The value itself costs one. With a limit of 1, a lone integer passes and a one-element array
  // fails.
  if (--left < 0) return false;
  if (!g_variant_is_container(v)) return true;
  const gsize n = g_variant_n_children(v);
  // An array of fixed-size values (ay, au...) is counted by its length
  // alone: its elements need no walk.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_ARRAY) && n > 0) {
    const GVariantType* element = g_variant_type_element(g_variant_get_type(v));
    if (g_variant_type_is_basic(element) && !g_variant_type_is_subtype_of(element, G_VARIANT_TYPE_STRING) &&
        !g_variant_type_is_subtype_of(element, G_VARIANT_TYPE_OBJECT_PATH) &&
        !g_variant_type_is_subtype_of(element, G_VARIANT_TYPE_SIGNATURE)) {
      // An "ay" of 1000 bytes costs 1001. The count is capped at G_MAXINT32 so that the cast
      // cannot wrap.
      left -= static_cast<qint64>(std::min<gsize>(n, G_MAXINT32));
      return left >= 0;
    }
  }
  for (gsize i = 0; i < n; ++i) {
    // Each child reference is released before any early return. The walk stops at the first
    // overspend, so the cost stays bounded.
    GVariant* child = g_variant_get_child_value(v, i);
    const bool ok = spend(child, left);
    g_variant_unref(child);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

namespace IMKGVariant {

QVariant toQVariant(GVariant* v) {
  if (v == nullptr) return {};
  // A variant is unwrapped however deep it is nested, and each inner reference is released after
  // conversion.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    QVariant out = toQVariant(inner);
    g_variant_unref(inner);
    return out;
  }
  // Each integer type keeps its own Qt type, so fromQVariant turns it back into the same GVariant
  // type.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BYTE)) return QVariant::fromValue(uchar(g_variant_get_byte(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT16)) return QVariant::fromValue(short(g_variant_get_int16(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT16)) return QVariant::fromValue(ushort(g_variant_get_uint16(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) return QVariant::fromValue(qulonglong(g_variant_get_uint64(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return QVariant::fromValue(quint32(g_variant_get_uint32(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return QVariant::fromValue(int(g_variant_get_int32(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return QVariant::fromValue(qlonglong(g_variant_get_int64(v)));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) return QVariant::fromValue(g_variant_get_boolean(v) != FALSE);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) return QVariant::fromValue(g_variant_get_double(v));
  // Only "s" matches here. Object paths and signatures give an invalid QVariant.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) return toQString(v);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING_ARRAY)) {
    QStringList list;
    const gsize n = g_variant_n_children(v);
    list.reserve(static_cast<qsizetype>(n));
    for (gsize i = 0; i < n; ++i) {
      GVariant* child = g_variant_get_child_value(v, i);
      list.append(toQString(child));
      g_variant_unref(child);
    }
    return list;
  }
  // The bytes are copied into the QByteArray, so the result outlives `v`.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BYTESTRING)) {
    gsize length = 0;
    const void* data = g_variant_get_fixed_array(v, &length, 1);
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
  }
  // Each entry's value is a "v", which the recursive call unwraps.
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_VARDICT)) {
    QVariantMap map;
    const gsize n = g_variant_n_children(v);
    for (gsize i = 0; i < n; ++i) {
      GVariant* entry = g_variant_get_child_value(v, i);
      GVariant* key = g_variant_get_child_value(entry, 0);
      GVariant* value = g_variant_get_child_value(entry, 1);
      const QVariant converted = toQVariant(value);
      // A value of a type outside the list is left out, as a missing one;
      // of a key that repeats, the last entry counts.
      if (converted.isValid())
        map.insert(toQString(key), converted);
      else
        map.remove(toQString(key));
      g_variant_unref(value);
      g_variant_unref(key);
      g_variant_unref(entry);
    }
    return map;
  }
  return {};
}

QVariantList argumentsOf(GVariant* tuple) {
  QVariantList out;
  // A null value or a non-container gives an empty list.
  if (tuple == nullptr || !g_variant_is_container(tuple)) return out;
  const gsize n = g_variant_n_children(tuple);
  for (gsize i = 0; i < n; ++i) {
    GVariant* child = g_variant_get_child_value(tuple, i);
    // An unsupported child still takes its slot as an invalid QVariant, so argument positions stay
    // aligned.
    out.append(toQVariant(child));
    g_variant_unref(child);
  }
  return out;
}

bool withinValues(GVariant* value, qint64 maxValues) {
  qint64 left = maxValues;
  // A null value never counts as within the limit.
  return value != nullptr && spend(value, left);
}

GVariant* fromQVariant(const QVariant& v) {
  // The switch goes on the exact meta type. Types that are not listed, such as long or
  // QVariantList, give nullptr, and so does a map holding one.
  switch (v.metaType().id()) {
    case QMetaType::UChar:
      return g_variant_new_byte(v.value<uchar>());
    case QMetaType::Short:
      return g_variant_new_int16(v.value<short>());
    case QMetaType::UShort:
      return g_variant_new_uint16(v.value<ushort>());
    case QMetaType::ULongLong:
      return g_variant_new_uint64(v.toULongLong());
    case QMetaType::UInt:
      return g_variant_new_uint32(v.toUInt());
    case QMetaType::Int:
      return g_variant_new_int32(v.toInt());
    case QMetaType::LongLong:
      return g_variant_new_int64(v.toLongLong());
    case QMetaType::Bool:
      return g_variant_new_boolean(v.toBool() ? TRUE : FALSE);
    case QMetaType::Double:
      return g_variant_new_double(v.toDouble());
    case QMetaType::QString:
      // g_variant_new_string copies the string, so the temporary UTF-8 buffer can go away.
      return g_variant_new_string(v.toString().toUtf8().constData());
    case QMetaType::QStringList: {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE_STRING_ARRAY);
      for (const QString& s : v.toStringList()) g_variant_builder_add(&b, "s", s.toUtf8().constData());
      return g_variant_builder_end(&b);
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = v.toByteArray();
      return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.constData(), static_cast<gsize>(bytes.size()), 1);
    }
    case QMetaType::QVariantMap: {
      const QVariantMap map = v.toMap();
      // All values are converted before the builder starts, so a failure leaves no builder half
      // built.
      std::vector<GVariant*> values;
      for (auto it = map.begin(); it != map.end(); ++it) {
        GVariant* value = fromQVariant(it.value());
        if (value == nullptr) {
          // The values made so far are floating. Sinking and then unreffing each one frees it.
          for (GVariant* made : values) g_variant_unref(g_variant_ref_sink(made));
          return nullptr;
        }
        values.push_back(value);
      }
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
      std::size_t i = 0;
      // The second loop walks the map in the same key order, so `values[i]` belongs to this key.
      // The builder takes each floating value.
      for (auto it = map.begin(); it != map.end(); ++it, ++i)
        g_variant_builder_add(&b, "{sv}", it.key().toUtf8().constData(), values[i]);
      return g_variant_builder_end(&b);
    }
    default:
      return nullptr;
  }
}

// An empty list gives the empty tuple. The floating children are taken by the new tuple.
GVariant* tupleOf(const QVariantList& values) {
  std::vector<GVariant*> children;
  children.reserve(static_cast<std::size_t>(values.size()));
  for (const QVariant& v : values) {
    GVariant* child = fromQVariant(v);
    if (child == nullptr) {
      // On failure the children made so far are freed the same way as in a failed map.
      for (GVariant* made : children) g_variant_unref(g_variant_ref_sink(made));
      return nullptr;
    }
    children.push_back(child);
  }
  return g_variant_new_tuple(children.data(), children.size());
}

}  // namespace IMKGVariant
