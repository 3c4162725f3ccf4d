#!/usr/bin/env python3
"""Compiles every unit of the three libraries on its own, as a build with SORVANE_UNITY=OFF would,
and fails, with the compiler's words, on one that does not compile so. Usage:
scripts/check-alone.py [build folder [sources...]] (default build/, which must have been built,
for the precompiled headers and moc's output; by default every unit).

The libraries are built one folder per compiled unit, so a unit that lacks an include, or leans
on a helper or a `using namespace` of a unit before it, still builds there and breaks the first
time a folder is split or a unit is built alone. Building a second tree without the unity build
would show it, at the cost of a whole build; checking each unit's syntax with the very commands
of the built tree (its flags, its precompiled header) shows the same for a fraction of that. The
programs' own units (cli/main.cpp, app/main.cpp) are already compiled alone by every build.
SORVANE_JOBS caps the compilers run at once (default: one per processor)."""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys


def unity_members(unity_file):
    """The sources a generated unity file includes, in order."""
    with open(unity_file, encoding="utf-8") as f:
        return re.findall(r'^#include "([^"]+\.cpp)"', f.read(), re.MULTILINE)


def alone_commands(build_dir):
    """(source, command, folder) for each library source that the build compiles after another:
    the command its unity unit is compiled with, asked for syntax only and given the source
    alone."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = []
    for entry in entries:
        if not re.search(r"/Unity/unity_\w+\.cxx$", entry["file"]):
            continue
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        out = args.index("-o")
        compile_at = args.index("-c")
        kept = [a for i, a in enumerate(args) if i not in (out, out + 1, compile_at, compile_at + 1)]
        # The first unit of each is compiled with nothing before it by the build itself.
        for source in unity_members(entry["file"])[1:]:
            commands.append((source, kept + ["-fsyntax-only", source], entry["directory"]))
    return commands


def compile_alone(job):
    source, command, folder = job
    done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return source, done.returncode, done.stdout


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    commands = alone_commands(build_dir)
    if len(sys.argv) > 2:
        wanted = {os.path.realpath(path) for path in sys.argv[2:]}
        commands = [c for c in commands if os.path.realpath(c[0]) in wanted]
    if not commands:
        # A tree configured with SORVANE_UNITY=OFF has compiled each unit alone already.
        print(f"check-alone: {build_dir} is built a unit at a time: nothing more to check")
        return 0
    # As nproc counts: the processors this process may run on, not all the machine has.
    jobs = int(os.environ.get("SORVANE_JOBS") or len(os.sched_getaffinity(0)))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, status, output in pool.map(compile_alone, commands):
            if status != 0:
                failed.append(source)
                sys.stderr.write(output)
    if failed:
        print("check-alone: these units compile only beside the others of their folder (a missing include, "
              "or a helper or a `using namespace` of another unit):", file=sys.stderr)
        for source in failed:
            print(f"  {os.path.relpath(source, root)}", file=sys.stderr)
        return 1
    print(f"check-alone: each unit of the libraries compiles on its own ({len(commands)} checked here, "
          "the first of each folder by the build)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
