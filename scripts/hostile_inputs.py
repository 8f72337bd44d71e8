#!/usr/bin/env python3
"""Writes the hostile exchange files that bench/hostile_read.cpp reads, into a folder.

    scripts/hostile_inputs.py FOLDER

Each file name says its format and its case; run each through zn_hostile_read under
/usr/bin/time -v for the time and the peak memory.
"""
import gzip
import os
import sys
import zlib

VRML = "#VRML V2.0 utf8\n"
KWF = VRML
KIND = 'Shape { geometry Text { string [ "KWF_VERSION_1" "KWF_POLYGON" ] } }\n'


def face_set(points, index):
    return ("Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points +
            " ] } coordIndex [ " + index + " -1 ] } }\n")


def kwf_group(points, index):
    # A shell group: its faces, then the marker choice with the kind.
    return ("Group { children [\n Group { children [\n" + face_set(points, index) +
            "] }\n Switch { choice [\n" + KIND + "] }\n] }\n")


def kw3_shell(xyz, ix):
    return ('<KWF3><Shell Type="SS_POLYGON"><XYZ>' + xyz + '</XYZ><Faces><Face ix="' + ix +
            '"/></Faces></Shell></KWF3>\n')


SQUARE = "0 0 0, 1 0 0, 1 1 0, 0 1 0"


def repeated(corners):
    return " ".join(["0 1 2 3"] * (corners // 4))


def comb(n):
    """A simple polygon through every point of an n x n grid on the plane z = 0: up and
    down the columns above the first row, back along the first row."""
    path = []
    for x in range(n):
        ys = range(1, n) if x % 2 == 0 else range(n - 1, 0, -1)
        path.extend((x, y) for y in ys)
    path.extend((x, 0) for x in range(n - 1, -1, -1))
    return path


def comb_shape(name, columns, rows):
    """A Shape of triangles i, i+1, i+columns over a grid of columns x rows points, each
    meeting the next only at a corner, under a DEF name."""
    points = ", ".join("%d %d 0" % (i % columns, i // columns) for i in range(columns * rows))
    index = " ".join("%d %d %d -1" % (i, i + 1, i + columns)
                     for i in range(columns * rows - columns))
    return ("DEF %s Shape { geometry IndexedFaceSet { coord Coordinate { point [ %s ] } "
            "coordIndex [ %s ] } }\n" % (name, points, index))


def bomb(out, inflated, start=b"", fill=b"\0"):
    """A gzip member of a start followed by that many fill bytes, written in pieces."""
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    out.write(z.compress(start))
    piece = fill * (1 << 24)
    for _ in range(inflated // len(piece)):
        out.write(z.compress(piece))
    out.write(z.flush())


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def put(name, text, packed=False):
        data = text.encode()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(gzip.compress(data, 6) if packed else data)

    # 1. Faces of repeated corners, and a face of a million distinct points on a grid.
    put("corners-100k.kw3", kw3_shell("0 0 0 1 0 0 1 1 0 0 1 0", repeated(100000)), True)
    for corners in (10000, 30000):
        put("corners-%dk.wrl" % (corners // 1000), VRML + face_set(SQUARE, repeated(corners)))
    put("corners-100k.kwf", KWF + kwf_group(SQUARE, repeated(100000)))
    # On the plane z = 0, and on x + y + z = 0, where every edge has the same sort key.
    for n, name in ((1000, "1m"), (316, "100k"), (100, "10k")):
        path = comb(n)
        index = " ".join(str(i) for i in range(len(path)))
        flat = ["%d %d 0" % p for p in path]
        tilted = ["%d %d %d" % (x, y, -x - y) for x, y in path]
        if n == 1000:
            put("grid-%s.wrl" % name, VRML + face_set(", ".join(flat), index))
            # The million-point face in the other two formats, on both planes.
            for plane, points in (("", flat), ("tilted-", tilted)):
                put("grid-%s%s.kwf" % (plane, name), KWF + kwf_group(", ".join(points), index))
                put("grid-%s%s.kw3" % (plane, name), kw3_shell(" ".join(points), index))
            # Three triangles on one edge beside it: the builder refuses the set, and the
            # face is sewn by the generator and merged after.
            fan = ["-5 -5 0", "-5 -6 0", "-6 -5 1", "-6 -5 -1", "-7 -7 0"]
            a, b, c, d, e = range(len(path), len(path) + 5)
            put("grid-fan-%s.wrl" % name, VRML + face_set(", ".join(flat + fan), index + (
                " -1 %d %d %d -1 %d %d %d -1 %d %d %d" % (a, b, c, b, a, d, a, b, e))))
        put("grid-tilted-%s.wrl" % name, VRML + face_set(", ".join(tilted), index))
    # The million points as a raster, one face through them row after row: its closing
    # edge runs back over the 998 points of the diagonal, and each row's return passes
    # near the row; with every other row reversed, it closes along the first column.
    for name, serpentine in (("raster-1m", False), ("raster-serpentine-1m", True)):
        raster = [(x if not serpentine or y % 2 == 0 else 999 - x, y)
                  for y in range(1000) for x in range(1000)]
        put(name + ".wrl", VRML + face_set(", ".join("%d %d 0" % p for p in raster),
                                           " ".join(str(i) for i in range(len(raster)))))
    # 2. One element of 200,000 attributes.
    put("wide.kw3", '<KWF3><Shell Type="SS_POLYGON"' +
        "".join(' a%d="0"' % i for i in range(200000)) + "/></KWF3>\n")
    # 3. A million materials; 64 MB of XYZ text.
    put("materials-1m.kw3", "<KWF3><Materials>\n" + "".join(
        '<Material Id="m%d" diffuseColor="0.5 0.5 0.5"/>\n' % i for i in range(1000000)) +
        "</Materials></KWF3>\n")
    xyz = []
    size = 0
    i = 0
    while size < 64 << 20:
        line = "%.15e %.15e %.15e\n" % (i % 1000, i // 1000, 0.0)
        xyz.append(line)
        size += len(line)
        i += 1
    put("xyz-64mb.kw3", kw3_shell("".join(xyz), "0 1 1001"))
    # 4. Bombs: a few megabytes of gzip that inflate to 4 GB.
    for name in ("bomb.kw3", "bomb.kwf", "bomb.wrl"):
        with open(os.path.join(folder, name), "wb") as f:
            bomb(f, 4 << 30)
    # The same bomb with a trailer that says it holds just under 1 GiB of text, which a
    # reader may take room for at once.
    with open(os.path.join(folder, "bomb-told.kw3"), "wb") as f:
        bomb(f, 4 << 30)
        f.seek(-4, os.SEEK_END)
        f.write(((1 << 30) - 1).to_bytes(4, "little"))
    # A valid start, then 2 GB of spaces: the text reads well as far as it is held.
    starts = {"kw3": '<?xml version="1.0"?>\n<KWF3>', "kwf": KWF + KIND, "wrl": VRML +
              face_set(SQUARE, "0 1 2 3")}
    for ending, start in starts.items():
        with open(os.path.join(folder, "spaces." + ending), "wb") as f:
            bomb(f, 2 << 30, start.encode(), b" ")
    # 5. Numbers no float holds.
    for number in ("nan", "inf", "1e999", "1e300"):
        put("number-%s.wrl" % number, VRML + face_set("0 0 0, 1 %s 0, 1 1 0" % number, "0 1 2"))
        put("number-%s.kwf" % number, KWF + kwf_group("0 0 0, 1 %s 0, 1 1 0" % number, "0 1 2"))
    # 6. Groups: one level of 100,000 under one Group, and 200 chains of 490 nested ones,
    # each a group of its own; and one group shared at every level, a million from 20 lines.
    put("groups-flat-100k.wrl", VRML + "Group { children [ " + "Group { } " * 100000 + "] }\n")
    put("groups-chains.wrl", VRML + ("Group { children [ " * 490 + " ] } " * 490 + "\n") * 200)
    put("groups-doubling.wrl", VRML + "DEF G0 Group { }\n" + "".join(
        "DEF G%d Group { children [ USE G%d USE G%d ] }\n" % (i, i - 1, i - 1)
        for i in range(1, 21)))
    # 7. Shared nodes. 20,000 groups each holding the one before, defined in a Switch (two
    # levels of text) and used at the root, plain and gzip.
    chain = VRML + "Switch { whichChoice -1 choice [\nDEF N0 Group { }\n" + "".join(
        "DEF N%d Group { children [ USE N%d ] }\n" % (i, i - 1) for i in range(1, 20001)) + \
        "] }\nUSE N20000\n"
    put("shared-chain-20k.wrl", chain)
    put("shared-chain-20k.wrz", chain, True)
    # A comb of 9,800 triangles on a 100 x 99 grid, used n times in G1 and G1 n times.
    for n in (10, 1000):
        put("shared-comb-%dx%d.wrl" % (n, n), VRML + "DEF G2 Group { children [\n"
            "DEF G1 Group { children [\n" + comb_shape("S", 100, 99) + "USE S " * (n - 1) +
            "] }\n" + "USE G1 " * (n - 1) + "] }\n")
    # A face set of 10,000 triangles placed 2^10 times, each level two of the one below.
    text = VRML + "Switch { choice [\n" + comb_shape("T0", 101, 100)
    for i in range(1, 11):
        text += ("DEF T%d Group { children [ USE T%d Transform { translation %d 0 0 "
                 "children [ USE T%d ] } ] }\n" % (i, i - 1, 1 << i, i - 1))
    put("shared-placed-1024.wrl", text + "] }\nUSE T10\n")
    # 5,000 face sets of one triangle each over one Coordinate of 200,000 points.
    points = ", ".join("%d %d 0" % (i % 1000, i // 1000) for i in range(200000))
    put("shared-coordinate-5000.wrl", VRML + "Shape { geometry IndexedFaceSet { coord DEF C "
        "Coordinate { point [ " + points + " ] } coordIndex [ 0 1 1000 -1 ] } }\n" + "".join(
            "Shape { geometry IndexedFaceSet { coord USE C coordIndex [ %d %d %d -1 ] } }\n" %
            (i, i + 1, i + 1000) for i in range(2, 10000, 2)))
    # One Shape of a triangle used 1.9 million times: 1,900 in G, G 1,000 times.
    put("shared-shape-1900k.wrl", VRML + "Switch { choice [\nDEF S Shape { geometry "
        "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex "
        "[ 0 1 2 -1 ] } }\nDEF G Group { children [ " + "USE S " * 1900 + "] }\n] }\n"
        "Group { children [ " + "USE G " * 1000 + "] }\n")


if __name__ == "__main__":
    main()
