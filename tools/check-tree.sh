#!/usr/bin/env bash
# The tree's own rules, checked before a build:
#  - the engine's text is char16_t: no 32-bit wide type, literal or string;
#  - code outside the engine includes only the engine's front door (the
#    headers listed in engine/CMakeLists.txt) and its test support;
#  - outside the engine, a header of platform/, common/, ui/, apps/ or tools/
#    that is not in the including file's own folder is named in double
#    quotes by its path from the repository root ("platform/draw/JXImages.h",
#    not "JXImages.h", "draw/JXImages.h", <JXImages.h> nor
#    "common/../platform/draw/JXImages.h"); the engine's test support is
#    "testsupport/..."; only a header beside the including file is bare;
#  - the Qt side's layers: platform/ includes nothing of common/, ui/ or
#    apps/; common/ nothing of ui/ or apps/; ui/ nothing of apps/;
#  - every C++ file is laid out as .clang-format says (when clang-format is
#    installed);
#  - classes outside the engine write their members m_name (the naming
#    check the .clang-tidy of apps/, platform/, ui/ and common/ configures),
#    once a build tree is built: tools/check_members.py reads its compile
#    commands (JX_BUILD_DIR, else build/) and the files they generate. With
#    --before-build this check is left for a later run.
# With --includes only the engine's front door and the include lines are
# checked (tools/tests/check_tree_includes.sh plants includes and runs so);
# with --members only the members' names (tools/tests/check_tree_members.sh).
# Prints what breaks a rule and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
members=1
includes_only=0
members_only=0
[ "${1:-}" = --before-build ] && members=0
[ "${1:-}" = --includes ] && includes_only=1
[ "${1:-}" = --members ] && members_only=1

# The members of the classes outside the engine, checked over the build
# tree's compile commands by tools/check_members.py: libclang (the compiler's
# own parser) reads each file of apps/, platform/, ui/ and common/ as it is
# compiled. Most of the Qt side compiles in batches (cmake/JXBuildSpeed.cmake,
# cmake/JXTesting.cmake): a batch is a file of the build tree
# (<build>/<folder>/CMakeFiles/<target>.dir/Unity/unity_N_cxx.cxx) that
# includes its sources, so the batches are read with the files compiled on
# their own. The rule is clang-tidy's naming check as the .clang-tidy of each
# folder configures it (the prefix m_, and the names apps/.clang-tidy lets
# keep their spelling, in apps/ alone); it is read from the folder where
# each member is declared. (clang-tidy itself, run over the same files, takes
# two and a half times as long: its naming check matches every use of every
# name.)
check_members() {
  local build_dir=${JX_BUILD_DIR:-build}
  if ! /usr/bin/python3 -c 'import clang.cindex' >/dev/null 2>&1; then
    echo "error: libclang's Python module is missing: run ./install-deps.sh" >&2
    return 1
  elif [ ! -f "$build_dir/compile_commands.json" ]; then
    echo "note: members not checked: no compile commands in $build_dir (configure first)" >&2
    return 0
  fi
  if ! /usr/bin/python3 tools/check_members.py "$build_dir" "$PWD" >&2; then
    echo "error: members of classes outside the engine are written m_name (.clang-tidy of apps/, platform/, ui/, common/)" >&2
    return 1
  fi
}
if [ $members_only = 1 ]; then
  check_members && exit 0 || exit 1
fi

# The tree's C++ files: those git tracks and new ones not yet added (not
# ignored), so that a check run before a commit sees a new file as CI will;
# a tracked file deleted in the work tree is left out. NUL-separated.
cxx_files() {
  git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' '*.hpp' '*.cc' |
    while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
}

# L"..." literals: an L that is not part of a word or of another literal.
if grep -rnP '\bwchar_t\b|(?<![\w"])L"|std::wstring' engine/ --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc'; then
  echo "error: the engine uses the 32-bit wide character type; use char16_t and u\"...\"" >&2
  status=1
fi

# The front door: the list between "set(JX_ENGINE_PUBLIC_HEADERS" and ")".
front_door=$(sed -n '/^set(JX_ENGINE_PUBLIC_HEADERS/,/)/p' engine/CMakeLists.txt |
  grep -oE '(base|users|dict|auxdict|pinyin|facade|cell)/[A-Za-z0-9_+.-]+\.h' | sort -u)
layers='base|users|dict|auxdict|pinyin|facade|cell'
outside=$(cxx_files | tr '\0' '\n' | grep -vE '^(engine|fuzz)/' || true)
if [ -n "$outside" ]; then
  while IFS=: read -r file line include; do
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$include")
    if ! grep -qxF "$header" <<<"$front_door"; then
      echo "$file:$line: includes the engine's inner header $header (only the front door and engine/testsupport are for code outside the engine)" >&2
      status=1
    fi
  done < <(grep -nE "^\s*#\s*include \"($layers)/" $outside || true)
fi

# The include lines outside the engine: where each leads, and whether that
# folder may be reached from the including file's layer. A header of the
# tree is named in double quotes by its path from the root (the test
# support's as "testsupport/..."), never in angle brackets and never through
# "." or ".." (a path such as "common/../ui/..." leaves its folder).
if ! cxx_files | python3 -c '
import os, re, sys
every = [f for f in sys.stdin.read().split("\0") if f]
files = [f for f in every if not f.startswith("engine/")]
sides = ("platform/", "common/", "ui/", "apps/", "tools/")
headers = {f for f in files if f.startswith(sides) and f.endswith((".h", ".hpp"))}
# The test support is seen from its own root, as "testsupport/...".
support = "engine/testsupport/"
headers |= {f[len("engine/"):] for f in every if f.startswith(support) and f.endswith((".h", ".hpp"))}
by_name = {}
for h in headers:
    by_name.setdefault(os.path.basename(h), []).append(h)
# What each layer must not include.
below = {"platform": ("common/", "ui/", "apps/"), "common": ("ui/", "apps/"), "ui": ("apps/",)}
include = re.compile(r"^\s*#\s*include\s*([\"<])([^\">]+)[\">]")
status = 0
for f in files:
    folder = os.path.dirname(f)
    layer = f.split("/", 1)[0]
    with open(f, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            m = include.match(line)
            if not m:
                continue
            quote, name = m.groups()
            homes = [h for h in by_name.get(os.path.basename(name), []) if h == name or h.endswith("/" + name)]
            if quote == "<":
                if homes:
                    print(f"{f}:{number}: names the tree header {name} in angle brackets: write \"{homes[0]}\"", file=sys.stderr)
                    status = 1
                continue
            if any(part in (".", "..") for part in name.split("/")):
                print(f"{f}:{number}: names {name} through \".\" or \"..\": write its path from the root", file=sys.stderr)
                status = 1
                continue
            beside = os.path.normpath(os.path.join(folder, name))
            if name in headers:
                target = name
            elif beside in headers and "/" not in name:
                target = beside
            elif beside in headers:
                print(f"{f}:{number}: names {name} from its own folder: write \"{beside}\"", file=sys.stderr)
                status = 1
                continue
            else:
                if homes:
                    print(f"{f}:{number}: names {name} without its folder: write \"{homes[0]}\"", file=sys.stderr)
                    status = 1
                continue
            if target.startswith(below.get(layer, ())):
                print(f"{f}:{number}: {layer}/ includes {target}, a header of a layer above it", file=sys.stderr)
                status = 1
sys.exit(status)
'; then
  status=1
fi
[ $includes_only = 1 ] && exit $status

if command -v clang-format >/dev/null 2>&1 && [ -f .clang-format ]; then
  # --dry-run names each file and line that the layout would change.
  if ! cxx_files | xargs -0 clang-format --dry-run -Werror 2>/tmp/check-tree-format.$$; then
    grep -oE '^[^:]+\.(h|cpp|hpp|cc):[0-9]+' /tmp/check-tree-format.$$ | sort -u -t: -k1,1 |
      sed 's/$/: not laid out as .clang-format says (clang-format -i fixes it)/' >&2
    status=1
  fi
  rm -f /tmp/check-tree-format.$$
elif [ -f .clang-format ]; then
  echo "error: clang-format is missing: run ./install-deps.sh" >&2
  status=1
fi

# The members of the classes outside the engine (check_members above).
if [ $members = 1 ] && ! check_members; then
  status=1
fi

exit $status
