#!/usr/bin/python3
# make load: dusklin-server's figures on the release build, printed, never judged.
#   server_load.py BUILD [RUNS] [CLIENTS]
# LOAD_DIR picks the folder of the scratch files and the database (default: the system's temporary one).
# 1. One verification (dusklin-verify, a process per run) against dusklin-headless replaying the same
#    3000-key log, the median of several each.
# 2. CLIENTS (64) clients submitting RUNS (2000) distinct 3000-key logs to a server with the default
#    workers on a fresh SQLite file: every run must come back verified and stored once; then the
#    verified runs a second (and per core), and the 50th and 99th percentile latency of POST /api/runs.

import http.client
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BUILD = sys.argv[1]
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
CLIENTS = int(sys.argv[3]) if len(sys.argv) > 3 else 64
KEYS = 3000
SERVER = os.path.join(BUILD, "server", "dusklin-server")
VERIFY = os.path.join(BUILD, "server", "dusklin-verify")
HEADLESS = os.path.join(BUILD, "platform", "headless", "dusklin-headless")

# The keypad's directions and its wait, and the letter family: the moves of a wandering thief.
MOVES = [0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, ord("U"), ord("I"), ord("O"), ord("J"), ord("K"),
         ord("L")]


def make_log(rng):
    seed = rng.randrange(1 << 32)
    return (0).to_bytes(4, "little") + seed.to_bytes(4, "little") + bytes(rng.choice(MOVES) for _ in range(KEYS))


def timed(command, stdin=None):
    started = time.perf_counter()
    subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - started


def one_verification(work, rng):
    verify, headless = [], []
    for i in range(7):
        log = make_log(rng)
        path = os.path.join(work, f"one{i}.log")
        with open(path, "wb") as f:
            f.write(log)
        with open(path, "rb") as f:
            verify.append(timed([VERIFY], stdin=f))
        headless.append(timed([HEADLESS, path]))
    v, h = statistics.median(verify), statistics.median(headless)
    print(f"one verification of {KEYS} keys: {v * 1000:.1f} ms in dusklin-verify, {h * 1000:.1f} ms in "
          f"dusklin-headless replaying the same log: {v / h:.2f}x (median of 7 logs each)")


def submissions(work, rng):
    logs = [make_log(rng) for _ in range(RUNS)]
    cores = os.cpu_count()
    server = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", "--database", "sqlite:" + os.path.join(work, "load.db"),
                               "--page", work, "--submits-per-minute", "0"], stdout=subprocess.PIPE)
    line = server.stdout.readline().decode()
    port = int(line.split("http://127.0.0.1:")[1].split("/")[0])
    latencies, answers, lock = [], {}, threading.Lock()
    queue = list(range(RUNS))

    def client():
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
        while True:
            with lock:
                if not queue:
                    break
                i = queue.pop()
            started = time.perf_counter()
            c.request("POST", f"/api/runs?name=load{i}", body=logs[i],
                      headers={"Content-Type": "application/octet-stream"})
            r = c.getresponse()
            body = r.read()
            took = time.perf_counter() - started
            with lock:
                latencies.append(took)
                answers[i] = (r.status, body)
        c.close()

    try:
        threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
        started = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        wall = time.perf_counter() - started
    finally:
        server.terminate()
        server.wait()
    import json
    runs = [json.loads(body) for status, body in answers.values() if status == 201]
    verified = [r for r in runs if r.get("status") == "verified"]
    ids = {r["id"] for r in runs}
    print(f"{CLIENTS} clients, {RUNS} distinct runs of {KEYS} keys, one worker per core ({cores}): "
          f"{len(verified)} verified, {len(ids)} stored, {RUNS - len(runs)} not answered 201")
    if len(verified) != RUNS or len(ids) != RUNS:
        print("not every run was stored once and verified")
        sys.exit(1)
    latencies.sort()
    p = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))] * 1000
    load = os.getloadavg()[0]
    print(f"  {RUNS / wall:.1f} verified runs/s ({RUNS / wall / cores:.1f} per core) in {wall:.1f} s; "
          f"POST /api/runs latency p50 {p(0.50):.0f} ms, p99 {p(0.99):.0f} ms; "
          f"the machine's load average was {load:.1f} at the end (others' work shares the cores)")


def main():
    rng = random.Random(2026)
    work = tempfile.mkdtemp(prefix="dusklin-load.", dir=os.environ.get("LOAD_DIR"))
    try:
        one_verification(work, rng)
        submissions(work, rng)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
