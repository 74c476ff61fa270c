// HandleEvent's arguments as the input-method server's direct connection
// carries them, serialized, for the seed writer. Its own file: GLib's
// headers come before Qt's, and neither mixes with the engine's headers
// that seeds.cpp includes.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/imk/IMKGVariant.h"
#include "platform/imk/IMKTypes.h"

std::vector<std::string> JXFuzzIMKCalls() {
  IMKKeyEvent key;
  key.keyCode = 0x00;
  key.characters = key.charactersIgnoringModifiers = QStringLiteral("a");
  IMKClientState state;
  state.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
  state.caretPixels = {100, 200, 2, 18};
  state.screenHeight = 1080;
  IMKClientState secure = state;
  secure.secureInput = true;
  secure.bundleIdentifier = QStringLiteral("输入法");
  QVariantMap odd = key.toMap();
  odd.insert(QStringLiteral("nested"), QVariantMap{{QStringLiteral("list"), QStringList{QStringLiteral("x")}},
                                                   {QStringLiteral("bytes"), QByteArray("\0\1", 2)}});
  // The flags and the other integers in every width a client may send.
  odd.insert(QStringLiteral("flags"), QVariant::fromValue(qulonglong(0x60000)));
  odd.insert(QStringLiteral("keyCode"), QVariant::fromValue(ushort(3)));
  odd.insert(QStringLiteral("type"), QVariant::fromValue(uchar(10)));
  odd.insert(QStringLiteral("level"), QVariant::fromValue(short(-1)));
  std::vector<std::string> out;
  for (const QVariantList& call :
       {QVariantList{1u, key.toMap(), state.toMap()}, QVariantList{2u, key.toMap(), secure.toMap()},
        QVariantList{3u, odd, QVariantMap()}}) {
    GVariant* value = g_variant_ref_sink(IMKGVariant::tupleOf(call));
    out.emplace_back(static_cast<const char*>(g_variant_get_data(value)), g_variant_get_size(value));
    g_variant_unref(value);
  }
  return out;
}
