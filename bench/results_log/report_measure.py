"""The report's time and peak memory on large logs, beside wc -l and Python's csv module.

Each round runs the three readers once on each log, in turn, so that a slower moment of the
machine falls on all of them alike. Peak memory is the reader's maximum resident set size as
GNU time (the package "time") tells it; the times include GNU time's start for all alike.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CHILDREN = ["Anna", "Bertta", "Cecilia", "Daniel", "Eero", "Fanni", "Äiti Öljy", "Bertta, B."]
PYTHON_CSV = (
    "import csv, sys\n"
    "with open(sys.argv[1], newline='', encoding='utf-8') as log:\n"
    "    rows = sum(1 for _ in csv.reader(log))\n"
    "print(rows)\n"
)


def write_log(path, lines):
    with open(path, "w", encoding="utf-8", newline="") as log:
        log.write("time,program,name,level,right\r\n")
        for k in range(lines):
            name = CHILDREN[k % len(CHILDREN)] + str(k % 40)
            if "," in name:
                name = '"' + name + '"'
            day = 1 + k % 28
            program = "mathdrill" if k % 3 else "mathdrill-fi"
            level = str(1 + k % 4) if program == "mathdrill" else ""
            log.write(f"2027-01-{day:02d}T08:{k % 60:02d}:00+02:00,{program},{name},{level},{k % 6}\r\n")


def measure(command, folder):
    # GNU time starts the reader from a small process of its own: a child of this Python
    # would carry Python's resident size as the start of its peak.
    figures = os.path.join(folder, "figures")
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", figures] + command, cwd=folder,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    elapsed = time.perf_counter() - start
    if run.returncode != 0:
        raise SystemExit(f"{command[0]} failed ({run.returncode}): {run.stderr.decode(errors='replace')}")
    with open(figures, encoding="ascii") as peak:
        return elapsed, int(peak.read().split()[-1])  # seconds, KiB


def main():
    mathdrill, rounds = sys.argv[1], int(sys.argv[2])
    scratch = tempfile.mkdtemp(prefix="report-bench-")
    try:
        sizes = [100_000, 1_000_000]
        folders = {}
        for lines in sizes:
            folder = os.path.join(scratch, str(lines))
            os.mkdir(folder)
            write_log(os.path.join(folder, "tulokset.csv"), lines)
            folders[lines] = folder
        readers = {
            "--report": lambda folder: [mathdrill, "--report"],
            "wc -l": lambda folder: ["wc", "-l", "tulokset.csv"],
            "python csv": lambda folder: [sys.executable, "-c", PYTHON_CSV, "tulokset.csv"],
        }
        results = {(lines, name): [] for lines in sizes for name in readers}
        for _ in range(rounds):
            for lines in sizes:
                for name, command in readers.items():
                    results[(lines, name)].append(measure(command(folders[lines]), folders[lines]))
        print(f"{rounds} rounds, interleaved; time is the median, memory the largest peak RSS")
        print(f"{'lines':>9}  {'reader':<10} {'time ms':>9} {'peak KiB':>9}")
        for lines in sizes:
            figures = {}
            for name in readers:
                runs = results[(lines, name)]
                figures[name] = (statistics.median(t for t, _ in runs), max(m for _, m in runs))
                print(f"{lines:>9}  {name:<10} {figures[name][0] * 1000:9.1f} {figures[name][1]:9d}")
            report = figures["--report"]
            size = os.path.getsize(os.path.join(folders[lines], "tulokset.csv")) / 1e6
            for other in ("wc -l", "python csv"):
                print(f"{lines:>9}  --report / {other}: time {report[0] / figures[other][0]:.2f} x, "
                      f"peak memory {report[1] / figures[other][1]:.2f} x   ({size:.0f} MB log)")
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
