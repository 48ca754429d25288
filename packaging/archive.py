#!/usr/bin/env python3
"""Packs a folder into a .tar.gz or a .zip that depends on nothing but the
files' contents and whether they are executable: members sorted by name, every
time SOURCE_DATE_EPOCH, owner root, modes 0755 (folders and executables) or
0644, no build path and no time in the gzip header.

Usage: archive.py OUT.tar.gz|OUT.zip FOLDER
The archive holds FOLDER under its own name."""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def members(folder):
    """(path in the archive, path on disk, is a folder), sorted by archive path."""
    top = os.path.basename(os.path.normpath(folder))
    found = [(top, folder, True)]
    for here, dirs, files in os.walk(folder):
        rel = os.path.relpath(here, folder)
        for name in dirs + files:
            inside = name if rel == "." else os.path.join(rel, name)
            disk = os.path.join(here, name)
            found.append((f"{top}/{inside}", disk, os.path.isdir(disk)))
    return sorted(found)


def mode_of(disk, is_dir):
    return 0o755 if is_dir or os.access(disk, os.X_OK) else 0o644


def write_tar_gz(out, folder, epoch):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, disk, is_dir in members(folder):
            info = tarfile.TarInfo(name)
            info.mtime = epoch
            info.mode = mode_of(disk, is_dir)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            if is_dir:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(disk)
                with open(disk, "rb") as f:
                    tar.addfile(info, f)
    with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=epoch,
                                               compresslevel=9) as gz:
        gz.write(data.getvalue())


def write_zip(out, folder, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip's dates start in 1980
    with zipfile.ZipFile(out, "w") as z:
        for name, disk, is_dir in members(folder):
            info = zipfile.ZipInfo(name + "/" if is_dir else name, date_time=stamp)
            info.create_system = 3  # the modes below are Unix modes
            info.external_attr = (mode_of(disk, is_dir) | (0o040000 if is_dir else 0o100000)) << 16
            if is_dir:
                z.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(disk, "rb") as f:
                    z.writestr(info, f.read(), compresslevel=9)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, folder = sys.argv[1], sys.argv[2]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    if out.endswith(".tar.gz"):
        write_tar_gz(out, folder, epoch)
    elif out.endswith(".zip"):
        write_zip(out, folder, epoch)
    else:
        sys.exit(f"archive.py: {out}: neither .tar.gz nor .zip")


if __name__ == "__main__":
    main()
