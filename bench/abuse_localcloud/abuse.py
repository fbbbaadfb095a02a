"""The local service under attack, over HTTP on loopback: the access matrix, abusive connections,
a sign-up flood and kill -9 during acknowledged writes. Each scenario is bounded in time and count.
Prints one line per figure: <bench>: <measure> <value> <unit>; floor <value>; ratio <r> (goal <g>)"""
import functools
import http.client
import json
import multiprocessing
import os
import random
import re
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BENCH = "abuse-localcloud"
PROJECT = "demo-velnor"
DOCS = f"/v1/projects/{PROJECT}/databases/(default)/documents"
AUTH = "/identitytoolkit.googleapis.com/v1/accounts:"
SCENARIO_SECONDS = float(os.environ.get("ABUSE_SECONDS", "8"))
MEMORY_GOAL_MIB = 256
P99_GOAL_MS = 50.0
NEW_CLIENT_GOAL_MS = 1000.0
SIGN_IN_GOAL_MS = 2000.0
failures = []


def line(measure, value, unit, floor, goal, ok):
    ratio = value / floor if floor > 0 else (1.0 if value == 0 else float("inf"))
    print(f"{BENCH}: {measure} {value:.1f} {unit}; floor {floor:.1f}; ratio {ratio:.2f} (goal {goal})", flush=True)
    if not ok:
        failures.append(measure)


class Server:
    def __init__(self, tool, data):
        self.tool, self.data, self.proc, self.port = tool, data, None, 0

    def start(self):
        self.proc = subprocess.Popen([self.tool, "serve", "--port", "0", "--data", self.data],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = self.proc.stdout.readline()
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not m:
            raise SystemExit(f"{BENCH}: the server did not start: {first!r}")
        self.port = int(m.group(1))

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def rss_mib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for row in f:
                if row.startswith("VmRSS:"):
                    return int(row.split()[1]) / 1024
        return 0.0


def request(port, method, path, body=None, token=None, timeout=30):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    data = json.dumps(body).encode() if isinstance(body, dict) else body
    conn.request(method, path, body=data, headers=headers)
    reply = conn.getresponse()
    payload = reply.read()
    conn.close()
    return reply.status, payload


def sign_up(port, email, password="secret-12"):
    status, payload = request(port, "POST", AUTH + "signUp?key=k",
                              {"email": email, "password": password, "returnSecureToken": True})
    if status != 200:
        status, payload = request(port, "POST", AUTH + "signInWithPassword?key=k",
                                  {"email": email, "password": password, "returnSecureToken": True})
    return json.loads(payload).get("idToken", "") if status == 200 else ""


class Reader(threading.Thread):
    """Reads the catalogue in a loop and keeps each read's latency."""

    def __init__(self, port, token):
        super().__init__(daemon=True)
        self.port, self.token, self.latencies, self.stop, self.errors = port, token, [], False, 0

    def run(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        while not self.stop:
            start = time.perf_counter()
            try:
                conn.request("GET", DOCS + "/notes", headers={"Authorization": "Bearer " + self.token})
                reply = conn.getresponse()
                reply.read()
                if reply.status != 200:
                    self.errors += 1
            except OSError:
                self.errors += 1
                conn.close()
                conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
            self.latencies.append((time.perf_counter() - start) * 1000)
            time.sleep(0.005)

    def p99(self):
        if len(self.latencies) < 2:
            return float("inf")
        return statistics.quantiles(self.latencies, n=100)[98]


class Prober(threading.Thread):
    """Times one call in a loop (a new client's read, a student's sign-in); counts failures."""

    def __init__(self, call, pause):
        super().__init__(daemon=True)
        self.call, self.pause, self.latencies, self.stop, self.errors = call, pause, [], False, 0

    def run(self):
        while not self.stop:
            start = time.perf_counter()
            try:
                if self.call() != 200:
                    self.errors += 1
            except OSError:
                self.errors += 1
            self.latencies.append((time.perf_counter() - start) * 1000)
            time.sleep(self.pause)

    def worst(self):
        return max(self.latencies, default=float("inf"))

    def p99(self):
        if len(self.latencies) < 2:
            return self.worst()
        return statistics.quantiles(self.latencies, n=100)[98]


def new_client_read(port, token):
    return lambda: request(port, "GET", DOCS + "/notes", token=token, timeout=30)[0]


def student_sign_in(port):
    body = {"email": "student@example.com", "password": "secret-12", "returnSecureToken": True}
    return lambda: request(port, "POST", AUTH + "signInWithPassword?key=k", body, timeout=30)[0]


def measure(server, token, attack, probes=()):
    """Runs the attack for its time with a reader (and the probes) beside it; gives (rss growth,
    read p99)."""
    before = server.rss_mib()
    reader = Reader(server.port, token)
    reader.start()
    for probe in probes:
        probe.start()
    peak = before
    # The attack runs in a process of its own, so its threads never hold up the reader's.
    stop = multiprocessing.Event()
    worker = multiprocessing.Process(target=attack, args=(server.port, stop), daemon=True)
    worker.start()
    deadline = time.time() + SCENARIO_SECONDS
    while time.time() < deadline:
        peak = max(peak, server.rss_mib())
        time.sleep(0.1)
    stop.set()
    reader.stop = True
    reader.join()
    for probe in probes:
        probe.stop = True
        probe.join()
    worker.join(timeout=20)
    if worker.is_alive():
        worker.kill()
    return peak - before, reader.p99()


def idle(port, stop):
    stop.wait()


def stalled_bodies(port, stop):
    socks = []
    for _ in range(40):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(f"PATCH {DOCS}/users/x HTTP/1.1\r\nHost: x\r\nContent-Length: {16 << 20}\r\n\r\n".encode())
        socks.append(s)
    chunk = b"x" * 65536
    while not stop.is_set():
        for s in socks:
            try:
                s.setblocking(False)
                s.send(chunk)
            except OSError:
                pass
        time.sleep(0.01)
    for s in socks:
        s.close()


def unread_pipelined_replies(port, stop):
    s = socket.create_connection(("127.0.0.1", port))
    s.setblocking(False)
    one = f"GET {DOCS}/notes HTTP/1.1\r\nHost: x\r\n\r\n".encode()
    sent = 0
    while not stop.is_set() and sent < 300:
        try:
            s.send(one)
            sent += 1
        except BlockingIOError:
            time.sleep(0.01)
        except OSError:
            break
    stop.wait()
    s.close()


def body_behind_signup(port, stop):
    s = socket.create_connection(("127.0.0.1", port))
    s.setblocking(False)
    body = json.dumps({"email": f"q{random.random()}@example.com", "password": "secret-12"}).encode()
    head = (f"POST {AUTH}signUp?key=k HTTP/1.1\r\nHost: x\r\nContent-Length: {len(body)}\r\n\r\n").encode()
    data = head + body + f"PATCH {DOCS}/users/x HTTP/1.1\r\nHost: x\r\nContent-Length: {400 << 20}\r\n\r\n".encode()
    chunk = b"y" * 65536
    sent = 0
    while not stop.is_set() and sent < (400 << 20):
        try:
            n = s.send(data if data else chunk)
            if data:
                data = data[n:]
            else:
                sent += n
        except BlockingIOError:
            time.sleep(0.005)
        except OSError:
            break
    s.close()


def huge_headers(port, stop):
    while not stop.is_set():
        for head in (b"X-Big: " + b"a" * 70000 + b"\r\n", b"".join(b"X-%d: v\r\n" % i for i in range(10000))):
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=5)
                s.sendall(f"GET {DOCS}/notes HTTP/1.1\r\nHost: x\r\n".encode() + head + b"\r\n")
                s.recv(100)
                s.close()
            except OSError:
                pass


def signup_flood(port, stop, count=64):
    def one():
        while not stop.is_set():
            try:
                request(port, "POST", AUTH + "signUp?key=k",
                        {"email": f"flood{random.getrandbits(48)}@example.com", "password": "secret-12"})
            except OSError:
                pass
    clients = [threading.Thread(target=one, daemon=True) for _ in range(count)]
    for c in clients:
        c.start()
    for c in clients:
        c.join(timeout=30)


def unread_query_replies(port, stop):
    """200 connections each ask for a runQuery reply of several MiB and never read it."""
    token = sign_up(port, "hoarder@example.com")
    query = json.dumps({"structuredQuery": {"from": [{"collectionId": "Aptitude"}]}}).encode()
    head = (f"POST {DOCS}:runQuery HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {token}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {len(query)}\r\n\r\n").encode()
    socks = []
    for _ in range(200):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            s.connect(("127.0.0.1", port))
            s.sendall(head + query)
        except OSError:
            pass
        socks.append(s)
    stop.wait()
    for s in socks:
        s.close()


def connections(port, count, send):
    """Opens up to count connections, each sending what send(socket) sends."""
    socks = []
    for _ in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", port))
            send(s)
            socks.append(s)
        except OSError:
            pass
    return socks


def slowloris(port, stop):
    """260 connections send their head one byte every 5 s."""
    socks = connections(port, 260, lambda s: s.sendall(f"GET {DOCS}/notes HTTP/1.1\r\n".encode()))
    while not stop.wait(5):
        for i, s in enumerate(socks):
            try:
                s.send(b"X")
            except OSError:
                try:
                    socks[i] = socket.create_connection(("127.0.0.1", port))  # come back at once
                except OSError:
                    pass
    for s in socks:
        s.close()


def idle_connections(port, stop):
    """5,000 connections that never send a byte."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    socks = []
    for _ in range(5000):
        if stop.is_set():
            break
        try:
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", port))
            socks.append(s)
        except OSError:
            break
    stop.wait()
    for s in socks:
        s.close()


def held_upload_budget(port, stop):
    """Uploads of the largest body each, stalled before their last byte."""
    largest = 4 << 20

    def upload(s):
        s.sendall(f"PATCH {DOCS}/users/x HTTP/1.1\r\nHost: x\r\nContent-Length: {largest}\r\n\r\n".encode())
        s.settimeout(5)
        s.sendall(b" " * (largest - 1))
    socks = connections(port, 12, upload)
    stop.wait()
    for s in socks:
        s.close()


def ordinary_calls_during(server, token, attack, count=15):
    """Runs ordinary sign-ins and writes while the attack holds its resources; gives how many ended
    with the connection closed and how many were refused properly (503 with Retry-After)."""
    stop = multiprocessing.Event()
    worker = multiprocessing.Process(target=attack, args=(server.port, stop), daemon=True)
    worker.start()
    time.sleep(2)  # a bench, not a test: the uploads get time to arrive
    closed = refused = 0
    field = {"fields": {"a": {"stringValue": "x"}}}
    for i in range(count):
        conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        if i % 3 == 0:
            method, path, body, auth = "POST", AUTH + "signInWithPassword?key=k", \
                {"email": "student@example.com", "password": "secret-12"}, None
        elif i % 3 == 1:
            method, path, body, auth = "PATCH", DOCS + "/users/bob@example.com", field, token
        else:
            method, path, body, auth = "POST", DOCS + "/Grievances", field, token
        headers = {"Content-Type": "application/json"}
        if auth:
            headers["Authorization"] = "Bearer " + auth
        try:
            conn.request(method, path, body=json.dumps(body).encode(), headers=headers)
            reply = conn.getresponse()
            reply.read()
            if reply.status == 503 and reply.getheader("Retry-After"):
                refused += 1
        except OSError:
            closed += 1
        conn.close()
    stop.set()
    worker.join(timeout=20)
    if worker.is_alive():
        worker.kill()
    return closed, refused


def big_catalogue(tool, data):
    """Aptitude courses whose runQuery reply is about 4.5 MiB."""
    path = os.path.join(data, "big.json")
    with open(path, "w") as f:
        json.dump({f"Aptitude/big{i}": {"course_name": f"Big {i}", "text": chr(97 + i) * (900 << 10)}
                   for i in range(5)}, f)
    subprocess.run([tool, "import", path, "--data", data], check=True, stdout=subprocess.DEVNULL)
    os.remove(path)


def access_matrix(port):
    alice = sign_up(port, "alice@example.com")
    bob = sign_up(port, "bob@example.com")
    field = {"fields": {"a": {"stringValue": "x"}}}
    request(port, "PATCH", DOCS + "/users/alice@example.com", field, alice)
    request(port, "POST", DOCS + "/Grievances?documentId=g1", field, alice)
    cases = [
        ("GET", "/users/alice@example.com", bob, 403), ("PATCH", "/users/alice@example.com", bob, 403),
        ("GET", "/users/Alice@Example.com", bob, 403), ("GET", "/users/alice%40example.com", bob, 403),
        ("GET", "/users/%61lice@example.com", bob, 403), ("PATCH", "/users/ALICE@EXAMPLE.COM", bob, 403),
        ("GET", "/users/alice@example.com", None, 403), ("GET", "/users", alice, 403),
        ("GET", "/Grievances", alice, 403), ("PATCH", "/Grievances/g1", alice, 403),
        ("DELETE", "/users/alice@example.com", alice, 403), ("PATCH", "/notes/cse", alice, 403),
        ("POST", "/Carousel%20Ads", alice, 403), ("GET", "/secrets", alice, 403),
        ("GET", "/notes", None, 403), ("POST", "/Grievances", None, 403),
        ("POST", "/Grievances?documentId=g1", bob, 403), ("GET", "/Grievances/g1", alice, 403),
        ("GET", "/users/alice@example.com", alice, 200), ("GET", "/users/ALICE@example.com", alice, 404),
        ("GET", "/notes", bob, 200), ("POST", "/Grievances", bob, 200),
    ]
    # Look-alike addresses never become accounts.
    for email in ("\u017fam@example.com", "\u212aim@example.com"):
        status, _ = request(port, "POST", AUTH + "signUp?key=k", {"email": email, "password": "secret-12"})
        cases.append(("signUp", email, None, 400 if status == 400 else status))
        if status != 400:
            failures.append("look-alike sign-up " + email)
    status, _ = request(port, "GET", f"/v1/projects/other/databases/(default)/documents/notes", token=bob)
    wrong = 0 if status == 404 else 1
    for method, path, token, expected in cases:
        if method == "signUp":
            continue
        body = field if method in ("PATCH", "POST") else None
        got, _ = request(port, method, DOCS + path, body, token)
        if got != expected:
            wrong += 1
            print(f"{BENCH}: access case {method} {path}: {got}, expected {expected}", flush=True)
    total = len(cases) + 1
    print(f"{BENCH}: access cases as expected {total - wrong}/{total}", flush=True)
    if wrong:
        failures.append("access")
    return bob


def crash_safety(server, rounds=25):
    token = sign_up(server.port, "writer@example.com")
    acknowledged = 0
    for _ in range(rounds):
        stop = threading.Event()
        acked = [acknowledged]

        def write():
            n = acked[0]
            while not stop.is_set():
                n += 1
                try:
                    status, _ = request(server.port, "PATCH", DOCS + "/users/writer@example.com",
                                        {"fields": {"n": {"integerValue": str(n)}}}, token, timeout=5)
                except OSError:
                    return
                if status == 200:
                    acked[0] = n
        writer = threading.Thread(target=write, daemon=True)
        writer.start()
        time.sleep(random.uniform(0.05, 0.3))
        server.kill()
        stop.set()
        writer.join()
        acknowledged = acked[0]
        server.start()
        token = sign_up(server.port, "writer@example.com")
        status, payload = request(server.port, "GET", DOCS + "/users/writer@example.com", token=token)
        stored = int(json.loads(payload)["fields"]["n"]["integerValue"]) if status == 200 else 0
        if stored < acknowledged:
            failures.append("crash safety")
            print(f"{BENCH}: lost an acknowledged write: {stored} < {acknowledged}", flush=True)
    db = sqlite3.connect(os.path.join(server.data, "cloud.sqlite3"))
    check = db.execute("PRAGMA integrity_check").fetchone()[0]
    db.close()
    print(f"{BENCH}: kill -9 during acknowledged writes {rounds} times, last acknowledged {acknowledged}, "
          f"integrity_check {check}", flush=True)
    if check != "ok":
        failures.append("integrity")


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as data:
        subprocess.run([tool, "seed", "--data", data], check=True, stdout=subprocess.DEVNULL)
        big_catalogue(tool, data)
        server = Server(tool, data)
        server.start()
        try:
            token = access_matrix(server.port)
            sign_up(server.port, "student@example.com")
            floor_growth, floor_p99 = measure(server, token, idle)
            for name, attack in (("stalled 16 MiB bodies", stalled_bodies),
                                 ("unread pipelined replies", unread_pipelined_replies),
                                 ("400 MiB behind a sign-up", body_behind_signup),
                                 ("huge headers", huge_headers),
                                 ("sign-up flood", signup_flood),
                                 ("200 unread runQuery replies", unread_query_replies)):
                growth, p99 = measure(server, token, attack)
                line(f"{name} rss growth", growth, "MiB", max(floor_growth, 0.1), f"<= {MEMORY_GOAL_MIB} MiB",
                     growth <= MEMORY_GOAL_MIB)
                line(f"{name} read p99", p99, "ms", floor_p99, f"< {P99_GOAL_MS:.0f} ms", p99 < P99_GOAL_MS)
                floor_growth, floor_p99 = measure(server, token, idle)  # interleaved floor
            # A new client's read during connections that hold slots without a whole request.
            floor_new = Prober(new_client_read(server.port, token), 0.05)
            measure(server, token, idle, [floor_new])
            for name, attack in (("slowloris 260", slowloris), ("5000 idle connections", idle_connections)):
                probe = Prober(new_client_read(server.port, token), 0.05)
                growth, p99 = measure(server, token, attack, [probe])
                line(f"{name} new client read max", probe.worst(), "ms", floor_new.worst(),
                     f"< {NEW_CLIENT_GOAL_MS:.0f} ms", probe.worst() < NEW_CLIENT_GOAL_MS and not probe.errors)
                line(f"{name} rss growth", growth, "MiB", max(floor_growth, 0.1), f"<= {MEMORY_GOAL_MIB} MiB",
                     growth <= MEMORY_GOAL_MIB)
                floor_new = Prober(new_client_read(server.port, token), 0.05)
                measure(server, token, idle, [floor_new])
            # Ordinary calls while slow uploads hold the body budget: refused in words, never closed.
            floor_closed, _ = ordinary_calls_during(server, token, idle)
            closed, refused = ordinary_calls_during(server, token, held_upload_budget)
            line("held body budget: ordinary calls closed without a reply", closed, "of 15", floor_closed, "0",
                 closed == 0)
            print(f"{BENCH}: held body budget: ordinary calls refused with 503 and Retry-After {refused} of 15",
                  flush=True)
            # A student's sign-in during a 300-client sign-up flood.
            floor_sign_in = Prober(student_sign_in(server.port), 0.2)
            measure(server, token, idle, [floor_sign_in])
            probe = Prober(student_sign_in(server.port), 0.2)
            growth, _ = measure(server, token, functools.partial(signup_flood, count=300), [probe])
            line("300-client sign-up flood sign-in p99", probe.p99(), "ms", floor_sign_in.p99(),
                 f"< {SIGN_IN_GOAL_MS:.0f} ms", probe.p99() < SIGN_IN_GOAL_MS and not probe.errors)
            line("300-client sign-up flood rss growth", growth, "MiB", max(floor_growth, 0.1),
                 f"<= {MEMORY_GOAL_MIB} MiB", growth <= MEMORY_GOAL_MIB)
            crash_safety(server)
        finally:
            server.kill()
    if failures:
        print(f"{BENCH}: goals missed: {', '.join(failures)}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
