#!/usr/bin/env bash
# Installs the build tree below a scratch root the way tools/install-desktop.sh
# installs it under / and checks what lands: the program, its resources and
# the IBus component naming the installed program (linked into IBus's own
# folder), the Fcitx 5 addon, that every installed file is readable by every
# user (0644, programs 0755), and that the installed program starts on its
# installed resources. Then `cmake --install --prefix` elsewhere: the
# component follows the prefix. Both run under a umask of 077, as a root
# shell may have, and every folder they make must still be 0755. It installs
# the build tree it is given and writes nothing in the source tree.
#   jxinput_install_check.sh <build folder> <scratch folder>
set -euo pipefail
umask 077
here=$(dirname "$0")
. "$here/../../../platform/imk/tests/tmux_screen.sh"
build=$1
watched_scratch "$2"
program=
cleanup() {
  [ -n "$program" ] && kill -TERM "$program" 2> /dev/null && wait "$program" 2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1"
  exit 1
}
root=$scratch/root
# The tree under test is installed, never build/ of the source tree (which
# install-desktop.sh would otherwise build): cmake --install writes its
# manifest into the tree it installs.
touch "$scratch/started"
"$here/../../../tools/install-desktop.sh" --build "$build" --root "$root" > "$scratch/install.out" ||
  fail "install-desktop.sh"
[ "$build/install_manifest.txt" -nt "$scratch/started" ] || fail "install-desktop.sh did not install $build"
grep -q "ibus engine jxinput" "$scratch/install.out" || fail "install-desktop.sh does not say how to pick JXInput"
[ -x "$root/usr/local/bin/JXInput" ] || fail "no program"
[ -f "$root/usr/local/share/jxinput/Info.plist" ] || fail "no resources"
component=$root/usr/share/ibus/component/jxinput.xml
[ "$(readlink "$component")" = /usr/local/share/ibus/component/jxinput.xml ] || fail "IBus's folder has no link"
grep -q '<exec>/usr/local/bin/JXInput --ibus</exec>' "$root/usr/local/share/ibus/component/jxinput.xml" ||
  fail "the component does not name the installed program"

# The Fcitx 5 addon with its files, linked into Fcitx's own addon folder
# where Fcitx is installed.
[ -f "$root/usr/local/share/fcitx5/addon/jxinput.conf" ] || fail "no Fcitx 5 addon file"
[ -f "$root/usr/local/share/fcitx5/inputmethod/jxinput.conf" ] || fail "no Fcitx 5 input-method file"
for dir in /usr/lib/*/fcitx5; do
  if compgen -G "$dir/lib*.so" > /dev/null; then
    [ -f "$(readlink "$root$dir/libjxinput.so")" ] || [ -f "$root$(readlink "$root$dir/libjxinput.so")" ] ||
      fail "Fcitx's addon folder has no link to the addon"
    grep -q "fcitx5-configtool" "$scratch/install.out" || fail "install-desktop.sh does not say how to pick it in Fcitx"
  fi
done

# Every user may read what is installed and run the programs: files 0644,
# programs 0755. Links are left to what they name.
wrong=$(find "$root" -type f ! -perm 0644 ! -perm 0755 -printf '%m %P\n')
[ -z "$wrong" ] || fail "installed files not readable by every user: $wrong"
wrong=$(find "$root/usr/local/bin" -type f ! -perm 0755 -printf '%m %P\n')
[ ! -d "$root/usr/local/libexec" ] || wrong+=$(find "$root/usr/local/libexec" -type f ! -perm 0755 -printf '%m %P\n')
[ -z "$wrong" ] || fail "installed programs not 0755: $wrong"
wrong=$(find "$root/usr/local/share" -type f ! -perm 0644 -printf '%m %P\n')
[ -z "$wrong" ] || fail "installed data files not 0644: $wrong"
wrong=$(find "$root/usr" -type d ! -perm 0755 -printf '%m %P\n')
[ -z "$wrong" ] || fail "installed folders not 0755: $wrong"

private_folders "$scratch/user"
"$root/usr/local/bin/JXInput" "JXInput_install_check_$$" > "$scratch/program.out" 2>&1 &
program=$!
wait_ready "$program" "$scratch/program.out" || fail "the installed program does not start"

DESTDIR=$scratch/opt cmake --install "$build" --prefix /opt/jxinput > /dev/null
grep -q '<exec>/opt/jxinput/bin/JXInput --ibus</exec>' "$scratch/opt/opt/jxinput/share/ibus/component/jxinput.xml" ||
  fail "the component does not follow the prefix"
wrong=$(find "$scratch/opt/opt" -type d ! -perm 0755 -printf '%m %P\n')
[ -z "$wrong" ] || fail "folders installed under another prefix not 0755: $wrong"
echo "ok: installed program, resources, IBus component and Fcitx 5 addon"
