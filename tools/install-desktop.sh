#!/usr/bin/env bash
# Installs JXInput for every user of this machine under /usr/local (run as
# root, after ./install-deps.sh) and says how to pick it in IBus or Fcitx 5.
# Builds the build folder (Release, with the system data) first, as
# tools/run.sh does.
#   tools/install-desktop.sh [--build DIR] [--root DIR]
# --build DIR installs the build tree DIR (default: build/ of this source
# tree); with --root, a tree that already holds JXInput is installed as it is,
# else it is configured and built there first.
# --root DIR installs below DIR instead of / (for packaging and the tests);
# nothing of the running system is touched then.
set -euo pipefail
# What it makes below the root (the links and their folders) is every
# user's to read, whatever the umask it was started with.
umask 022
root=
build=
while [ $# -gt 0 ]; do
  case $1 in
    --root)
      root=$(realpath -m "$2")
      shift 2
      ;;
    --build)
      build=$(realpath -m "$2")
      shift 2
      ;;
    *)
      echo "install-desktop.sh: unknown argument $1 (usage: install-desktop.sh [--build DIR] [--root DIR])" >&2
      exit 2
      ;;
  esac
done
# Relative folders are the caller's; the source tree is this script's.
cd "$(dirname "$0")/.."
build=${build:-$PWD/build}
if [ -z "$root" ] && [ "$(id -u)" != 0 ]; then
  echo "install-desktop.sh: run it as root (it installs under /usr/local)" >&2
  exit 1
fi
prefix=/usr/local
if [ -z "$root" ] || [ ! -x "$build/bin/JXInput" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$build" -j "$(nproc)"
fi
DESTDIR=$root cmake --install "$build" --prefix "$prefix" > /dev/null

# ibus-daemon reads components from its own folder only: the installed one
# is linked there.
ibus_dir=$root/usr/share/ibus/component
mkdir -p "$ibus_dir"
ln -sfn "$prefix/share/ibus/component/jxinput.xml" "$ibus_dir/jxinput.xml"
# Fcitx 5 finds addon files below /usr/local/share, but loads addon
# libraries from its own folder only: the installed one is linked there.
fcitx_lib=
for lib in "$root$prefix"/lib/fcitx5/libjxinput.so "$root$prefix"/lib/*/fcitx5/libjxinput.so; do
  [ -f "$lib" ] && fcitx_lib=${lib#"$root"}
done
if [ -n "$fcitx_lib" ]; then
  fcitx_dir=
  for dir in /usr/lib/*/fcitx5 /usr/lib/fcitx5; do
    # Fcitx's own addons (libclassicui.so, libdbus.so, ...) lie there.
    compgen -G "$dir/lib*.so" > /dev/null && fcitx_dir=$dir && break
  done
  if [ -n "$fcitx_dir" ]; then
    mkdir -p "$root$fcitx_dir"
    ln -sfn "$fcitx_lib" "$root$fcitx_dir/libjxinput.so"
  fi
fi
if [ -z "$root" ] && command -v ibus > /dev/null; then
  ibus write-cache --system 2> /dev/null || true
fi

cat << EOF
JXInput is installed under $root$prefix.

IBus (GNOME's default): restart IBus as your user (\`ibus restart\`), then
  ibus engine jxinput
picks JXInput for the session; to keep it, add "Chinese (JX拼音)" in GNOME
Settings > Keyboard > Input Sources, or in ibus-setup > Input Method.
EOF
if [ -n "$fcitx_lib" ]; then
  cat << EOF

Fcitx 5: restart it (\`fcitx5 -r -d\`), add "JX拼音" in fcitx5-configtool
> Input Method (or add jxinput to the group in ~/.config/fcitx5/profile)
and switch to it with Fcitx's trigger key. The session bus starts JXInput
when Fcitx first needs it (its service file is in
$prefix/share/dbus-1/services; log in again if a session begun before the
install does not find it).
EOF
fi
