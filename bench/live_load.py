#!/usr/bin/python3
# make load, live runs: key-to-spectator latency on loopback, printed, never judged.
#   live_load.py BUILD [KEYS]
# One player sends KEYS (100) keys, one every 50 ms, to dusklin-server; spectators of that run,
# spread over several client processes, note when each key reaches them. The latency of a key is
# the time from the player's send to a spectator's receipt, on the machine's monotonic clock,
# which every process shares; the figures are the median and the 99th percentile over every key
# of every spectator. With 1, 100 and 1000 spectators on one instance (SQLite), and with 100 on
# one instance watching a player on another (both on a PostgreSQL cluster made for the run).
# LOAD_DIR picks the folder of the scratch files (default: the system's temporary one).

import asyncio
import json
import multiprocessing
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

try:
    import websockets
except ImportError:  # Debian's package, which a Python of another prefix does not see
    sys.path.append("/usr/lib/python3/dist-packages")
    import websockets

BUILD = sys.argv[1]
KEYS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
SERVER = os.path.join(BUILD, "server", "dusklin-server")
PG_CLUSTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "server", "pg_cluster.sh")
WAIT = 0x65
INTERVAL = 0.05


def start_server(work, database, name):
    log = open(os.path.join(work, name + ".err"), "ab")
    process = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", "--database", database, "--page", work,
                                "--live-watchers", "5000"], stdout=subprocess.PIPE, stderr=log)
    line = process.stdout.readline().decode()
    if "http://127.0.0.1:" not in line:
        raise SystemExit(f"dusklin-server did not start: {line}")
    return process, int(line.split("http://127.0.0.1:")[1].split("/")[0])


async def spectate(port, run_id, count, ready, arrivals):
    """count spectators; arrivals[i] gets the monotonic time at which each key reached spectator i."""
    sockets = []
    for _ in range(count):
        ws = await websockets.connect(f"ws://127.0.0.1:{port}/api/live/{run_id}", max_size=None)
        await ws.recv()  # hello
        await ws.recv()  # header
        sockets.append(ws)
    ready.set()

    async def one(ws, times):
        keys = 0
        try:
            async for message in ws:
                if isinstance(message, bytes):
                    now = time.monotonic()
                    first = struct.unpack("<I", message[:4])[0]
                    if first != keys:
                        raise SystemExit(f"key {first} after {keys}")
                    for _ in message[4:]:
                        times.append(now)
                        keys += 1
                    if keys >= KEYS:
                        return
        except websockets.ConnectionClosed:
            pass

    await asyncio.gather(*(one(ws, times) for ws, times in zip(sockets, arrivals)))
    for ws in sockets:
        await ws.close()


def spectator_process(port, ids, count, ready, results):
    # Forked before the player's event loop runs; told the run's id once it is live.
    run_id = ids.get()
    arrivals = [[] for _ in range(count)]

    class Ready:
        def set(self):
            ready.release()

    asyncio.run(spectate(port, run_id, count, Ready(), arrivals))
    results.put(arrivals)


async def play(port):
    ws = await websockets.connect(f"ws://127.0.0.1:{port}/api/live?name=Load", max_size=None)
    await ws.send((0).to_bytes(4, "little") + (1).to_bytes(4, "little"))
    return ws, json.loads(await ws.recv())["id"]


def measure(title, player_port, spectator_port, spectators):
    processes = min(spectators, 16)
    ready = multiprocessing.Semaphore(0)
    results = multiprocessing.Queue()
    ids = multiprocessing.Queue()
    shares = [spectators // processes + (1 if i < spectators % processes else 0) for i in range(processes)]
    workers = [multiprocessing.Process(target=spectator_process, args=(spectator_port, ids, n, ready, results))
               for n in shares]
    for w in workers:
        w.start()

    async def main():
        loop = asyncio.get_running_loop()
        ws, run_id = await play(player_port)
        for _ in workers:
            ids.put(run_id)
        for _ in workers:
            await loop.run_in_executor(None, ready.acquire)
        await asyncio.sleep(0.5)
        sent = []
        for _ in range(KEYS):
            sent.append(time.monotonic())
            await ws.send(bytes([WAIT]))
            await asyncio.sleep(INTERVAL)
        gathered = []
        for _ in workers:
            gathered.extend(await loop.run_in_executor(None, results.get))
        await ws.close()
        return sent, gathered

    sent, gathered = asyncio.run(main())
    for w in workers:
        w.join()
    latencies = sorted((times[k] - sent[k]) * 1000 for times in gathered for k in range(len(times)))
    complete = sum(1 for times in gathered if len(times) == KEYS)
    p99 = latencies[min(len(latencies) - 1, int(0.99 * len(latencies)))]
    print(f"{title}: {spectators} spectators ({complete} got all {KEYS} keys), key-to-spectator latency "
          f"median {statistics.median(latencies):.2f} ms, p99 {p99:.2f} ms", flush=True)


def main():
    work = tempfile.mkdtemp(prefix="dusklin-live-load.", dir=os.environ.get("LOAD_DIR"))
    os.chmod(work, 0o755)  # the cluster may belong to another user (pg_cluster.sh)
    cluster = os.path.join(work, "pg")
    servers = []
    try:
        print(f"live runs: {KEYS} keys, one each {INTERVAL * 1000:.0f} ms; the spectators' clients are Python "
              f"processes on the same machine (load average {os.getloadavg()[0]:.1f} at the start)")
        server, port = start_server(work, "sqlite:" + os.path.join(work, "live.db"), "sqlite")
        servers.append(server)
        for spectators in [1, 100, 1000]:
            measure("one instance (SQLite)", port, port, spectators)
        url = subprocess.run([PG_CLUSTER, "start", cluster, str(os.getpid())], check=True,
                             stdout=subprocess.PIPE).stdout.decode().strip()
        a, port_a = start_server(work, url, "a")
        b, port_b = start_server(work, url, "b")
        servers += [a, b]
        measure("player on one instance, spectators on another (PostgreSQL)", port_a, port_b, 100)
        measure("player on one instance, spectators on another (PostgreSQL)", port_a, port_b, 1000)
    finally:
        for s in servers:
            s.terminate()
            s.wait()
        if os.path.isdir(cluster):
            subprocess.run([PG_CLUSTER, "stop", cluster])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
