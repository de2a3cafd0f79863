#!/usr/bin/env python3
"""Writes the packaged hot-update manifest and the test server's update sets.

assets/project.manifest lists the downloadable files under their "assets/" keys
(a key is the file's path below the storage folder, and the game's write path
is its "assets/" folder), with relative addresses that the game resolves
against the page base of the server set it uses.

testserver/data/hot/<set>/ holds what the test server serves under "hot/" for
one update set: version.manifest, project.manifest and the files by key.

  packaged   the packaged version: nothing to do
  changed    1.0.1: a changed chines.xml and a sheet with one more frame
  missing    1.0.1 whose changed chines.xml is not on the server (404)
  badsum     1.0.1 whose chines.xml does not match its checksum
  corrupt    1.0.1 whose project manifest is not JSON
  refused    1.0.1 with keys that would land outside "assets/", beside a good one
  shader     1.0.1 shipping a different grey shader

Re-run after changing any downloadable file: scripts/make_hot_update.py
"""
import hashlib
import json
import os
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
SETS = os.path.join(ROOT, "testserver", "data", "hot")
VERSION = "1.0.0"
NEXT = "1.0.1"
DOWNLOADABLE = [
    "chines.xml",
    "quorvel/Seting0.plist",
    "quorvel/Seting0.png",
    "Shaders/example_greyScale.fsh",
    "Shaders/example_bloom.fsh",
]
CHANGED_TEXT = ("<string>Reel Night</string>", "<string>Reel Night 1.0.1</string>")
NEW_FRAME = ("    <key>Seting_new.png</key>\n"
             "    <dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
             "<key>w</key><integer>32</integer><key>h</key><integer>32</integer></dict>\n")
EVIL_SHADER = b"void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def entry(data):
    return {"size": len(data), "md5": hashlib.md5(data).hexdigest()}


def manifest(version, assets):
    return {
        "version": version,
        "packageUrl": "hot/",
        "remoteVersionUrl": "hot/version.manifest",
        "remoteManifestUrl": "hot/project.manifest",
        "searchPaths": [],
        "assets": assets,
    }


def dump(obj):
    return (json.dumps(obj, indent=2, sort_keys=True) + "\n").encode()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_set(name, version, assets, files, project=None):
    folder = os.path.join(SETS, name)
    shutil.rmtree(folder, ignore_errors=True)
    write(os.path.join(folder, "version.manifest"), dump({"version": version}))
    write(os.path.join(folder, "project.manifest"), project if project is not None else dump(manifest(version, assets)))
    for key, data in files.items():
        write(os.path.join(folder, key), data)


def main():
    packaged_files = {"assets/" + p: read(os.path.join(ASSETS, p)) for p in DOWNLOADABLE}
    packaged = {k: entry(v) for k, v in packaged_files.items()}
    write(os.path.join(ASSETS, "project.manifest"), dump(manifest(VERSION, packaged)))

    text = packaged_files["assets/chines.xml"].decode()
    if CHANGED_TEXT[0] not in text:
        raise SystemExit("chines.xml lacks %s" % CHANGED_TEXT[0])
    changed_xml = text.replace(CHANGED_TEXT[0], CHANGED_TEXT[1], 1).encode()
    sheet = packaged_files["assets/quorvel/Seting0.plist"].decode()
    changed_sheet = sheet.replace("  </dict>\n</dict>", NEW_FRAME + "  </dict>\n</dict>", 1).encode()
    if changed_sheet == sheet.encode():
        raise SystemExit("Seting0.plist has an unexpected shape")

    def with_changes(**extra):
        assets = dict(packaged)
        assets.update(extra)
        return assets

    write_set("packaged", VERSION, packaged, {})
    changed = {"assets/chines.xml": changed_xml, "assets/quorvel/Seting0.plist": changed_sheet}
    write_set("changed", NEXT, with_changes(**{k: entry(v) for k, v in changed.items()}), changed)
    write_set("missing", NEXT, with_changes(**{"assets/chines.xml": entry(changed_xml)}), {})
    wrong = entry(changed_xml)
    wrong["md5"] = hashlib.md5(b"not these bytes").hexdigest()
    write_set("badsum", NEXT, with_changes(**{"assets/chines.xml": wrong}), {"assets/chines.xml": changed_xml})
    write_set("corrupt", NEXT, packaged, {}, project=b"{\"version\": \"1.0.1\", \"assets\": [truncated\n")

    planted = b"planted by an update\n"
    refused_keys = ["assets/../../x", "/tmp/x", "project.manifest", "keyvalues.json", "assets//x.txt", "x.txt"]
    refused_assets = with_changes(**{"assets/chines.xml": entry(changed_xml)})
    for key in refused_keys:
        refused_assets[key] = entry(planted)
    # Files for the keys that can be served at all, so only the client's rule stops them.
    refused_files = {"assets/chines.xml": changed_xml, "keyvalues.json": planted, "x.txt": planted,
                     "assets/x.txt": planted}
    write_set("refused", NEXT, refused_assets, refused_files)

    write_set("shader", NEXT, with_changes(**{"assets/Shaders/example_greyScale.fsh": entry(EVIL_SHADER)}),
              {"assets/Shaders/example_greyScale.fsh": EVIL_SHADER})
    print("wrote assets/project.manifest and %s" % os.path.relpath(SETS, ROOT))


if __name__ == "__main__":
    main()
