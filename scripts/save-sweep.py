#!/usr/bin/env python3
"""Saves every model of the part-model sweep (eda-sweep.py's files) in every format Save As
offers, opens each save again and saves it again, and records whether the bytes and the
model settle. Not run in CI: a file takes a dozen processes.

    scripts/save-sweep.py ZN_HOSTILE_READ OUT.tsv [-j 3] [--only TEXT] [--timeout 300]
    scripts/save-sweep.py --list OUT.tsv

Each step is `ZN_HOSTILE_READ open FILE SAVED` in a fresh process, as the window's Open and
Save As run. For each format: the model opened from the file (m0) is saved (s1), s1 opened
(m1) and saved (s2), and where s1 and s2 differ, s2 opened (m2) and saved (s3). The gzip
forms (.wrz, .wrl.gz) hold the .wrl's text: their first save is inflated and held against
the .wrl's, and they settle as it does. A row a file and format: the save from which on the
bytes repeat (1, 2, 3, or "no"), the shells, faces, vertices and openings of m0, m1 and m2,
and what did not settle in words. Sound is: a save of the model opened from a save gives
that save's bytes from the first save on for .kw3 and .dmd, from the second for the others
(the first divides faces of more than three corners about their centres), and the model
opened from a save has the shells and openings of the model saved; .kw3 and .dmd its faces
and vertices too. --list prints the rows that are not so. Like eda-sweep.py it adds to an
existing table, so an interrupted run picks up where it stopped.
"""
import argparse
import concurrent.futures
import csv
import gzip
import importlib.util
import os
import re
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("eda_sweep", os.path.join(HERE, "eda-sweep.py"))
eda = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(eda)

FORMATS = [".wrl", ".kwf", ".kw3", ".dmd"]
GZIP_FORMATS = [".wrz", ".wrl.gz"]
# The save from which on the bytes must repeat.
SETTLES = {".wrl": 2, ".kwf": 2, ".kw3": 1, ".dmd": 1}
COLUMNS = ["file", "format", "settles", "m0", "m1", "m2", "words"]

MODEL = re.compile(r"^model: (\d+) shells, (\d+) faces, (\d+) vertices, \d+ edges, \d+ openings")
LOOPS = re.compile(r"^boundary loops: (\d+)$")
SAVED = re.compile(r"^save as .*: status (-?\d+)")


def step(reader, path, saved, timeout):
    """(counts "shells faces vertices openings" or None, words) of one open and save."""
    status, out, err = eda.run_limited([reader, "open", path, saved], timeout)
    if status is None:
        return None, "no answer in %d s" % timeout
    if status != 0:
        return None, "exit %d %s" % (status, eda.clean(" ".join(err.strip().splitlines()[-2:])))
    model = loops = written = None
    reason = ""
    for line in out.splitlines():
        model = MODEL.match(line) or model
        loops = LOOPS.match(line) or loops
        written = SAVED.match(line) or written
        if line.startswith("reason: "):
            reason = line[8:]
    if model is None:
        return None, "refused: " + eda.clean(reason)
    counts = "%s %s %s %s" % (model.group(1), model.group(2), model.group(3),
                              loops.group(1) if loops else "-")
    if written is None or written.group(1) != "0" or not os.path.exists(saved):
        return counts, "save refused"
    return counts, ""


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def shells_openings(counts):
    parts = counts.split()
    return parts[0], parts[3]


def one_format(reader, path, ending, work, timeout):
    row = dict.fromkeys(COLUMNS, "-")
    row["format"] = ending
    saves = [os.path.join(work, "s%d%s" % (k, ending)) for k in (1, 2, 3)]
    models = []
    words = []
    source = path
    settled = None
    for k in range(3):
        counts, why = step(reader, source, saves[k], timeout)
        if counts is None:
            words.append(("open of the file: " if k == 0 else "open of save %d: " % k) + why)
            break
        models.append(counts)
        if k == 0 and counts.split()[0] == "0":
            # A model of no shape: every exchange format refuses it, and .dmd holds nothing.
            row["m0"] = counts
            row["settles"] = "-"
            row["words"] = "-"
            return row
        if why:
            words.append("save %d: %s" % (k + 1, why))
            break
        if k > 0 and same_bytes(saves[k - 1], saves[k]):
            settled = k
            break
        source = saves[k]
    for k, counts in enumerate(models):
        row["m%d" % k] = counts
    row["settles"] = str(settled) if settled is not None else "no"
    if settled is None and not words:
        words.append("saves 2 and 3 differ")
    elif settled is not None and settled > SETTLES[ending]:
        words.append("bytes repeat only from save %d" % settled)
    # The model opened from a save is the model saved: its shells and openings, and for the
    # formats that keep the topology every face and vertex.
    for k in range(1, len(models)):
        before, after = models[k - 1], models[k]
        keep = SETTLES[ending] == 1 or k > 1
        if (before != after) if keep else (shells_openings(before) != shells_openings(after)):
            words.append("m%d %s -> m%d %s" % (k - 1, before, k, after))
    if ending == ".wrl" and models:
        # The gzip forms hold the .wrl's text.
        for gz in GZIP_FORMATS:
            target = os.path.join(work, "g1" + gz)
            counts, why = step(reader, path, target, timeout)
            if counts is None or why:
                words.append("%s: %s" % (gz, why))
                continue
            with gzip.open(target, "rb") as f, open(saves[0], "rb") as g:
                if f.read() != g.read():
                    words.append("%s holds other text than .wrl" % gz)
    row["words"] = eda.clean("; ".join(words)) or "-"
    return row


def one_file(reader, name, path, timeout):
    work = tempfile.mkdtemp(prefix="zn")
    try:
        rows = []
        for ending in FORMATS:
            row = one_format(reader, path, ending, work, timeout)
            row["file"] = name
            rows.append(row)
        return rows
    finally:
        shutil.rmtree(work, ignore_errors=True)


def sound(row):
    return row["words"] == "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", help="ZN_HOSTILE_READ OUT.tsv, or OUT.tsv with --list")
    parser.add_argument("--list", action="store_true", help="print the rows that do not settle")
    parser.add_argument("--repo", default=eda.REPO, help="the checkout whose tests/ are swept")
    parser.add_argument("--only", default="", help="only the files whose name holds this")
    parser.add_argument("-j", "--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=int, default=300, help="seconds an open and save")
    args = parser.parse_args()
    if args.list:
        rows = [r for r in read_rows(args.paths[0]) if not sound(r)]
        for r in rows:
            print("\t".join(r[c] for c in COLUMNS))
        print("%d rows do not settle" % len(rows), file=sys.stderr)
        return 0
    if len(args.paths) != 2:
        parser.error("a sweep takes ZN_HOSTILE_READ and OUT.tsv")
    reader = os.path.abspath(args.paths[0])
    out_path = args.paths[1]
    done = {r["file"] for r in read_rows(out_path)}
    todo = [(n, p) for n, p in eda.files(args.repo) if args.only in n and n not in done]
    fresh = not os.path.exists(out_path) or os.path.getsize(out_path) == 0
    lock = threading.Lock()
    start = time.monotonic()
    with open(out_path, "a", encoding="utf-8") as out:
        if fresh:
            out.write("\t".join(COLUMNS) + "\n")
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(one_file, reader, n, p, args.timeout) for n, p in todo]
            for count, future in enumerate(concurrent.futures.as_completed(futures), 1):
                with lock:
                    for row in future.result():
                        out.write("\t".join(row[c] for c in COLUMNS) + "\n")
                    out.flush()
                if count % 100 == 0 or count == len(todo):
                    print("%d/%d files in %.0f s" % (count, len(todo), time.monotonic() - start),
                          file=sys.stderr)
    return 0


def read_rows(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", newline="") as f:
        return [r for r in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
                if None not in r.values()]


if __name__ == "__main__":
    sys.exit(main())
