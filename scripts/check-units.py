#!/usr/bin/env python3
"""Fails on what the one-folder-one-unit build of the libraries hides. Usage:
scripts/check-units.py [files...] (by default every .cpp under core/, cli/ and app/).

The units of one folder of a library are compiled as one (CMakeLists.txt, SORVANE_UNITY), so
what a unit keeps to itself meets the units built after it. Two helpers of one name in one
folder (in an unnamed namespace, or `static`, or a namespace-scope constant) then either fail
the build or, as overloads of different parameters, quietly take each other's calls; and a
`using namespace` at namespace scope reaches every unit after it. Both fail here, named, before
anything is built. Read from the text with comments, strings and preprocessor lines blanked out
(as scripts/check-sizes.py reads it), not by a compiler: cheap enough for every run."""

import collections
import importlib.util
import os
import re
import sys

FOLDERS = ("core", "cli", "app")
# Built as programs of their own, never in a library's unit.
PROGRAMS = {"cli/main.cpp", "app/main.cpp"}

_sizes_spec = importlib.util.spec_from_file_location(
    "check_sizes", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-sizes.py"))
_sizes = importlib.util.module_from_spec(_sizes_spec)
_sizes_spec.loader.exec_module(_sizes)
code_only = _sizes.code_only

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\S")
TYPE_KEYWORDS = {"class", "struct", "union", "enum"}
# Words of a declaration that are not its name.
NOT_NAMES = {"const", "constexpr", "consteval", "constinit", "static", "inline", "thread_local", "volatile",
             "unsigned", "signed", "long", "short", "int", "char", "bool", "double", "float", "void", "auto",
             "mutable", "noexcept", "override", "final", "decltype", "typename", "template", "operator"}


def tokens(code):
    """(token, line) pairs of the blanked code."""
    line = 1
    last = 0
    for match in TOKEN.finditer(code):
        line += code.count("\n", last, match.start())
        last = match.start()
        yield match.group(), line


def without_template_head(decl):
    """The declaration without a leading `template <...>`."""
    while decl and decl[0][0] == "template" and len(decl) > 1 and decl[1][0] == "<":
        depth = 0
        for i in range(1, len(decl)):
            if decl[i][0] == "<":
                depth += 1
            elif decl[i][0] == ">":
                depth -= 1
                if depth == 0:
                    decl = decl[i + 1:]
                    break
        else:
            return []
    return decl


def declared_name(decl):
    """The name a namespace-scope declaration introduces and whether it has internal linkage
    by itself (static, or a constant neither extern nor inline); None for one that introduces
    no name of its own (a member's definition, an operator, a using-declaration, a macro)."""
    decl = without_template_head(decl)
    words = [t for t, _ in decl]
    if not words or words[0] in ("static_assert", "friend"):
        return None
    if words[0] == "using":
        return (words[1], False) if len(words) > 2 and words[2] == "=" else None
    if words[0] == "typedef":
        names = [w for w in words if re.match(r"[A-Za-z_]\w*$", w)]
        return (names[-1], False) if names else None
    if words[0] in TYPE_KEYWORDS:
        rest = [w for w in words[1:] if w not in ("class", "struct")]
        if len(rest) > 1 and re.match(r"[A-Za-z_]\w*$", rest[0]) and rest[1] in ("{", ":", "final"):
            return rest[0], False
        return None
    # A call of a macro at namespace scope (Q_LOGGING_CATEGORY(...), Q_DECLARE_...).
    if re.match(r"[A-Z][A-Z0-9_]+$", words[0]) and len(words) > 1 and words[1] == "(":
        if words[0] == "Q_GLOBAL_STATIC" and "," in words:
            return words[words.index(",") + 1], True
        return None
    # The name stands before the first '(' '=' '{' '[' ';' outside template arguments.
    depth = 0
    end = len(words)
    for i, w in enumerate(words):
        if w == "<":
            depth += 1
        elif w == ">" and depth:
            depth -= 1
        elif depth == 0 and w in ("(", "=", "{", "[", ";", ":"):
            end = i
            break
    head = words[:end]
    if not head or "operator" in head or not re.match(r"[A-Za-z_]\w*$", head[-1]):
        return None
    if len(head) > 1 and head[-2] in ("::", "~"):
        return None  # a member or a namespace's function, defined here
    name = head[-1]
    if name in NOT_NAMES or len(head) < 2:
        return None
    local = "static" in head or (
        ("const" in head or "constexpr" in head) and "extern" not in head and "inline" not in head
        and end < len(words) and words[end] != "(")
    return name, local


def file_locals(path, text):
    """(definitions, directives): the names a file keeps to itself, as (qualified name, line),
    and the lines of its `using namespace` at namespace scope."""
    code = code_only(text)
    definitions = []
    directives = []
    scopes = []  # per open namespace: its name, or None for an unnamed one
    decl = []
    toks = list(tokens(code))
    i = 0

    def record():
        found = declared_name(decl)
        if found:
            name, local = found
            if local or None in scopes:
                qualified = "::".join(s for s in scopes if s) + ("::" if any(scopes) else "") + name
                definitions.append((qualified, decl[0][1]))

    while i < len(toks):
        tok, line = toks[i]
        if tok == "{":
            words = [t for t, _ in decl]
            if words and words[-1] != "=" and "namespace" in words[:2]:
                named = [w for w in words[words.index("namespace") + 1:] if w != "::"]
                scopes.append("::".join(named) if named else None)
                decl = []
            elif words == ["extern"]:
                scopes.append("")  # extern "C" { ... }: the same scope
                decl = []
            else:
                # A body or a braced value: skipped whole, its braces stood for by one pair.
                depth = 0
                while i < len(toks):
                    if toks[i][0] == "{":
                        depth += 1
                    elif toks[i][0] == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    i += 1
                decl.append(("{", line))
                decl.append(("}", line))
                types = [w for w in words if w in TYPE_KEYWORDS]
                is_function = "(" in words and not types and "=" not in words[:words.index("(")]
                if is_function:
                    record()
                    decl = []
        elif tok == "}":
            if scopes:
                scopes.pop()
            decl = []
        elif tok == ";":
            decl.append((tok, line))
            if [t for t, _ in decl[:2]] == ["using", "namespace"]:
                directives.append(decl[0][1])
            else:
                record()
            decl = []
        else:
            decl.append((tok, line))
        i += 1
    return definitions, directives


def sources():
    for folder in FOLDERS:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".cpp"):
                    yield os.path.join(root, name)


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    paths = sys.argv[1:] or list(sources())
    problems = []
    # per unit (folder), per name: where it is defined
    groups = collections.defaultdict(lambda: collections.defaultdict(list))
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            definitions, directives = file_locals(path, f.read())
        for line in directives:
            problems.append(f"{path}:{line}: `using namespace` at namespace scope reaches every unit built after "
                            "this one in its folder: name what you use, or put it inside a function")
        if path in PROGRAMS:
            continue
        for name, line in definitions:
            places = groups[os.path.dirname(path)][name]
            if not any(p == path for p, _ in places):
                places.append((path, line))
    for folder in sorted(groups):
        for name, places in sorted(groups[folder].items()):
            if len(places) > 1:
                where = ", ".join(f"{p}:{line}" for p, line in places)
                problems.append(f"{folder}: `{name}` is kept to itself by more than one unit of the folder, which "
                                f"is built as one: {where}; rename all but one, or put them in their unit's "
                                "own namespace")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check-units: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("check-units: no helper name is kept twice in one folder, no `using namespace` at namespace scope")
    return 0


if __name__ == "__main__":
    sys.exit(main())
