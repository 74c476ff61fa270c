#!/usr/bin/python3
"""The member rule of the Qt side: a private or protected data member of a
class declared in apps/, platform/, ui/ or common/ is written m_name.

    tools/check_members.py BUILD_DIR SOURCE_ROOT

Reads the build tree's compile commands and parses each file of those
folders, and each unity batch of the build tree that includes them, with
libclang (the compiler's own parser, as clang-tidy's naming check does),
function bodies included, so that classes declared inside a function are
seen too. The rule and the names each folder lets keep their spelling are
the options of readability-identifier-naming in the .clang-tidy of the folder
where the member is declared (PrivateMemberPrefix, ProtectedMemberPrefix and
their IgnoredRegexp). A member is judged once, however many files include
its header. Prints what breaks the rule as clang-tidy does and exits 1; 2
when a file cannot be parsed.
"""
import concurrent.futures
import json
import os
import re
import shlex
import sys

import clang.cindex as ci

LIBCLANG = "/usr/lib/llvm-14/lib/libclang-14.so.1"
FOLDERS = ("apps", "platform", "ui", "common")
K = ci.CursorKind
# Where members and classes can be declared.
SCOPES = {
    K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
    K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION, K.LINKAGE_SPEC, K.UNEXPOSED_DECL,
}
# Function bodies, where a local class may stand.
BODIES = {
    K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION,
    K.FUNCTION_TEMPLATE, K.LAMBDA_EXPR,
}


def folder_options(root, path, cache):
    """The naming options for a file: those of the nearest .clang-tidy
    between its folder and the source root."""
    folder = os.path.dirname(path)
    if folder in cache:
        return cache[folder]
    options = None
    probe = folder
    while probe.startswith(root + os.sep):
        config = os.path.join(probe, ".clang-tidy")
        if os.path.isfile(config):
            options = read_options(config)
            break
        probe = os.path.dirname(probe)
    cache[folder] = options
    return options


def read_options(config):
    """PrivateMember and ProtectedMember prefix and ignored names of a
    .clang-tidy file (its CheckOptions list of key and value lines)."""
    text = open(config, encoding="utf-8").read()
    values = dict(re.findall(r"key:\s*readability-identifier-naming\.(\w+)\s*\n\s*value:\s*'?([^'\n]*)'?", text))
    rules = {}
    for kind, access in (("PrivateMember", "PRIVATE"), ("ProtectedMember", "PROTECTED")):
        prefix = values.get(kind + "Prefix")
        if prefix is None:
            continue
        ignored = values.get(kind + "IgnoredRegexp")
        rules[access] = (prefix, re.compile(ignored) if ignored else None)
    return rules


def check_unit(job):
    """The members one compile command's file declares in the folders,
    with what the rule says of each."""
    root, entry = job
    if not ci.Config.loaded:
        ci.Config.set_library_file(LIBCLANG)
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    args = args[1:]
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg in ("-c", entry["file"]):
            continue
        kept.append(arg)
    kept += ["-Wno-unknown-warning-option", "-w"]
    os.chdir(entry["directory"])
    tu = ci.Index.create().parse(entry["file"], args=kept)
    errors = [f"{d.location.file}:{d.location.line}: {d.spelling}" for d in tu.diagnostics
              if d.severity >= ci.Diagnostic.Error]
    prefixes = tuple(os.path.join(root, f) + os.sep for f in FOLDERS)
    # A header is judged by where it really is: the build reaches the
    # folders' headers through the links of its source root
    # (build/source-root/ui -> ui), so the name the parser gives is not
    # always below the source root.
    real = {}
    found = []
    stack = list(tu.cursor.get_children())
    while stack:
        cursor = stack.pop()
        where = cursor.location.file
        if where is None:
            continue
        path = real.get(where.name)
        if path is None:
            path = real[where.name] = os.path.realpath(where.name)
        if not path.startswith(prefixes):
            continue
        kind = cursor.kind
        if kind == K.FIELD_DECL:
            found.append((path, cursor.location.line, cursor.location.column, cursor.spelling,
                          cursor.access_specifier.name))
        elif kind in SCOPES or kind in BODIES or kind.is_statement() or kind.is_expression():
            stack.extend(cursor.get_children())
    return entry["file"], errors, found


def main():
    if len(sys.argv) != 3:
        print("usage: tools/check_members.py BUILD_DIR SOURCE_ROOT", file=sys.stderr)
        return 2
    build = os.path.realpath(sys.argv[1])
    root = os.path.realpath(sys.argv[2])
    commands = json.load(open(os.path.join(build, "compile_commands.json"), encoding="utf-8"))
    sources = re.compile("^" + re.escape(root) + "/(" + "|".join(FOLDERS) + r")/.*\.cpp$")
    batches = re.compile("^" + re.escape(build) + "/(" + "|".join(FOLDERS) + r")/.*/Unity/unity_[0-9]+_cxx\.cxx$")
    jobs = [(root, e) for e in commands if sources.match(e["file"]) or batches.match(e["file"])]
    seen = set()
    said = []
    failed = False
    cache = {}
    # One parse per processor this process may run on (as nproc counts them).
    with concurrent.futures.ProcessPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        for file, errors, found in pool.map(check_unit, jobs):
            if errors:
                failed = True
                print(f"error: {file} was not parsed:", *errors[:5], sep="\n  ", file=sys.stderr)
            for member in found:
                if member in seen:
                    continue
                seen.add(member)
                path, line, column, name, access = member
                rules = folder_options(root, path, cache)
                rule = rules.get(access) if rules else None
                if rule is None or not name:
                    continue
                prefix, ignored = rule
                if name.startswith(prefix) or (ignored and ignored.search(name)):
                    continue
                said.append(f"{path}:{line}:{column}: warning: invalid case style for {access.lower()} member "
                            f"'{name}' [readability-identifier-naming]")
    for line in sorted(said):
        print(line)
    if failed:
        return 2
    return 1 if said else 0


if __name__ == "__main__":
    sys.exit(main())
