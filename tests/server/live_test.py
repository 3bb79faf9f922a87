#!/usr/bin/python3
# Live runs as their clients see them: the real server on a free port, a player and spectators
# over real WebSockets (Debian's python3-websockets), on SQLite and on a PostgreSQL cluster of the
# test's own.
#
#   live_test.py CASE STORE
#
# Environment: as server_test.py's.

import asyncio
import json
import os
import socket
import struct
import sys
import time

# The WebSocket client is Debian's package, which a Python of another prefix does not see.
try:
    import websockets
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    import websockets

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_test  # noqa: E402
from server_test import Database, Server, check, golden_log, header  # noqa: E402

NUMPAD5 = 0x65
CTRL = 17


def records_of(log):
    """A log's key records, each as bytes: one byte, or the Ctrl marker and its key."""
    out, i = [], 8
    while i < len(log):
        n = 2 if log[i] == CTRL else 1
        out.append(log[i:i + n])
        i += n
    return out


def url(server, path):
    return f"ws://127.0.0.1:{server.port}{path}"


class Spectator:
    """Watches a live run: the hello, the header, then numbered keys, each checked to follow on."""

    def __init__(self, server, run_id, start=0):
        self.server, self.run_id = server, run_id
        self.keys = []  # records, in order
        self.start = start
        self.hello = None
        self.header = None
        self.ended = None
        self.watchers = []

    async def connect(self):
        self.ws = await websockets.connect(url(self.server, f"/api/live/{self.run_id}?from={len(self.keys) + self.start}"),
                                           max_size=None)
        self.hello = json.loads(await self.ws.recv())
        check(self.hello["type"] == "hello", f"hello {self.hello}")
        self.header = await self.ws.recv()
        check(isinstance(self.header, bytes) and len(self.header) == 8, f"header {self.header!r}")

    async def receive_until(self, count):
        while len(self.keys) + self.start < count:
            if not await self.receive_one():
                break

    async def receive_one(self):
        try:
            message = await self.ws.recv()
        except websockets.ConnectionClosed:
            return False
        if isinstance(message, str):
            message = json.loads(message)
            if message["type"] == "watchers":
                self.watchers.append(message["watchers"])
            elif message["type"] == "end":
                self.ended = message
            return True
        first = struct.unpack("<I", message[:4])[0]
        check(first == self.start + len(self.keys),
              f"a batch from key {first} after {self.start + len(self.keys)} keys: a gap or a key twice")
        self.keys.extend(records_of(bytes(8) + message[4:]))
        return True

    async def until_watchers(self, count):
        while not self.watchers or self.watchers[-1] != count:
            check(await self.receive_one(), f"closed before the count of {count} watchers came")

    async def until_closed(self):
        while await self.receive_one():
            pass
        return self.ws.close_code, self.ws.close_reason


class Player:
    def __init__(self, server, name="Player"):
        self.server, self.name = server, name

    async def start(self, log_header, records=b""):
        from urllib.parse import quote
        self.ws = await websockets.connect(url(self.server, "/api/live?name=" + quote(self.name)), max_size=None)
        await self.ws.send(log_header + records)
        answer = json.loads(await self.ws.recv())
        check(answer["type"] == "live" and answer["watch"].endswith(f"/watch/{answer['id']}"), f"{answer}")
        self.id = answer["id"]
        return self.id

    async def keys(self, *records):
        for r in records:
            await self.ws.send(r)


async def refused(ws_url, messages=(), want_code=None, words=""):
    """Connects, sends the messages, and returns how the server closed the connection."""
    ws = await websockets.connect(ws_url, max_size=None)
    try:
        for m in messages:
            await ws.send(m)
        while True:
            await asyncio.wait_for(ws.recv(), 30)
    except websockets.ConnectionClosed:
        pass
    check(want_code is None or ws.close_code == want_code, f"{ws_url}: closed with {ws.close_code} {ws.close_reason}")
    check(words in ws.close_reason, f"{ws_url}: the reason '{ws.close_reason}' does not say '{words}'")
    return ws.close_code, ws.close_reason


def wait_for(what, condition, seconds=60):
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() > deadline:
            check(value, what)
            return value
        time.sleep(0.05)


# ---- cases ----

def case_spectators(db):
    # 200 spectators of one run: some from the start, some late, some reconnecting; each gets
    # every key once and in order, and the run's log stays once the player has gone.
    s = Server(db)
    try:
        log = golden_log("knockout")
        keys = records_of(log)

        async def run():
            player = Player(s, "Ann")
            run_id = await player.start(log[:8], b"".join(keys[:5]))
            early = [Spectator(s, run_id) for _ in range(150)]
            await asyncio.gather(*(sp.connect() for sp in early))
            status, live = s.json("GET", "/api/live")
            check(status == 200 and [r["id"] for r in live] == [run_id], f"list {live}")
            check(live[0]["name"] == "Ann" and live[0]["seed"] == 1 and live[0]["keys"] == 5, f"list {live}")
            await player.keys(*keys[5:20])
            await asyncio.gather(*(sp.receive_until(20) for sp in early))
            # Late joiners catch up from the start; reconnecting ones ask from their last key.
            late = [Spectator(s, run_id) for _ in range(40)]
            await asyncio.gather(*(sp.connect() for sp in late))
            again = [Spectator(s, run_id) for _ in range(10)]
            for sp in again:
                await sp.connect()
            await player.keys(*keys[20:26])
            await asyncio.gather(*(sp.receive_until(26) for sp in again))
            for sp in again:
                await sp.ws.close()
            await player.keys(*keys[26:31])
            for sp in again:
                await sp.connect()  # from key 26: the five keys sent meanwhile come first
            await player.keys(*keys[31:])
            everyone = early + late + again
            await asyncio.gather(*(sp.receive_until(len(keys)) for sp in everyone))
            wait_for("200 watchers", lambda: s.json("GET", f"/api/live/{run_id}")[1]["watchers"] == 200)
            await player.ws.close()
            for sp in everyone:
                code, _ = await sp.until_closed()
                check(code == 1000 and sp.ended == {"type": "end", "keys": len(keys)}, f"end: {code} {sp.ended}")
                check(sp.header == log[:8], "another header")
                check(sp.keys == keys, f"a spectator got {len(sp.keys)} keys, not the {len(keys)} played")
            return run_id

        run_id = asyncio.run(run())
        wait_for("the run is no longer listed", lambda: s.json("GET", "/api/live")[1] == [])
        status, entry = s.json("GET", f"/api/live/{run_id}")
        check(status == 200 and entry["ended"] and entry["keys"] == len(records_of(log)), f"{entry}")
        status, _, kept = s.request("GET", f"/api/live/{run_id}/log")
        check(status == 200 and kept == log, f"the kept log: {status}, {len(kept)} bytes for {len(log)}")
        # One click: the ended run is proven as a submitted log is, under the player's name.
        status, run = s.json("POST", f"/api/live/{run_id}/submit", b"")
        check(status == 201 and run["name"] == "Ann" and run["outcome"] == "knocked-out", f"{status} {run}")
        status, again = s.json("POST", f"/api/live/{run_id}/submit", b"")
        check(status == 200 and again["id"] == run["id"], f"again: {status} {again}")

        # A spectator of the ended run gets all of it, then its end.
        async def after():
            sp = Spectator(s, run_id)
            await sp.connect()
            code, _ = await sp.until_closed()
            check(sp.hello["ended"] and sp.keys == records_of(log) and code == 1000, f"{sp.hello} {code}")

        asyncio.run(after())
    finally:
        s.stop()


def case_live_refusals(db):
    s = Server(db, "--live-watchers", "3", "--live-runs-per-address", "2")
    try:
        async def run():
            player_url = url(s, "/api/live?name=Tester")
            cases = [
                ("short header", [header(1)[:5]], 1007, "8-byte header"),
                ("another version", [header(1, version=1)], 1007, "version 1"),
                ("text for a log", ["hello"], 1007, "key log"),
                ("a zero byte", [header(1) + b"\x65\x00"], 1007, "byte 9"),
                ("Ctrl and Ctrl", [header(1), b"\x65\x11\x11"], 1007, "byte 1"),
                ("Ctrl and nothing", [header(1), b"\x65\x11"], 1007, "byte 1"),
                # One live run per connection: a second header's zeros are no key records.
                ("a second header", [header(1) + b"\x65", header(2)], 1007, "no key record"),
                ("past the size of a log", [header(1), bytes([NUMPAD5]) * 1000001], 1009, "longer than"),
            ]
            for what, messages, code, words in cases:
                await refused(player_url, messages, code, words)
            await refused(url(s, "/api/live?name=no.dots"), [header(1)], 1008, "name")
            await refused(url(s, "/api/live/999999"), [], 1008, "no live run 999999")

            player = Player(s)
            run_id = await player.start(header(7), bytes([NUMPAD5]) * 3)
            await refused(url(s, f"/api/live/{run_id}?from=4"), [], 1008, "past the 3 keys")
            # A spectator cannot send keys: it is closed, and the run has the player's keys only.
            await refused(url(s, f"/api/live/{run_id}"), [bytes([NUMPAD5])], 1008, "cannot send keys")
            await refused(url(s, f"/api/live/{run_id}"), ["keys"], 1008, "cannot send keys")
            wait_for("the refused spectators gone", lambda: s.json("GET", f"/api/live/{run_id}")[1]["watchers"] == 0)
            watchers = [Spectator(s, run_id) for _ in range(3)]
            for sp in watchers:
                await sp.connect()
            await refused(url(s, f"/api/live/{run_id}"), [], 1008, "3 watchers already")
            await player.keys(bytes([NUMPAD5]))
            for sp in watchers:
                await sp.receive_until(4)
                check(sp.keys == [bytes([NUMPAD5])] * 4, f"{sp.keys}")
            check(s.json("GET", f"/api/live/{run_id}")[1]["keys"] == 4, "a spectator's key went in")
            # Two live runs from one address at once, not three; one ending makes room.
            second = Player(s)
            await second.start(header(8))
            await refused(player_url, [header(9)], 1008, "at most 2 live runs")
            await second.ws.close()
            wait_for("the second run ended", lambda: len(s.json("GET", "/api/live")[1]) == 1)
            third = Player(s)
            await third.start(header(9))
            await third.ws.close()
            await player.ws.close()

        asyncio.run(run())
        check(s.process.poll() is None, "the server stopped")
    finally:
        s.stop()


def case_slow_spectator(db):
    # A spectator that reads nothing is dropped once what waits for it passes the bound; the
    # others go on getting every key.
    s = Server(db, "--live-spectator-buffer-kb", "16")
    try:
        async def run():
            player = Player(s)
            run_id = await player.start(header(3))
            slow = socket.socket()
            slow.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            slow.connect(("127.0.0.1", s.port))
            slow.sendall(f"GET /api/live/{run_id} HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                         "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\n\r\n".encode())
            reply = b""
            while b"\r\n\r\n" not in reply:
                reply += slow.recv(1)
            check(reply.startswith(b"HTTP/1.1 101"), f"{reply}")
            fast = Spectator(s, run_id)
            await fast.connect()
            wait_for("two watchers", lambda: s.json("GET", f"/api/live/{run_id}")[1]["watchers"] == 2)
            # The reading spectator takes each batch before the next comes, however busy the
            # machine: only the other one falls behind.
            batch = bytes([NUMPAD5]) * 1000
            for i in range(600):
                await player.keys(batch)
                await fast.receive_until(1000 * (i + 1))
            check(len(fast.keys) == 600000, f"the reading spectator got {len(fast.keys)} keys")
            wait_for("the slow spectator dropped", lambda: s.json("GET", f"/api/live/{run_id}")[1]["watchers"] == 1)
            got = 0
            slow.settimeout(30)
            while True:
                try:
                    data = slow.recv(65536)
                except ConnectionResetError:
                    break
                if not data:
                    break
                got += len(data)
            check(got < 600000, f"the slow spectator was sent all {got} bytes")
            slow.close()
            await player.ws.close()

        asyncio.run(run())
    finally:
        s.stop()


def case_live_two_instances(db):
    # The player on one instance, spectators on another: keys through the database, in order,
    # late joining and reconnecting as on one instance, the watchers counted across both.
    a = Server(db)
    b = Server(db)
    try:
        log = golden_log("knockout")
        keys = records_of(log)

        async def run():
            player = Player(a, "Bo")
            run_id = await player.start(log[:8], b"".join(keys[:3]))
            wait_for("the run listed on the other instance",
                     lambda: [r["id"] for r in b.json("GET", "/api/live")[1]] == [run_id])
            early = [Spectator(b, run_id) for _ in range(20)]
            await asyncio.gather(*(sp.connect() for sp in early))
            local = Spectator(a, run_id)
            await local.connect()
            await player.keys(*keys[3:15])
            await asyncio.gather(*(sp.receive_until(15) for sp in early))
            late = Spectator(b, run_id)
            await late.connect()
            await early[0].ws.close()
            await player.keys(*keys[15:25])
            await early[0].connect()
            # A batch longer than a notification holds is read from the database.
            await player.keys(b"".join(keys[25:]) + bytes([NUMPAD5]) * 4000)
            total = len(keys) + 4000
            everyone = early + [late, local]
            await asyncio.gather(*(sp.receive_until(total) for sp in everyone))
            wait_for("22 watchers on both", lambda: a.json("GET", f"/api/live/{run_id}")[1]["watchers"] == 22 and
                     b.json("GET", f"/api/live/{run_id}")[1]["watchers"] == 22)
            # The count reaches spectators and the player on either instance.
            await asyncio.gather(local.until_watchers(22), early[1].until_watchers(22), late.until_watchers(22))
            while True:
                message = json.loads(await player.ws.recv())
                if message == {"type": "watchers", "watchers": 22}:
                    break
            await player.ws.close()
            for sp in everyone:
                code, _ = await sp.until_closed()
                check(code == 1000 and sp.ended is not None, f"end on the other instance: {code}")
                check(sp.keys == keys + [bytes([NUMPAD5])] * 4000, f"a spectator got {len(sp.keys)} of {total} keys")
            return run_id

        run_id = asyncio.run(run())
        status, _, kept = b.request("GET", f"/api/live/{run_id}/log")
        check(status == 200 and kept == log + bytes([NUMPAD5]) * 4000, f"the kept log on the other instance: {len(kept)}")
    finally:
        a.stop()
        b.stop()


def case_live_instance_dies(db):
    # The player's instance killed: its run ends on the other as a player's leaving ends it, with
    # the keys stored so far as its log, and no longer counts against the player's address.
    a = Server(db)
    b = Server(db, "--live-runs-per-address", "1")
    try:
        async def run():
            player = Player(a, "Cy")
            run_id = await player.start(header(5), bytes([NUMPAD5]) * 3)
            watcher = Spectator(b, run_id)
            await watcher.connect()
            await player.keys(bytes([NUMPAD5]) * 2)
            await watcher.receive_until(5)
            await refused(url(b, "/api/live?name=Cy"), [header(6)], 1008, "at most 1 live runs")
            a.kill9()
            code, _ = await asyncio.wait_for(watcher.until_closed(), 60)
            check(code == 1000 and watcher.ended == {"type": "end", "keys": 5}, f"{code} {watcher.ended}")
            check(b.json("GET", "/api/live")[1] == [], "the dead instance's run is still listed")
            status, _, kept = b.request("GET", f"/api/live/{run_id}/log")
            check(status == 200 and kept == header(5) + bytes([NUMPAD5]) * 5, f"the kept log: {kept}")
            again = Player(b, "Cy")
            await again.start(header(6))
            await again.ws.close()

        asyncio.run(run())
    finally:
        a.stop()
        b.stop()


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    server_test.CASES.clear()
    server_test.CASES.update(CASES)
    return server_test.main()


if __name__ == "__main__":
    sys.exit(main())
