#!/usr/bin/env python3
"""Time and peak memory of varnex-calc refusing wrong-shape matrix texts, beside `wc -w` on the
same files: the reference reads every byte and keeps nothing. Each text is given as a file and on
standard input (which cannot be measured beforehand, so it is read up to the limit).

Usage: bench/bounded_input.py PATH/TO/varnex-calc [REPETITIONS]   (needs GNU time, /usr/bin/time)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROW = b".83\t.00\t.00\t.00\t.00\r\n"  # a valid row: only the row count is wrong


def write_text(path, megabytes):
    rows = megabytes * 1_000_000 // len(ROW)
    with open(path, "wb") as f:
        chunk = ROW * 10_000
        for _ in range(rows // 10_000):
            f.write(chunk)


def measure(command, stdin_path=None):
    """Seconds, peak resident memory (MiB) and exit status of one run, output discarded. GNU time
    reports the memory: measured from Python, a child would count the interpreter's pages too."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M %x", *command], stdin=stdin,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    kilobytes, status = done.stderr.decode().split()[-2:]
    return seconds, int(kilobytes) / 1024, int(status)


def main():
    program = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as folder:
        loadings = os.path.join(folder, "loadings.txt")
        with open(loadings, "wb") as f:
            f.write(b".85\n.79\n1.00\n.85\n.55\n")
        print("| text | varnex-calc (status) | wc -w | time ratio | peak memory varnex-calc / wc -w |")
        print("|---|---|---|---|---|")
        for megabytes, on_stdin in ((12, False), (20, False), (20, True), (200, False), (200, True)):
            path = os.path.join(folder, f"pattern_{megabytes}.txt")
            if not os.path.exists(path):
                write_text(path, megabytes)
            given = ("-", path) if on_stdin else (path, None)
            calc = [measure([program, "--variables", "15", "--factors", "5", "--pattern", given[0],
                             "--loadings", loadings], given[1]) for _ in range(repetitions)]
            words = [measure(["wc", "-w"] + ([] if on_stdin else [path]), given[1]) for _ in range(repetitions)]
            calc_time = statistics.median(t for t, _, _ in calc)
            words_time = statistics.median(t for t, _, _ in words)
            calc_memory = max(m for _, m, _ in calc)
            words_memory = max(m for _, m, _ in words)
            print(f"| {megabytes} MB {'on standard input' if on_stdin else 'file'} | {calc_time * 1000:.1f} ms ({calc[0][2]}) | {words_time * 1000:.1f} ms "
                  f"| {calc_time / words_time:.2f} | {calc_memory:.1f} MiB / {words_memory:.1f} MiB |")


if __name__ == "__main__":
    main()
