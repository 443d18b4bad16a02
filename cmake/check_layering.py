#!/usr/bin/env python3
"""Fails, naming file, line and include, where a source includes a project
folder that its own folder's target does not link, or a third-party library
below the layer that links it.

The link lines in the CMakeLists.txt files make a crossing fail only where
the header's library is not linked in some other way; this check holds the
boundary for every file, whatever the build links."""

import argparse
import pathlib
import re
import sys

# What each folder's target may include of the project, itself aside: the
# CMake link lines, written out. A folder not named here takes the rule of
# the nearest folder above it (carry/journal is carry's).
LIBRARIES = {
    "base": set(),
    "planning": {"base"},
    "carry": {"base"},
    "photo_dates": {"base"},
    "faces": {"planning", "carry", "photo_dates", "base"},
    "window": {"faces", "planning", "carry", "photo_dates", "base"},
    "cli/terminal": {"base"},
    "cli": {"cli/terminal", "faces", "planning", "carry", "photo_dates", "base"},
}
ALLOWED = dict(LIBRARIES)
ALLOWED["main.cpp"] = {"window"} | LIBRARIES["window"]
ALLOWED["tests/support"] = {"base"}
for library, below in LIBRARIES.items():
    # A library's tests reach what the library may, and the shared helpers.
    ALLOWED["tests/" + library] = {library} | below | {"tests/support"}
ALLOWED["tests/terminal"] = {"cli/terminal", "base", "tests/support"}
ALLOWED["bench"] = set(LIBRARIES)

# Third-party headers and the only folders that may include them: Qt in the
# window and above, exiv2 in the library that wraps it, PCRE2 in the planner.
WINDOW_AND_ABOVE = ("window", "main.cpp", "tests/window", "bench")
THIRD_PARTY = [
    (re.compile(r"Q[A-Za-z]*(/|$)"), "Qt", WINDOW_AND_ABOVE),
    (re.compile(r"exiv2/"), "exiv2", ("photo_dates",)),
    (re.compile(r"pcre2\.h$"), "PCRE2", ("planning",)),
    (re.compile(r"CLI/"), "CLI11", ("cli", "tests/cli", "tests/terminal")),
    (re.compile(r"nlohmann/"), "nlohmann-json", ("cli", "tests/cli")),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".cpp", ".h")


def folder_of(relative):
    """The most specific folder of ALLOWED that holds `relative`, or None."""
    parts = relative.split("/")
    for length in range(len(parts), 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in ALLOWED:
            return candidate
    return None


def project_folder(included):
    """The project folder an include names, or None for any other header."""
    parts = included.split("/")
    if len(parts) < 2:
        return None
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in ALLOWED:
            return candidate
    if parts[0] == "tests":
        return "tests/" + parts[1] if len(parts) > 2 else "tests"
    return None


def check_file(root, path):
    relative = path.relative_to(root).as_posix()
    folder = folder_of(relative)
    if folder is None:
        return []
    failures = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, included = match.groups()
            target = project_folder(included)
            if target is not None and target != folder and target not in ALLOWED[folder]:
                failures.append(f'{relative}:{number}: {folder} may not include "{included}"')
            if bracket != "<":
                continue
            for pattern, library, users in THIRD_PARTY:
                if pattern.match(included) and not any(
                    folder == user or folder.startswith(user + "/") for user in users
                ):
                    failures.append(f"{relative}:{number}: {folder} may not include <{included}> ({library})")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    root = parser.parse_args().root.resolve()

    failures = []
    checked = 0
    # Only the folders the table names: a build folder inside the tree is
    # never read.
    for top in sorted({name.split("/")[0] for name in ALLOWED}):
        start = root / top
        paths = [start] if start.is_file() else sorted(start.rglob("*")) if start.is_dir() else []
        for path in paths:
            if path.is_file() and path.suffix in SOURCES:
                checked += 1
                failures.extend(check_file(root, path))
    for failure in failures:
        print(failure)
    if checked == 0:
        print(f"no sources under {root}")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
