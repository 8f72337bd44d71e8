#!/usr/bin/env python3
"""Opens every VRML97 part model we know of through one build's Open and records how each
read ended, so that two builds can be held side by side. Not run in CI: the EDA models
alone take the better part of an hour on three processes.

    scripts/eda-sweep.py ZN_HOSTILE_READ OUT.tsv [-j 3] [--timeout 120]
    scripts/eda-sweep.py --exact OUT.tsv [-j 3] [--timeout 1800]
    scripts/eda-sweep.py --compare BEFORE.tsv [AFTER.tsv] [--exact EXACT.tsv]

The first form runs `ZN_HOSTILE_READ open FILE` on each file, at most -j at a time, each
in a fresh process with a time limit, and writes one row a file: how the read ended (ok,
refused, timeout or crash, with the note or the reason), shells, openings (boundary loops
over all shells), faces, edges, vertices, and for the EDA models whose faces close by exact
position whether the model opened closed with one shell per piece. The second writes what
exact-boundary.py gives each file (its openings and pieces by exact position), which does
not depend on our code: make it once and keep it. Both add to an existing OUT.tsv, so an
interrupted run picks up where it stopped. The third lists every file whose shells,
openings or vertices differ between the two sweeps, then for each sweep the files that
(a) open with more openings than by exact position, (b) close by exact position but do not
open closed with one shell per piece, or (c) do not open.

The files: every .wrl of the EDA part library (kicad-packages3d), every .wrl/.wrz/.wrl.gz
of the model collection of assimp-testmodels, of this checkout's tests/ (the fuzz corpora
are not in it) and of the findings folder. Files of the checkout are named relative to it,
so sweeps of two checkouts compare.
"""
import argparse
import concurrent.futures
import gzip
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EDA = "/usr/share/kicad/3dmodels"
ASSIMP = ["/usr/share/assimp-testmodels", "/usr/share/assimp/models"]
FINDINGS = "/work/shared/findings"
CLOSED = "/work/shared/data/eda-closed-pieces.tsv"
EXACT_TOOL = "/work/shared/tools/exact-boundary.py"
EXACT = "/work/sweep/exact.tsv"

SWEEP_COLUMNS = ["file", "result", "shells", "openings", "faces", "edges", "vertices",
                 "seconds", "closed", "pieces", "words"]
EXACT_COLUMNS = ["file", "openings", "pieces", "seconds", "words"]


def is_vrml(name):
    low = name.lower()
    return low.endswith(".wrl") or low.endswith(".wrz") or low.endswith(".wrl.gz")


def walk(root, test):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        found += [os.path.join(folder, f) for f in sorted(files) if test(f)]
    return found


def files(repo):
    """(name in the table, path on disk) for every file of the sweep, EDA models first."""
    out = [(p, p) for p in walk(EDA, lambda f: f.endswith(".wrl"))]
    for root in ASSIMP:
        if os.path.isdir(root):
            out += [(p, p) for p in walk(root, is_vrml)]
    tests = os.path.join(repo, "tests")
    out += [("repo:" + os.path.relpath(p, repo), p) for p in walk(tests, is_vrml)]
    out += [(p, p) for p in walk(FINDINGS, is_vrml)]
    return out


def closed_pieces():
    """Pieces of each EDA model whose faces close by exact position, by its file name."""
    pieces = {}
    with open(CLOSED, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, count = line.rstrip("\n").split("\t")[:2]
            pieces[name] = int(count)
    return pieces


def pieces_of(name, closed):
    if not name.startswith(EDA + "/"):
        return None
    return closed.get(os.path.basename(name))


def clean(text):
    return " ".join(text.replace("\t", " ").split())


def run_limited(command, timeout):
    """(exit status or None on timeout, stdout, stderr); the whole process group is ended
    when the time is up, so nothing the command started outlives it."""
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            cwd=tempfile.gettempdir(), start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
        return proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        return None, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


STATUS = re.compile(r": (read|refused) \(status (-?\d+)\) in ([0-9.]+) s$")
MODEL = re.compile(r"^model: (\d+) shells, (\d+) faces, (\d+) vertices, (\d+) edges, (\d+) openings")
LOOPS = re.compile(r"^boundary loops: (\d+)$")


def open_one(reader, name, path, timeout, closed):
    row = dict.fromkeys(SWEEP_COLUMNS, "-")
    row["file"] = name
    start = time.monotonic()
    status, out, err = run_limited([reader, "open", path], timeout)
    row["seconds"] = "%.2f" % (time.monotonic() - start)
    words = []
    result = None
    model = loops = None
    for line in out.splitlines():
        m = STATUS.search(line)
        if m and line.startswith("open "):
            result = "ok" if m.group(1) == "read" else "refused"
            continue
        model = MODEL.match(line) or model
        loops = LOOPS.match(line) or loops
        if line.startswith("note: ") or line.startswith("reason: "):
            words.append(line.split(": ", 1)[1])
    if status is None:
        result = "timeout"
        words = ["no answer in %d s" % timeout]
    elif status != 0 or result is None:
        result = "crash"
        words = ["exit %d" % status if status >= 0 else "signal %d" % -status]
        words += err.strip().splitlines()[-2:]
    if result == "ok" and model:
        row["shells"], row["faces"], row["vertices"], row["edges"] = model.group(1, 2, 3, 4)
        # A reader from before the boundary loops were printed counts faces without a surface.
        row["openings"] = loops.group(1) if loops else model.group(5)
    row["result"] = result
    pieces = pieces_of(name, closed)
    if pieces is not None:
        row["pieces"] = str(pieces)
        row["closed"] = "yes" if opens_closed(row, pieces) else "no"
    row["words"] = clean("; ".join(words)) or "-"
    return row


def opens_closed(row, pieces):
    return row["result"] == "ok" and row["openings"] == "0" and row["shells"] == str(pieces)


def exact_one(name, path, timeout, tool, python):
    row = dict.fromkeys(EXACT_COLUMNS, "-")
    row["file"] = name
    start = time.monotonic()
    scratch = None
    try:
        with open(path, "rb") as f:
            compressed = f.read(2) == b"\x1f\x8b"
        if compressed:
            # The tool reads plain text only.
            fd, scratch = tempfile.mkstemp(prefix="zn", suffix=".wrl")
            with os.fdopen(fd, "wb") as out, gzip.open(path, "rb") as src:
                out.write(src.read())
        status, out, err = run_limited([python, tool, "loops", scratch or path], timeout)
    except (OSError, EOFError, gzip.BadGzipFile) as e:
        status, out, err = 1, "", str(e)
    finally:
        if scratch:
            os.unlink(scratch)
    row["seconds"] = "%.2f" % (time.monotonic() - start)
    m = re.match(r"^(\d+) (\d+)$", out.strip())
    if status == 0 and m:
        row["openings"], row["pieces"] = m.group(1, 2)
    elif status is None:
        row["words"] = "no answer in %d s" % timeout
    else:
        row["words"] = clean((err.strip().splitlines() or ["exit %s" % status])[-1])
    return row


def read_table(path):
    rows = {}
    if not os.path.exists(path):
        return rows
    with open(path, encoding="utf-8") as f:
        header = None
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if header is None:
                header = fields
                continue
            if len(fields) == len(header):
                rows[fields[0]] = dict(zip(header, fields))
    return rows


def sweep(todo, out_path, columns, work, jobs):
    """Runs work over the files not yet in out_path, appending each row as it comes, then
    writes the table again in the order of the files."""
    done = read_table(out_path)
    left = [(n, p) for n, p in todo if n not in done]
    start = time.monotonic()
    lock = threading.Lock()
    fresh = not os.path.exists(out_path) or os.path.getsize(out_path) == 0
    with open(out_path, "a", encoding="utf-8") as out:
        if fresh:
            out.write("\t".join(columns) + "\n")
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = [pool.submit(work, n, p) for n, p in left]
            for count, future in enumerate(concurrent.futures.as_completed(futures), 1):
                row = future.result()
                with lock:
                    done[row["file"]] = row
                    out.write("\t".join(row[c] for c in columns) + "\n")
                    out.flush()
                if count % 200 == 0 or count == len(left):
                    print("%d/%d files in %.0f s" % (count, len(left), time.monotonic() - start),
                          file=sys.stderr)
    order = {n: i for i, (n, _) in enumerate(todo)}
    rows = sorted(done.values(), key=lambda r: (order.get(r["file"], len(order)), r["file"]))
    fd, tmp = tempfile.mkstemp(prefix="zn", dir=os.path.dirname(os.path.abspath(out_path)))
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write("\t".join(columns) + "\n")
        for r in rows:
            f.write("\t".join(r[c] for c in columns) + "\n")
    os.chmod(tmp, 0o644)  # mkstemp's file is the owner's alone; the table is for everyone
    os.replace(tmp, out_path)
    print("%d files run in %.0f s (wall)" % (len(left), time.monotonic() - start), file=sys.stderr)


def faults(rows, exact, closed):
    """The files of (a) more openings than by exact position, (b) closed by exact position
    but not opened closed with one shell per piece, (c) not opened."""
    a, b, c = [], [], []
    for name, r in rows.items():
        ok = r["result"] == "ok"
        e = exact.get(name)
        pieces = pieces_of(name, closed)
        if e and e["openings"] != "-" and int(e["pieces"]) > 0:
            bound = int(e["openings"])
        else:
            # Where the tool's table has not come so far, a model whose sides each run twice
            # by position is taken to have no opening. The tool also splits sides at corners
            # lying on them, and finds an opening or three in 6 of the 5,743 such models.
            bound = 0 if pieces is not None else None
        if ok and bound is not None and int(r["openings"]) > bound:
            a.append("%s\t%s openings, %d by exact position" % (name, r["openings"], bound))
        if pieces is not None and not opens_closed(r, pieces):
            got = "%s, %s shells, %s openings" % (r["result"], r["shells"], r["openings"])
            b.append("%s\t%s for %d pieces" % (name, got, pieces))
        if not ok:
            c.append("%s\t%s: %s" % (name, r["result"], r["words"]))
    return a, b, c


def compare(paths, exact_path):
    tables = [read_table(p) for p in paths]
    exact = read_table(exact_path)
    closed = closed_pieces()
    if len(tables) == 2:
        before, after = tables
        keys = ("result", "shells", "openings", "vertices")
        changed = []
        for name in sorted(set(before) | set(after)):
            x, y = before.get(name), after.get(name)
            if x is None or y is None:
                changed.append("%s\tonly in %s" % (name, paths[0] if y is None else paths[1]))
            elif any(x[k] != y[k] for k in keys):
                changed.append("%s\t%s -> %s" % (name, " ".join(x[k] for k in keys),
                                                 " ".join(y[k] for k in keys)))
        print("## %d files differ (result shells openings vertices, before -> after)" % len(changed))
        if changed:
            print("\n".join(changed))
    for path, rows in zip(paths, tables):
        a, b, c = faults(rows, exact, closed)
        print("\n# %s: %d files; (a) %d, (b) %d, (c) %d" % (path, len(rows), len(a), len(b), len(c)))
        for title, lines in (("(a) more openings than by exact position", a),
                             ("(b) closed by exact position, not opened closed with one shell a piece", b),
                             ("(c) not opened", c)):
            print("## %s: %d" % (title, len(lines)))
            if lines:
                print("\n".join(sorted(lines)))
    if not exact:
        print("\n(no exact-boundary table at %s: (a) not checked)" % exact_path, file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", help="ZN_HOSTILE_READ OUT.tsv, or OUT.tsv with --exact, "
                        "or one or two sweeps with --compare")
    parser.add_argument("--exact", action="store_true", help="write exact-boundary's table")
    parser.add_argument("--compare", action="store_true", help="compare sweeps")
    parser.add_argument("--exact-table", default=EXACT, help="exact-boundary's table for --compare")
    parser.add_argument("--exact-tool", default=EXACT_TOOL)
    # The tool spends its time in plain Python loops: pypy3 gives the same table in about a
    # quarter of the time on the larger models.
    parser.add_argument("--exact-python", default=sys.executable,
                        help="the interpreter that runs exact-boundary.py (e.g. pypy3)")
    parser.add_argument("--repo", default=REPO, help="the checkout whose tests/ are swept")
    parser.add_argument("--only", default="", help="only the files whose name holds this")
    parser.add_argument("-j", "--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=int, default=None,
                        help="seconds a file (120 for a read, 1800 for exact-boundary)")
    args = parser.parse_args()
    if args.compare:
        if len(args.paths) > 2:
            parser.error("--compare takes one or two sweeps")
        compare(args.paths, args.exact_table)
        return 0
    todo = [(n, p) for n, p in files(args.repo) if args.only in n]
    if args.exact:
        if len(args.paths) != 1:
            parser.error("--exact takes the table to write")
        timeout = args.timeout or 1800
        # The files that do not close by exact position first: they are the ones (a) needs.
        closed = closed_pieces()
        todo = sorted(todo, key=lambda t: pieces_of(t[0], closed) is not None)
        sweep(todo, args.paths[0], EXACT_COLUMNS,
              lambda n, p: exact_one(n, p, timeout, args.exact_tool, args.exact_python), args.jobs)
        return 0
    if len(args.paths) != 2:
        parser.error("a sweep takes ZN_HOSTILE_READ and OUT.tsv")
    reader = os.path.abspath(args.paths[0])
    if not os.access(reader, os.X_OK):
        parser.error("%s is not an executable" % reader)
    closed = closed_pieces()
    timeout = args.timeout or 120
    sweep(todo, args.paths[1], SWEEP_COLUMNS,
          lambda n, p: open_one(reader, n, p, timeout, closed), args.jobs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
