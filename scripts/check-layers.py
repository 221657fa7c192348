#!/usr/bin/python3
"""Fails when a source file includes a header of a layer above its own.

The layers, the folders of each and what each layer may include are the
two tables of the README's "Architecture" section; this script reads them
from there, so the map and the check cannot drift apart. Usage:
    check-layers.py <source root>
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_tables(readme):
    """The rows of every table under '## Architecture', by header."""
    tables, header, inside = {}, None, False
    for line in open(readme, encoding="utf-8"):
        if line.startswith("## "):
            inside = line.strip() == "## Architecture"
            header = None
            continue
        if not inside:
            continue
        if not line.startswith("|"):
            header = None
            continue
        cells = [c.strip().strip("`") for c in line.strip().strip("|").split("|")]
        if header is None:
            header = tuple(cells)
            tables[header] = []
        elif not set("".join(cells)) <= set("-: "):
            tables[header].append(dict(zip(header, cells)))
    return tables


def words(text):
    return [w.strip().strip("`") for w in re.split(r"[,\s]+", text) if w.strip("` ")]


def load_map(root):
    tables = read_tables(os.path.join(root, "README.md"))
    layers = tables.get(("layer", "may include"))
    folders = tables.get(("folder", "layer", "included as"))
    if not layers or not folders:
        sys.exit("README.md: the Architecture section lacks its two layer tables")
    allowed = {}
    for row in layers:
        allowed[row["layer"]] = set(words(row["may include"])) | {row["layer"]}
    folder_layer, prefix_folder = {}, {}
    for row in folders:
        folder = row["folder"].rstrip("/")
        if row["layer"] not in allowed:
            sys.exit(f"README.md: folder {folder} names the unknown layer {row['layer']}")
        folder_layer[folder] = row["layer"]
        for prefix in words(row["included as"]):
            if prefix != "-":
                prefix_folder.setdefault(prefix, []).append(folder)
    return allowed, folder_layer, prefix_folder


def folder_of(path, folder_layer):
    """The longest table folder that holds path."""
    best = None
    for folder in folder_layer:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def header_folder(root, source, name, folder_layer, prefix_folder):
    """The table folder of an included header, or None when it is not ours."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.exists(os.path.join(root, beside)):
        return folder_of(beside, folder_layer)
    for prefix, folders in prefix_folder.items():
        if prefix.endswith("/") and name.startswith(prefix):
            # A prefix that several folders share (test support) belongs to
            # the folder that holds the header.
            if len(folders) == 1:
                return folders[0]
            for folder in folders:
                if holds(root, folder, name):
                    return folder
            return folders[0]
        # "*.h": the folder's headers are included by their plain names.
        for folder in folders:
            if prefix == "*.h" and "/" not in name and os.path.exists(os.path.join(root, folder, name)):
                return folder
    return None


def holds(root, folder, name):
    """Whether a file below folder ends in the included name."""
    for base, _, files in os.walk(os.path.join(root, folder)):
        if os.path.basename(name) in files and os.path.join(base, os.path.basename(name)).endswith("/" + name):
            return True
    return False


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    allowed, folder_layer, prefix_folder = load_map(root)
    faults = []
    checked = 0
    for top in sorted({f.split("/")[0] for f in folder_layer}):
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != "data")
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                source = os.path.relpath(os.path.join(base, file), root)
                folder = folder_of(source, folder_layer)
                if folder is None:
                    faults.append(f"{source}: in no folder of the layer table")
                    continue
                layer = folder_layer[folder]
                checked += 1
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = header_folder(root, source, match.group(1), folder_layer, prefix_folder)
                        if target is None:
                            continue
                        if folder_layer[target] not in allowed[layer]:
                            faults.append(f"{source}:{number}: {layer} layer includes \"{match.group(1)}\""
                                          f" of the {folder_layer[target]} layer ({target})")
    for fault in faults:
        print(fault)
    print(f"{checked} files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
