// Which direct-connection addresses a client of the input-method server
// connects to. The address comes in a bus answer, and a D-Bus address can
// name more than a socket: "unixexec:" runs a program, "tcp:" leaves the
// machine, and a list separated by ";" is tried in turn. The server only
// ever answers one Unix socket, by path or abstract name, so that is all a
// client takes. Header-only: the Fcitx 5 addon links no Qt.
#pragma once

#include <cstddef>
#include <string_view>

// The longest socket path libdbus connects to (QtDBus's clients, the Fcitx 5
// addon's): a socket address holds 107 bytes, but libdbus refuses more than
// 99. The server makes its socket only where the path fits.
inline constexpr std::size_t kIMKMaxSocketPath = 99;

inline bool IMKIsDirectAddress(std::string_view address) {
  constexpr std::string_view kPath = "unix:path=";
  constexpr std::string_view kAbstract = "unix:abstract=";
  const bool socket = (address.starts_with(kPath) && address.size() > kPath.size()) ||
                      (address.starts_with(kAbstract) && address.size() > kAbstract.size());
  return socket && address.find(';') == std::string_view::npos;
}
