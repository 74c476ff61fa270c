#!/usr/bin/env bash
# The include rules of tools/check-tree.sh on planted includes: a copy of the
# tree's headers (and what the check reads) in a temporary folder passes the
# check as it stands; with the planted files beside them, the check must
# fail, naming each ill-formed include with its message and none of the
# well-formed ones.
#
#   tools/tests/check_tree_includes.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/tests/planted.sh
source "$here/tools/tests/planted.sh"
# A folder of its own, removed however the check ends.
. "$here/tools/check_scratch.sh"
watched_scratch "${TMPDIR:-/tmp}"
work=$scratch
trap 'rm -rf "$work"' EXIT

copy=$work/tree
mkdir -p "$copy"
(cd "$here" && git ls-files -z -- '*.h' '*.hpp' engine/CMakeLists.txt tools/check-tree.sh |
  xargs -0 cp --parents -t "$copy")
git -C "$copy" init -q
git -C "$copy" add -A

check() { (cd "$copy" && bash tools/check-tree.sh --includes) >"$work/out" 2>&1; }

if ! check; then
  cat "$work/out"
  echo "FAILED: the unplanted copy of the tree does not pass" >&2
  exit 1
fi

# file | include line | what the check must say of it ("": nothing)
cases=(
  "common/JXPlantedAngle.cpp|#include <JXImages.h>|names the tree header JXImages.h in angle brackets"
  "common/JXPlantedAnglePath.cpp|#include <platform/draw/JXImages.h>|names the tree header platform/draw/JXImages.h in angle brackets"
  "apps/JXInput/JXPlantedUp.cpp|#include \"common/../ui/draw/ZVBitmap.h\"|names common/../ui/draw/ZVBitmap.h through"
  "platform/draw/JXPlantedDot.cpp|#include \"./JXImages.h\"|names ./JXImages.h through"
  "common/tests/JXPlantedSupport_test.cpp|#include \"jx_test_support.h\"|write \"testsupport/jx_test_support.h\""
  "common/JXPlantedBare.cpp|#include \"JXImages.h\"|write \"platform/draw/JXImages.h\""
  "common/JXPlantedRoot.cpp|#include \"platform/draw/JXImages.h\"|"
  "common/JXPlantedBeside.cpp|#include \"ZVSharedNames.h\"|"
  "common/tests/JXPlantedRootSupport_test.cpp|#include \"testsupport/jx_test_support.h\"|"
  "common/JXPlantedUntracked.cpp|#include <JXImages.h>|names the tree header JXImages.h in angle brackets"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expect <<<"$c"
  mkdir -p "$(dirname "$copy/$file")"
  printf '%s\n' "$line" >"$copy/$file"
  # A new file not yet added is checked too, as CI will see it once committed.
  [[ $file == *Untracked* ]] || git -C "$copy" add "$file"
done
if check; then
  echo "FAILED: the check passed the planted includes" >&2
  exit 1
fi
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line expect <<<"$c"
  said=$(grep -F "$file:1: " "$work/out" || true)
  judge_planted "$file with '$line'" "$said" "$expect" || failed=1
done
[ $failed -eq 0 ] && echo "check-tree include rules: ${#cases[@]} planted includes judged as expected"
exit $failed
