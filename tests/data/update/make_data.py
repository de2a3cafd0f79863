#!/usr/bin/env python3
"""Writes the hot-update test fixtures: a packaged manifest with its files, and
one served folder per case. Run from anywhere; output goes beside this script."""
import hashlib
import json
import os
import shutil
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def zip_bytes(entries):
    path = os.path.join(HERE, "tmp.zip")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def asset(data, compressed=False, md5=None):
    entry = {"size": len(data), "md5": md5 or hashlib.md5(data).hexdigest()}
    if compressed:
        entry["compressed"] = True
    return entry


def manifest(version, assets=None, **urls):
    m = {"version": version}
    m.update(urls)
    if assets is not None:
        m["assets"] = assets
    return (json.dumps(m, indent=2, sort_keys=True) + "\n").encode()


A1 = b"alpha v1\n"
A2 = b"alpha v2\n"
A3 = b"alpha v3\n"  # what the bad-checksum case lists, same size as A2
B = b"beta\n"
GOOD_ZIP = zip_bytes([("level/", b""), ("level/one.txt", b"one\n"), ("level/two.txt", b"two\n")])
EVIL_ZIP = zip_bytes([("fine.txt", b"fine\n"), ("../../evil.txt", b"evil\n")])
# Addresses and search paths a downloaded manifest must not be able to impose.
HOSTILE = {"packageUrl": "http://127.0.0.1:1/elsewhere/", "remoteManifestUrl": "http://127.0.0.1:1/m",
           "remoteVersionUrl": "http://127.0.0.1:1/v", "searchPaths": ["elsewhere/"]}


def main():
    for folder in ("packaged", "served"):
        shutil.rmtree(os.path.join(HERE, folder), ignore_errors=True)

    write(os.path.join(HERE, "packaged/ui/a.txt"), A1)
    write(os.path.join(HERE, "packaged/ui/b.txt"), B)
    write(os.path.join(HERE, "packaged/project.manifest"),
          manifest("1.0.0", {"ui/a.txt": asset(A1), "ui/b.txt": asset(B)},
                   packageUrl="files/", remoteVersionUrl="version.manifest",
                   remoteManifestUrl="project.manifest", searchPaths=[]))

    cases = {
        "changed": ({"ui/a.txt": A2, "ui/b.txt": B, "pack/good.zip": GOOD_ZIP},
                    {"ui/a.txt": asset(A2), "ui/b.txt": asset(B), "pack/good.zip": asset(GOOD_ZIP, True)}),
        "badsum": ({"ui/a.txt": A2, "ui/b.txt": B},
                   {"ui/a.txt": asset(A2, md5=hashlib.md5(A3).hexdigest()), "ui/b.txt": asset(B)}),
        "traversal": ({"ui/a.txt": A2, "ui/b.txt": B, "x": b"outside\n", "pack/evil.zip": EVIL_ZIP},
                      {"../x": asset(b"outside\n"), "ui/a.txt": asset(A2), "ui/b.txt": asset(B),
                       "pack/evil.zip": asset(EVIL_ZIP, True)}),
    }
    for name, (files, assets) in cases.items():
        root = os.path.join(HERE, "served", name)
        write(os.path.join(root, "version.manifest"), manifest("1.0.1", **HOSTILE))
        write(os.path.join(root, "project.manifest"), manifest("1.0.1", assets, **HOSTILE))
        for path, data in files.items():
            write(os.path.join(root, "files", path), data)

    write(os.path.join(HERE, "served/current/version.manifest"), manifest("1.0.0"))
    write(os.path.join(HERE, "served/garbage/version.manifest"), b"<html>not a manifest</html>\n")


if __name__ == "__main__":
    main()
