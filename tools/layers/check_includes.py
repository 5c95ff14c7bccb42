#!/usr/bin/env python3
"""The include check: every source includes only from the folders its library may use.

    check_includes.py SOURCE_ROOT LIBRARIES_FILE

LIBRARIES_FILE has one line per library of the project, as the build writes it:

    TARGET FOLDER [LINKED_TARGET...]

(the folder relative to SOURCE_ROOT, then the targets it links). A folder may
include from its own files and from the folders of every library its
libraries link, directly or through others; those links, declared once in the
build, are the allowed arrows. The check reads every .h, .c and .cpp file of
the listed folders, and fails (exit status 1, one line per fault) when a file
includes "FOLDER/..." from a folder it may not use, or when two folders
include each other. Includes in <> and files outside the listed folders are
not looked at.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".c", ".cpp")


def read_libraries(path):
    folder_of = {}
    links = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            words = line.split()
            if len(words) < 2:
                continue
            target, folder = words[0], words[1].strip("/")
            folder_of[target] = folder
            links[target] = words[2:]
    return folder_of, links


def allowed_folders(folder_of, links):
    """For each folder, itself and the folders of everything its libraries link."""
    allowed = {folder: {folder} for folder in folder_of.values()}
    for target, folder in folder_of.items():
        seen, todo = set(), list(links[target])
        while todo:
            linked = todo.pop()
            if linked in seen or linked not in folder_of:
                continue
            seen.add(linked)
            allowed[folder].add(folder_of[linked])
            todo.extend(links.get(linked, []))
    return allowed


def folder_of_path(path, folders):
    """The deepest listed folder that holds `path`, or None."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root, libraries_file):
    folder_of, links = read_libraries(libraries_file)
    allowed = allowed_folders(folder_of, links)
    folders = sorted(allowed)
    faults = []
    includes_between = {}
    for folder in folders:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                if folder_of_path(path, folders) != folder:
                    continue  # a deeper folder with a library of its own
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for included in INCLUDE.findall(text):
                    if "/" not in included:
                        continue  # beside the file itself
                    target_folder = folder_of_path(included, folders)
                    if target_folder is None:
                        if os.path.exists(os.path.join(root, included)):
                            faults.append(f"{path}: includes {included}, which lies outside every library")
                        continue
                    if target_folder != folder:
                        includes_between.setdefault((folder, target_folder), path)
                    if target_folder not in allowed[folder]:
                        faults.append(f"{path}: includes {included}, but {folder}/ may not use {target_folder}/")
    for (a, b), path in sorted(includes_between.items()):
        if a < b and (b, a) in includes_between:
            faults.append(f"{a}/ and {b}/ include each other ({path}, {includes_between[(b, a)]})")
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    faults = check(argv[1], argv[2])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
