#!/usr/bin/python3
# dusklin-server as its clients use it: the real server on a free port with a fresh database, real
# HTTP requests, the real verifier replaying the goldens.
#
#   server_test.py CASE STORE
#
# STORE is sqlite (a temporary file) or postgresql (a cluster of its own, made by pg_cluster.sh).
# Environment: SERVER (dusklin-server), GOLDEN_DIR (tests/golden), WORK (a scratch folder).

import hashlib
import http.client
import json
import os
import random
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import threading
import time
from datetime import datetime, timezone

SERVER = os.environ["SERVER"]
GOLDEN = os.environ["GOLDEN_DIR"]
WORK = os.environ["WORK"]
PG_CLUSTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pg_cluster.sh")

NUMPAD5 = 0x65


def golden_log(name):
    with open(os.path.join(GOLDEN, name + ".log"), "rb") as f:
        return f.read()


def golden_state(name):
    with open(os.path.join(GOLDEN, name + ".json")) as f:
        return json.load(f)


def header(seed, version=0):
    return version.to_bytes(4, "little") + seed.to_bytes(4, "little")


def distinct_logs(count, base="knockout"):
    # The knock-out's log with waits after the end: the same game, a different log each.
    log = golden_log(base)
    return [log + bytes([NUMPAD5]) * (i + 1) for i in range(count)]


class Database:
    """Where the servers keep their runs: an SQLite file, or a PostgreSQL cluster of the test's own."""

    def __init__(self, store):
        self.store = store
        self.cluster = None
        if store == "sqlite":
            self.path = os.path.join(WORK, "runs.db")
            self.url = "sqlite:" + self.path
        else:
            # The test's own cluster, removed when this test ends, however it ends.
            self.cluster = os.path.join(WORK, "pg")
            self.url = subprocess.run([PG_CLUSTER, "start", self.cluster, str(os.getpid())], check=True,
                                      stdout=subprocess.PIPE).stdout.decode().strip()

    def close(self):
        if self.cluster:
            subprocess.run([PG_CLUSTER, "stop", self.cluster], check=True)


class Server:
    def __init__(self, database, *options, page=None, program=SERVER):
        self.page = page or os.path.join(WORK, "page")
        os.makedirs(self.page, exist_ok=True)
        self.log = open(os.path.join(WORK, "server.err"), "ab")
        self.process = subprocess.Popen(
            [program, "--listen", "127.0.0.1:0", "--database", database.url, "--page", self.page, *options],
            stdout=subprocess.PIPE, stderr=self.log)
        line = self.process.stdout.readline().decode()
        if "http://" not in line:
            raise AssertionError("the server did not start: " + line + self.errors())
        self.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    def errors(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def request(self, method, path, body=None, headers=None, timeout=300):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            c.request(method, path, body=body, headers=headers or {})
            r = c.getresponse()
            data = r.read()
            return r.status, dict(r.getheaders()), data
        finally:
            c.close()

    def json(self, method, path, body=None):
        status, headers, data = self.request(method, path, body,
                                             {"Content-Type": "application/octet-stream"} if body is not None else {})
        assert headers.get("Content-Type") == "application/json", (path, headers)
        return status, json.loads(data)

    def submit(self, log, name="Tester"):
        from urllib.parse import quote
        return self.json("POST", "/api/runs?name=" + quote(name), log)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def kill9(self):
        self.process.kill()
        self.process.wait()
        self.log.close()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# ---- cases ----

# Goldens that play one game: what the verifier reads must be what the headless program left.
ONE_GAME = ["knockout", "sail-away-unseen", "sail-away-spotted", "unaided-ghost-win", "unaided-spotted-win",
            "guard-chase-lost", "alarm-answered", "lamp-lever-fixed", "temple-lock", "ship-and-quay", "city-plain"]
ASSISTED = {"sail-away-unseen": True, "sail-away-spotted": True, "unaided-ghost-win": False,
            "unaided-spotted-win": False, "knockout": False, "guard-chase-lost": False,
            "alarm-answered": False, "lamp-lever-fixed": False, "temple-lock": False, "ship-and-quay": False,
            "city-plain": True}


def case_goldens(db):
    s = Server(db)
    try:
        for name in ONE_GAME:
            status, run = s.submit(golden_log(name), name[:24])
            check(status == 201, f"{name}: {status} {run}")
            state = golden_state(name)
            want = {"seed": state["seed"], "loot": state["loot"], "livesLeft": state["life"],
                    "spotted": state["spotted"], "assisted": ASSISTED[name], "status": "verified", "name": name[:24]}
            for key, value in want.items():
                check(run[key] == value, f"{name}: {key} is {run[key]!r}, the headless program left {value!r}")
            outcome = ("knocked-out" if state["life"] == 0 else "sailed") if state["gameOver"] else "unfinished"
            check(run["outcome"] == outcome, f"{name}: outcome {run['outcome']}, expected {outcome}")
            check(len(run["digest"]) == 16, f"{name}: digest {run['digest']}")
            check(run == s.json("GET", f"/api/runs/{run['id']}")[1], f"{name}: the record differs from the answer")
        # Logs of several games: only the first game counts, up to the key that starts the next.
        status, run = s.submit(golden_log("second-game"))  # Ctrl+N is its first key
        check(status == 201 and run["seed"] == 2024 and run["keys"] == 0 and run["turns"] == 0 and
              run["outcome"] == "unfinished", f"second-game: {run}")
        status, run = s.submit(golden_log("toggles"))  # 12 keys, then Ctrl+N and Esc
        check(status == 201 and run["keys"] == 12 and run["turns"] == 1 and run["assisted"] and run["livesLeft"] == 4,
              f"toggles: {run}")
        # The same first game with another game after it is the same verdict.
        base = golden_log("knockout")
        _, alone = s.submit(base)
        _, followed = s.submit(base + bytes([17, ord("N")]) + bytes([NUMPAD5]) * 5)
        for key in ["seed", "outcome", "loot", "turns", "livesLeft", "spotted", "keys", "digest"]:
            check(alone[key] == followed[key], f"several games: {key} {alone[key]} != {followed[key]}")
        check(alone["id"] != followed["id"], "two logs, one entry")
    finally:
        s.stop()


def case_duplicates(db):
    s = Server(db)
    try:
        log = golden_log("knockout")
        status1, first = s.submit(log, "First")
        status2, second = s.submit(log, "Second")
        check(status1 == 201 and status2 == 200, f"statuses {status1} {status2}")
        check(first == second, f"the second submission answers {second}, not the first entry {first}")
        board = s.json("GET", "/api/scores?seed=1")[1]
        check([r["id"] for r in board] == [first["id"]], f"board {board}")
        # A refused log stays refused, once.
        status1, a = s.submit(b"not a log at all")
        status2, b = s.submit(b"not a log at all")
        check(status1 == 400 and status2 == 400 and a == b, f"refused twice: {a} {b}")
    finally:
        s.stop()


def case_refusals(db):
    s = Server(db)
    try:
        logs = [
            ("garbage", b"GIF89a\x01\x00\x01\x00" + bytes(range(256)), 400, "not a key log"),
            ("short", b"\x00\x00\x00", 400, "not a key log"),
            ("empty", b"", 400, "not a key log"),
            ("wrong version", header(1, version=1) + bytes([NUMPAD5]) * 3, 400, "version 1"),
            ("huge", header(1) + bytes([NUMPAD5]) * 1000001, 413, "1000008"),
        ]
        for what, body, status, words in logs:
            got, answer = s.submit(body)
            check(got == status and words in answer.get("error", ""), f"{what}: {got} {answer}")
        names = ["", "x" * 25, "<b>bold</b>", "Zoë", "semi;colon", "tab\there", "new\nline", "dot."]
        for name in names:
            got, answer = s.submit(golden_log("knockout"), name)
            check(got == 400 and "name" in answer.get("error", ""), f"name {name!r}: {got} {answer}")
        got, answer = s.json("POST", "/api/runs", golden_log("knockout"))
        check(got == 400 and "name" in answer["error"], f"no name: {got} {answer}")
        for name in ["a", "x" * 24, "Ann-Marie_2 the Bold"]:
            got, answer = s.submit(golden_log("knockout") + name.encode(), name)
            check(got == 201 and answer["name"] == name, f"name {name!r}: {got} {answer}")
        for method, path, status in [("GET", "/api/runs", 405), ("POST", "/api/daily", 405),
                                     ("GET", "/api/runs/999999", 404), ("GET", "/api/runs/999999/log", 404),
                                     ("GET", "/api/runs/abc", 404), ("GET", "/api/nothing", 404),
                                     ("GET", "/api/scores", 400), ("GET", "/api/scores?seed=-1", 400),
                                     ("GET", "/api/scores?seed=4294967296", 400),
                                     ("GET", "/api/scores?daily=2026-02-30", 400),
                                     ("GET", "/api/scores?daily=tomorrow", 400), ("GET", "/api/scores?seed=%zz", 400)]:
            got, headers, data = s.request(method, path)
            check(got == status, f"{method} {path}: {got} {data[:200]}")
            check(json.loads(data).get("error"), f"{method} {path}: no error in {data[:200]}")
        # Nothing of the machine in any answer.
        for path in ["/api/runs/999999", "/nothing.js", "/api/scores?seed=x"]:
            _, _, data = s.request("GET", path)
            check(b"/tmp" not in data and b"/work" not in data and WORK.encode() not in data, f"{path}: {data}")
    finally:
        s.stop()


def case_daily(db):
    s = Server(db)
    try:
        status, daily = s.json("GET", "/api/daily")
        today = datetime.now(timezone.utc).strftime("%Y-%m-%d")
        check(status == 200 and daily["date"] == today, f"daily {daily}, today {today}")
        seed = int.from_bytes(hashlib.sha256(today.encode()).digest()[:4], "big")
        check(daily["seed"] == seed, f"daily seed {daily['seed']}, expected {seed}")
        # A run of the day's seed is on the day's board, under either name of it.
        log = header(seed) + bytes([NUMPAD5]) * 10
        status, run = s.submit(log)
        check(status == 201 and run["seed"] == seed and run["turns"] == 10, f"daily run {run}")
        by_date = s.json("GET", "/api/scores?daily=" + today)[1]
        by_seed = s.json("GET", f"/api/scores?seed={seed}")[1]
        check(by_date == by_seed == [run], f"boards {by_date} {by_seed}")
        other = s.json("GET", "/api/scores?daily=2000-01-01")[1]
        check(other == [], f"another day's board {other}")
    finally:
        s.stop()


def rank_key(run):
    # The board's order, written again from its rule.
    if run["outcome"] == "sailed":
        return (0, run["spotted"], run["turns"], 0, run["id"])
    return (1, 0, -run["loot"], run["turns"], run["id"])


def case_board(db):
    s = Server(db)
    try:
        submitted = []
        for name in ONE_GAME:
            status, run = s.submit(golden_log(name), name[:24])
            submitted.append(run)
        # Losses with loot: the temple's log with its gold taken, cut where it stands.
        wait = bytes([NUMPAD5])
        for extra in [0, 3, 40]:
            _, run = s.submit(golden_log("temple-lock") + wait * extra, f"temple {extra}")
            submitted.append(run)
        board = s.json("GET", "/api/scores?seed=1")[1]
        # Two real wins: the unseen one first, the spotted one next, every loss below them.
        place = {r["name"]: i for i, r in enumerate(board)}
        check(place.get("unaided-ghost-win") == 0 and place.get("unaided-spotted-win") == 1,
              "the wins' places: " + ", ".join(f"{r['name']} {r['outcome']}" for r in board))
        check(place["unaided-spotted-win"] < place["knockout"], f"a knock-out above a win: {place}")
        ranked = [r for r in submitted if r["seed"] == 1 and not r["assisted"]]
        check(all(not r["assisted"] for r in board), "an assisted run on the board")
        check(sorted(r["id"] for r in board) == sorted({r["id"] for r in ranked}), f"board {board}")
        check([r["id"] for r in board] == [r["id"] for r in sorted(board, key=rank_key)],
              "board order: " + ", ".join(f"{r['outcome']}/{r['loot']}/{r['turns']}" for r in board))
        # The assisted runs are kept and shown on their own.
        for r in submitted:
            if r["assisted"]:
                check(s.json("GET", f"/api/runs/{r['id']}")[1]["assisted"] is True, f"run {r['id']}")
    finally:
        s.stop()


def case_log_round_trip(db):
    s = Server(db)
    try:
        for name in ["knockout", "lamp-lever-fixed"]:
            log = golden_log(name)
            _, run = s.submit(log)
            status, headers, data = s.request("GET", f"/api/runs/{run['id']}/log")
            check(status == 200 and data == log, f"{name}: {status}, {len(data)} bytes for {len(log)}")
            check(headers["Content-Type"] == "application/octet-stream", f"{headers}")
    finally:
        s.stop()


def case_kill9(db):
    s = Server(db, "--workers", "2", "--submits-per-minute", "0")
    logs = distinct_logs(50)
    answers = {}
    lock = threading.Lock()

    def send(i):
        try:
            status, run = s.submit(logs[i], f"run {i}")
            with lock:
                answers[i] = (status, run)
        except (OSError, http.client.HTTPException, ValueError):
            pass  # the server died under it: not acknowledged

    threads = [threading.Thread(target=send, args=(i,)) for i in range(50)]
    for t in threads:
        t.start()
    deadline = time.time() + 300
    while len(answers) < 5 and time.time() < deadline:
        time.sleep(0.01)
    s.kill9()
    for t in threads:
        t.join()
    acknowledged = {i: run for i, (status, run) in answers.items() if status in (200, 201)}
    check(5 <= len(acknowledged) < 50, f"{len(acknowledged)} of 50 acknowledged before the kill")

    if db.store == "sqlite":
        # Runs stored but not yet replayed when the server died: the next server replays them.
        con = sqlite3.connect(db.path)
        pending = con.execute("SELECT count(*) FROM runs WHERE status = 'pending'").fetchone()[0]
        con.close()
        check(pending > 0, "no run was pending at the kill")
    s = Server(db, "--workers", "2")
    try:
        if db.store == "sqlite":
            deadline = time.time() + 300
            while time.time() < deadline:
                con = sqlite3.connect(db.path)
                pending = con.execute("SELECT count(*) FROM runs WHERE status = 'pending'").fetchone()[0]
                con.close()
                if pending == 0:
                    break
                time.sleep(0.2)
            check(pending == 0, f"{pending} runs still pending after the restart")
        deadline = time.time() + 300
        while True:
            runs = [s.json("GET", f"/api/runs/{run['id']}")[1] for run in acknowledged.values()]
            if all(r["status"] == "verified" for r in runs) or time.time() > deadline:
                break
            time.sleep(0.2)
        for i, run in acknowledged.items():
            now = s.json("GET", f"/api/runs/{run['id']}")[1]
            check(now == run, f"run {i} was {run}, is {now}")
        # Every run stored, acknowledged or not, ends verified once the new server is up.
        resubmitted = [s.submit(log, "again") for log in logs]
        check(all(status in (200, 201) and r["status"] == "verified" for status, r in resubmitted),
              "a run left unverified: " + str([r for _, r in resubmitted if r["status"] != "verified"][:3]))
        check(len({r["id"] for _, r in resubmitted}) == 50, "a log stored twice")
    finally:
        s.stop()
    if db.store == "sqlite":
        con = sqlite3.connect(db.path)
        check(con.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "integrity_check")
        check(con.execute("PRAGMA journal_mode").fetchone()[0] == "wal", "not in WAL mode")
        pending = con.execute("SELECT count(*) FROM runs WHERE status = 'pending'").fetchone()[0]
        check(pending == 0, f"{pending} runs pending")
        con.close()


def case_cpu_limit(db):
    s = Server(db, "--replay-cpu-seconds", "1")
    try:
        # A million turns of waiting: far more than a second of replay.
        endless = header(1) + bytes([NUMPAD5]) * 1000000
        started = time.time()
        status, answer = s.submit(endless)
        check(status == 400 and "time limit" in answer["error"], f"{status} {answer}")
        check(time.time() - started < 60, "the replay was not cut off")
        check(s.process.poll() is None, "the server stopped")
        status, run = s.submit(golden_log("knockout"))
        check(status == 201 and run["status"] == "verified", f"after the limit: {status} {run}")
        check(s.json("GET", f"/api/runs/{answer['id']}")[1]["status"] == "refused", "the looping run")
    finally:
        s.stop()


def case_verifier_gone(db):
    # A verifier that cannot be started says nothing of the log: the run stays pending, and is
    # verified once the verifier is back.
    programs = os.path.join(WORK, "bin")
    os.makedirs(programs)
    for program in (SERVER, os.path.join(os.path.dirname(SERVER), "dusklin-verify")):
        shutil.copy2(program, programs)
    verifier = os.path.join(programs, "dusklin-verify")
    s = Server(db, program=os.path.join(programs, "dusklin-server"))
    try:
        os.rename(verifier, verifier + ".away")
        answer = []
        submitting = threading.Thread(target=lambda: answer.append(s.submit(golden_log("knockout"))))
        submitting.start()
        deadline = time.time() + 60
        while "cannot start the verifier" not in s.errors() and time.time() < deadline:
            time.sleep(0.1)
        check("cannot start the verifier" in s.errors(), "no line about the missing verifier: " + s.errors())
        time.sleep(2)  # a try or two more
        check(submitting.is_alive(), f"answered without a verifier: {answer}")
        os.rename(verifier + ".away", verifier)
        submitting.join(120)
        check(answer and answer[0][0] == 201 and answer[0][1]["status"] == "verified",
              f"once the verifier is back: {answer}")
    finally:
        s.stop()


def case_hard_edges(db):
    s = Server(db, "--client-timeout", "2")
    try:
        # The bound is refused from the header alone: no body is sent at all.
        c = socket.create_connection(("127.0.0.1", s.port), timeout=10)
        c.sendall(b"POST /api/runs?name=x HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n"
                  b"Content-Type: application/octet-stream\r\n\r\n")
        reply = c.recv(4096)
        check(reply.startswith(b"HTTP/1.1 413"), f"large body: {reply[:100]}")
        c.close()
        # A client that sends the refused body anyway, as most do before they read, still gets
        # the answer: the connection is not reset under it.
        c = socket.create_connection(("127.0.0.1", s.port), timeout=10)
        c.sendall(b"POST /api/runs?name=x HTTP/1.1\r\nHost: x\r\nContent-Length: 1000009\r\n"
                  b"Content-Type: application/octet-stream\r\n\r\n")
        time.sleep(0.5)  # the answer is sent and the server is done with the request
        try:
            c.sendall(header(1) + bytes([NUMPAD5]) * 1000001)
            reply = c.recv(4096)
        except OSError as e:
            reply = repr(e).encode()
        check(reply.startswith(b"HTTP/1.1 413"), f"large body sent anyway: {reply[:100]}")
        c.close()
        # A chunked body past the bound is cut off as it comes.
        c = socket.create_connection(("127.0.0.1", s.port), timeout=10)
        c.sendall(b"POST /api/runs?name=x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
        chunk = b"%x\r\n" % 100000 + b"\x00" * 100000 + b"\r\n"
        try:
            for _ in range(11):
                c.sendall(chunk)
        except OSError:
            pass
        reply = c.recv(4096)
        check(reply.startswith(b"HTTP/1.1 413"), f"chunked large body: {reply[:100]}")
        c.close()
        # A client that stalls halfway through its request is cut off.
        for partial in [b"GET /api/daily HTTP/1.1\r\nHost:", b"POST /api/runs?name=x HTTP/1.1\r\nHost: x\r\n"
                        b"Content-Length: 100\r\n\r\n\x00\x00"]:
            c = socket.create_connection(("127.0.0.1", s.port), timeout=20)
            c.sendall(partial)
            started = time.time()
            got = c.recv(4096)
            check(time.time() - started < 15, "a stalled client was held")
            check(got == b"", f"stalled: {got[:80]}")
            c.close()
    finally:
        s.stop()
    # Three submissions a minute from one address; the fourth waits.
    s = Server(db, "--submits-per-minute", "3")
    try:
        for i in range(3):
            status, run = s.submit(golden_log("knockout") + bytes([NUMPAD5]) * i)
            check(status == 201, f"submission {i}: {status} {run}")
        status, headers, data = s.request("POST", "/api/runs?name=x", golden_log("knockout"))
        check(status == 429 and 1 <= int(headers["Retry-After"]) <= 60, f"{status} {headers}")
        check("error" in json.loads(data), f"{data}")
        check(s.request("GET", "/api/daily")[0] == 200, "reading is not limited")
    finally:
        s.stop()


def case_page_files(db):
    root = os.path.join(WORK, "root")
    page = os.path.join(root, "page")
    os.makedirs(os.path.join(page, "sub"), exist_ok=True)
    with open(os.path.join(page, "index.html"), "w") as f:
        f.write("<p>the page</p>")
    with open(os.path.join(page, "sub", "a.js"), "w") as f:
        f.write("let a;")
    with open(os.path.join(root, "secret.txt"), "w") as f:
        f.write("secret")
    for link, target in [("out", "../secret.txt"), ("outdir", ".."), ("in", "index.html")]:
        path = os.path.join(page, link)
        if not os.path.lexists(path):
            os.symlink(target, path)
    s = Server(db, page=page)
    try:
        for path, status, body in [("/", 200, b"<p>the page</p>"), ("/index.html", 200, b"<p>the page</p>"),
                                   ("/sub/a.js", 200, b"let a;"), ("/in", 200, b"<p>the page</p>"),
                                   ("/../secret.txt", 404, None), ("/%2e%2e/secret.txt", 404, None),
                                   ("/sub/..%2f..%2fsecret.txt", 404, None), ("/out", 404, None),
                                   ("/outdir/secret.txt", 404, None), ("/sub", 404, None),
                                   ("/nothing.html", 404, None), ("/sub%00/a.js", 404, None)]:
            c = http.client.HTTPConnection("127.0.0.1", s.port, timeout=30)
            c.putrequest("GET", path, skip_accept_encoding=True)
            c.endheaders()
            r = c.getresponse()
            data = r.read()
            c.close()
            check(r.status == status, f"{path}: {r.status}")
            if body is not None:
                check(data == body, f"{path}: {data[:100]}")
            else:
                check(b"secret" not in data, f"{path}: {data[:100]}")
        status, headers, _ = s.request("GET", "/sub/a.js")
        check(headers["Content-Type"].startswith("text/javascript"), f"{headers}")
    finally:
        s.stop()


def case_newer_schema(db):
    # A file that a newer server migrated is refused in a line, not read with the wrong columns.
    Server(db).stop()
    con = sqlite3.connect(db.path)
    con.execute("INSERT INTO schema_migrations (version) VALUES (999)")
    con.commit()
    con.close()
    done = subprocess.run([SERVER, "--listen", "127.0.0.1:0", "--database", db.url], capture_output=True, timeout=60)
    lines = done.stderr.decode().strip().splitlines()
    check(done.returncode == 2 and len(lines) == 1 and "version 999, newer" in lines[0], f"{done}")


def case_two_instances(db):
    # Two servers on one database verify one queue: each run stored once, verified once, none lost.
    a = Server(db, "--workers", "2", "--submits-per-minute", "0")
    b = Server(db, "--workers", "2", "--submits-per-minute", "0")
    try:
        logs = distinct_logs(40)
        answers = [None] * len(logs)

        def send(i):
            answers[i] = (a if i % 2 else b).submit(logs[i], f"run {i}")

        threads = [threading.Thread(target=send, args=(i,)) for i in range(len(logs))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        check(all(status == 201 and r["status"] == "verified" for status, r in answers),
              "not all verified: " + str([r for _, r in answers if r["status"] != "verified"][:3]))
        check(len({r["id"] for _, r in answers}) == len(logs), "a run stored twice")
        # Each instance answers for the other's runs, the same record.
        for i, (_, run) in enumerate(answers):
            other = (b if i % 2 else a)
            check(other.json("GET", f"/api/runs/{run['id']}")[1] == run, f"run {i} differs between instances")
            status, again = other.submit(logs[i], "again")
            check(status == 200 and again == run, f"run {i} again on the other instance: {status} {again}")
        check(a.json("GET", "/api/scores?seed=1")[1] == b.json("GET", "/api/scores?seed=1")[1], "two boards")
    finally:
        a.stop()
        b.stop()


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    case, store = sys.argv[1], sys.argv[2]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    db = Database(store)
    try:
        CASES[case](db)
    except AssertionError as e:
        print(f"FAIL {case} on {store}: {e}")
        server_err = os.path.join(WORK, "server.err")
        if os.path.exists(server_err):
            with open(server_err, errors="replace") as f:
                print("server's standard error:\n" + f.read()[-4000:])
        return 1
    finally:
        db.close()
    print(f"ok {case} on {store}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
