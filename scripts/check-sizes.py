#!/usr/bin/env python3
"""Fails on a function of 100 lines or more, and on a source file of more than 600 lines,
naming each, but for the listed exceptions, each up to the length recorded for it. Usage:
scripts/check-sizes.py [files...] (by default every .cpp and .h under core/, cli/, app/, tests/
and bench/).

Cheap enough to run before every test run: function bodies are found by matching braces
in the text with comments, strings and preprocessor lines blanked out, not by a compiler.
A function is counted from the first line of its declaration to its closing brace, so
that its length is what a reader scrolls through."""

import os
import re
import sys

MAX_FUNCTION_LINES = 99
MAX_FILE_LINES = 600
FOLDERS = ("core", "cli", "app", "tests", "bench")

# The only files allowed past the file limit ("path") and functions past the function limit
# ("path:Class::function"), each with the length in lines it had when it was let past: test
# programs that drive one screen or one command through all of its cases, where a split would
# part cases that share their fixtures and leave each half harder to follow, and tables read row
# by row. One that grows past its figure fails the run, so that nothing listed here grows unseen:
# split it, or raise its figure in a change of its own for a reviewer to weigh. One that shrank
# is named with its new length, to be written in so that it cannot grow back unseen either; an
# entry that no longer needs its place is named too, to be taken off. Neither fails a run: what
# shrank did no harm, and formatting alone moves a few functions across the limit.
EXCEPTIONS = {
    "tests/app/Views/Clean/tst_AppManagerView.cpp": 610,
    "tests/Services/tst_BackupConfigStore.cpp": 647,
    "tests/app/Views/Clean/tst_JunkCleanerView.cpp": 656,
    "tests/cli/tst_StatusCommands.cpp": 663,
    "tests/app/Views/Dashboard/tst_Dashboard.cpp": 662,
    "tests/app/Views/tst_MainWindow.cpp": 697,
    "tests/app/Views/Review/tst_ActivityLogView.cpp": 880,
    "tests/cli/tst_UpkeepCommands.cpp": 821,
    "tests/Platform/Folders/tst_Trash.cpp": 942,
    "tests/cli/tst_BackupCommand.cpp": 941,
    "tests/app/Views/Clean/tst_AppDetailPanel.cpp": 978,
    "tests/app/Views/Storage/tst_StorageBrowserView.cpp": 1038,
    "tests/Services/tst_PreflightService.cpp": 671,
    "app/Platform/SymbolIcons.cpp:table": 106,
    "tests/Platform/Mounts/tst_MountTable.cpp:tst_MountTable::holdersAndInside": 193,
    "tests/app/Views/tst_BackupRoad.cpp:tst_BackupRoad::wholeBackupFromTheWindow": 112,
    "tests/app/Views/Storage/tst_StorageBrowserVM.cpp:tst_StorageBrowserVM::events_data": 190,
    "tests/app/Views/Storage/tst_StorageBrowserVM.cpp:tst_StorageBrowserVM::events": 124,
    "tests/cli/tst_ConfigCommand.cpp:tst_ConfigCommand::changes_data": 146,
    # Within the limit as written by hand, past it once formatted: to be split.
    "tests/Services/tst_JunkScanner.cpp:scan_data": 104,
}


def blank(text, start, end):
    """The text between start and end replaced by spaces, its line breaks kept."""
    return re.sub(r"[^\n]", " ", text[start:end])


def code_only(text):
    """The text with comments, string and character literals and preprocessor lines turned
    into spaces, line for line, so that only the code's own braces are left and every
    position keeps its line."""
    out = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive runs to the end of the line, and on over each line ending in '\'.
            j = i
            while j < n and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(blank(text, i, min(j, n)))
            i = j
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if c not in " \t":
            line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == '"' and i > 0 and text[i - 1] == "R":
            match = re.compile(r'"([^(\s]*)\(').match(text, i)
            close = text.find(")" + match.group(1) + '"', i) if match else -1
            j = n if close < 0 else close + len(match.group(1)) + 2
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A quote after a letter or digit is a digit separator (1'000), not a literal.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            out.append(c)
            i += 1
            continue
        out.append(blank(text, i, j))
        i = j
    return "".join(out)


def matching_brace(code, open_at):
    depth = 0
    for i in range(open_at, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(code) - 1


SCOPE_KEYWORD = re.compile(r"\b(namespace|class|struct|union|enum)\b|\bextern\s*$")


def block_kind(head):
    """What a brace at namespace or class level opens, from the text before it: a scope that
    holds declarations ('scope'), a function's body ('function'), or anything else."""
    keywords = list(SCOPE_KEYWORD.finditer(head))
    if keywords and "(" not in head[keywords[-1].end():]:
        return "other" if keywords[-1].group(1) == "enum" else "scope"
    if re.search(r'\bextern\s*$', head.rstrip()):
        return "scope"
    return "function" if "(" in head else "other"


def long_functions(path, text):
    code = code_only(text)
    found = []
    head_start = 0
    i = 0
    while i < len(code):
        c = code[i]
        if c in ";}":
            head_start = i + 1
        elif c == "{":
            close = matching_brace(code, i)
            following = code[close + 1:].lstrip()[:1]
            head = code[head_start:i]
            kind = block_kind(head)
            if kind == "scope":
                # Its declarations are looked at one by one.
                head_start = i + 1
            elif kind == "function" and following in (",", "{"):
                # A member's braced value in a constructor's list: the body is still to come.
                i = close
            else:
                if kind == "function":
                    first = head_start + len(head) - len(head.lstrip())
                    first_line = code.count("\n", 0, first) + 1
                    last_line = code.count("\n", 0, close) + 1
                    lines = last_line - first_line + 1
                    if lines > MAX_FUNCTION_LINES:
                        name = re.findall(r"[\w:~]+(?=\s*\()", head)
                        found.append((first_line, name[0] if name else "?", lines))
                i = close
                head_start = close + 1
        i += 1
    return found


def sources():
    for folder in FOLDERS:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(root, name)


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    paths = sys.argv[1:] or list(sources())
    problems = []
    notes = []
    needed = set()

    def check(entry, length, unlisted, grown):
        """`entry` past its limit at `length` lines: `unlisted` is the problem when it is not
        among the exceptions, `grown` begins the one when it is longer than its figure there."""
        recorded = EXCEPTIONS.get(entry)
        if recorded is None:
            problems.append(unlisted)
            return
        needed.add(entry)
        if length > recorded:
            problems.append(f"{grown}, grown past the {recorded} recorded for it in the exceptions in "
                            f"scripts/check-sizes.py: split it")
        elif length < recorded:
            notes.append(f"{entry}: {length} lines now, {recorded} recorded: lower its figure to {length} in the "
                         f"exceptions in scripts/check-sizes.py")

    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if lines > MAX_FILE_LINES:
            check(path, lines, f"{path}: {lines} lines, more than {MAX_FILE_LINES}: split it", f"{path}: {lines} lines")
        for line, name, length in long_functions(path, text):
            told = f"{path}:{line}: {name} is {length} lines"
            check(f"{path}:{name}", length, f"{told}, {MAX_FUNCTION_LINES + 1} or more: split it", told)
    # Only when the whole tree was looked at can an entry be known to be needed no more.
    if not sys.argv[1:]:
        for entry in sorted(EXCEPTIONS.keys() - needed):
            notes.append(f"{entry}: within the limits now (or gone): take it off the exceptions in "
                         f"scripts/check-sizes.py")
    for note in notes:
        print(f"check-sizes: {note}", file=sys.stderr)
    for problem in problems:
        print(f"check-sizes: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"check-sizes: {len(paths)} files, no function of {MAX_FUNCTION_LINES + 1} lines or more, "
          f"none longer than {MAX_FILE_LINES} lines but the listed exceptions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
