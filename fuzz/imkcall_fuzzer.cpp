// A call on the input-method server's direct connection as GDBus hands it
// over: HandleEvent's arguments (session, key event, client state), whose
// maps may hold values of any type. Whatever the values, the server's
// readers of the key event and the client state take them, and the
// conversion to Qt's values and back (IMKGVariant) keeps exactly what it
// says: each map entry of a type it names (y n q u i x t b d s as ay, a
// nested map again), unwrapped from its variants, with its last value when
// a key repeats; every other entry is left out. The count of its values
// that the server checks first takes a limit as a limit: what is within
// one is within every larger one.
//
// Input: the serialized GVariant of type (ua{sv}a{sv}). GDBus builds what it
// hands over from the wire in normal form, so other inputs are left out.
#include <gio/gio.h>  // before Qt's headers, which take "signals" for a keyword

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/imk/IMKGVariant.h"
#include "platform/imk/IMKTypes.h"

namespace {

// A floating or full reference, taken for the caller; null stays null.
GVariant* Own(GVariant* value) { return value != nullptr ? g_variant_ref_sink(value) : nullptr; }

// The value inside any number of variants (a reference for the caller).
GVariant* Unwrapped(GVariant* value) {
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  return v;
}

bool Plain(GVariant* v) {
  for (const char* type : {"y", "n", "q", "u", "i", "x", "t", "b", "d", "s", "as", "ay"})
    if (g_variant_is_of_type(v, G_VARIANT_TYPE(type))) return true;
  return false;
}

// Whether `converted` holds what the conversion keeps of `original`, both
// of type a{sv}.
bool Kept(GVariant* original, GVariant* converted) {
  const gsize n = g_variant_n_children(original);
  gsize kept = 0;
  bool same = true;
  for (gsize i = 0; i < n && same; ++i) {
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get_child(original, i, "{&sv}", &key, &value);
    bool last = true;  // a later entry of the same key wins
    for (gsize j = i + 1; j < n && last; ++j) {
      const gchar* later = nullptr;
      g_variant_get_child(original, j, "{&sv}", &later, nullptr);
      last = std::strcmp(key, later) != 0;
    }
    GVariant* v = Unwrapped(value);
    GVariant* found = g_variant_lookup_value(converted, key, nullptr);
    if (last && Plain(v)) {
      same = found != nullptr && g_variant_equal(v, found);
    } else if (last && g_variant_is_of_type(v, G_VARIANT_TYPE_VARDICT)) {
      same = found != nullptr && g_variant_is_of_type(found, G_VARIANT_TYPE_VARDICT) && Kept(v, found);
    } else if (last) {
      same = found == nullptr;
    }
    if (last && found != nullptr) ++kept;
    if (found != nullptr) g_variant_unref(found);
    g_variant_unref(v);
    g_variant_unref(value);
  }
  return same && kept == g_variant_n_children(converted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GBytes* bytes = g_bytes_new(data, size);
  GVariant* call = Own(g_variant_new_from_bytes(G_VARIANT_TYPE("(ua{sv}a{sv})"), bytes, FALSE));
  g_bytes_unref(bytes);
  if (!g_variant_is_normal_form(call)) {
    g_variant_unref(call);
    return 0;
  }
  for (const qint64 limit : {0, 1, 2, 7, 64, 1024})
    if (IMKGVariant::withinValues(call, limit) && !IMKGVariant::withinValues(call, limit + 1)) std::abort();
  if (!IMKGVariant::withinValues(call, std::numeric_limits<qint64>::max())) std::abort();
  const QVariantList arguments = IMKGVariant::argumentsOf(call);
  if (arguments.size() != 3) std::abort();
  // The server's checks before a controller sees the call.
  (void)IMKKeyEvent::fromMap(arguments[1].toMap()).withinLimits();
  (void)IMKClientState::fromMap(arguments[2].toMap()).withinLimits();

  GVariant* back = Own(IMKGVariant::tupleOf(arguments));
  if (back == nullptr || !g_variant_is_of_type(back, g_variant_get_type(call))) std::abort();
  for (gsize i = 0; i < 3; ++i) {
    GVariant* original = g_variant_get_child_value(call, i);
    GVariant* converted = g_variant_get_child_value(back, i);
    const bool kept = i == 0 ? g_variant_equal(original, converted) : Kept(original, converted);
    g_variant_unref(converted);
    g_variant_unref(original);
    if (!kept) std::abort();
  }
  g_variant_unref(back);
  g_variant_unref(call);
  return 0;
}
