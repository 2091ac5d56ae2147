#!/usr/bin/env python3
"""A small server speaking the PostgreSQL protocol, for what a real server will not do.

    fake_pg_server.py MODE

Listens on 127.0.0.1 at a free port, prints the port on standard output and serves every
connection on a thread of its own until it is killed. Any login is taken without a password.
Statements are answered by their text:
  - a stock statement (one that names "raktar_tipus") gets the stock query's eight columns;
    in MODE "flood" its rows never end, in MODE "items-N" it gets N rows of N items,
    otherwise it gets two rows;
  - "SELECT pg_export_snapshot()" fails in MODE "refuse-export", as a server that cannot
    export snapshots refuses it; otherwise it gets a snapshot name;
  - in MODE "pool-of-one", as a pooler with one server connection, a connection's first
    statement waits until every connection that came before it has ended;
  - anything else (BEGIN, COMMIT, SET ...) is taken as done.
"""
import socket
import struct
import sys
import threading

TEXT, FLOAT8 = 25, 701
COLUMNS = [("nev", TEXT), ("sor2", TEXT), ("sor3", TEXT), ("sor4", TEXT), ("mee", TEXT),
           ("keszlet", FLOAT8), ("atlagar_osszeg", FLOAT8), ("fifo_osszeg", FLOAT8)]


def message(kind, body=b""):
    return kind + struct.pack("!I", len(body) + 4) + body


def row_description(columns):
    body = struct.pack("!H", len(columns))
    for name, oid in columns:
        body += name.encode() + b"\0" + struct.pack("!IhIhih", 0, 0, oid, -1, -1, 0)
    return message(b"T", body)


def data_row(values):
    body = struct.pack("!H", len(values))
    for value in values:
        body += struct.pack("!I", len(value)) + value
    return message(b"D", body)


def stock_row(i):
    return data_row([("Rekesz %d" % i).encode(), b"sor2", b"", b"", b"db", b"1", b"100", b"100"])


def error(text, code=b"0A000"):
    return message(b"E", b"SERROR\0C" + code + b"\0M" + text.encode() + b"\0\0")


def ready():
    return message(b"Z", b"I")


def read_exactly(sock, size):
    data = b""
    while len(data) < size:
        part = sock.recv(size - len(data))
        if not part:
            raise ConnectionError("closed")
        data += part
    return data


def start_up(sock):
    while True:
        length = struct.unpack("!I", read_exactly(sock, 4))[0]
        body = read_exactly(sock, length - 4)
        code = struct.unpack("!I", body[:4])[0]
        if code in (80877103, 80877104):  # SSL or GSS encryption asked: neither is offered
            sock.sendall(b"N")
            continue
        if code == 80877102:  # a cancel request: the flood goes on regardless
            return False
        break
    reply = message(b"R", struct.pack("!I", 0))
    for name, value in [("server_version", "15.0"), ("server_encoding", "UTF8"),
                        ("client_encoding", "UTF8"), ("DateStyle", "ISO, MDY"),
                        ("integer_datetimes", "on"), ("standard_conforming_strings", "on")]:
        reply += message(b"S", name.encode() + b"\0" + value.encode() + b"\0")
    reply += message(b"K", struct.pack("!II", 1, 2)) + ready()
    sock.sendall(reply)
    return True


def answer(sock, mode, statement):
    """The replies to one statement after its Parse and Bind, up to its end."""
    if "raktar_tipus" in statement:
        sock.sendall(b"1" + b"\0\0\0\4" + b"2" + b"\0\0\0\4" + row_description(COLUMNS))
        if mode == "flood":
            chunk = b"".join(stock_row(i) for i in range(1000))
            while True:
                sock.sendall(chunk)
        count = int(mode[len("items-"):]) if mode.startswith("items-") else 2
        for first in range(1, count + 1, 1000):
            sock.sendall(b"".join(stock_row(i) for i in range(first, min(first + 1000, count + 1))))
        sock.sendall(message(b"C", b"SELECT %d\0" % count))
    elif "pg_export_snapshot" in statement:
        if mode == "refuse-export":
            sock.sendall(error("cannot export a snapshot during recovery"))
        else:
            sock.sendall(b"1\0\0\0\4" b"2\0\0\0\4" + row_description([("pg_export_snapshot", TEXT)])
                         + data_row([b"00000003-00000002-1"]) + message(b"C", b"SELECT 1\0"))
    else:
        tag = statement.split()[0].upper().encode() if statement.split() else b"EMPTY"
        sock.sendall(b"1\0\0\0\4" b"2\0\0\0\4" b"n\0\0\0\4" + message(b"C", tag + b"\0"))


POOL = threading.Lock()


def serve(sock, mode):
    holds_pool = False
    try:
        if not start_up(sock):
            return
        statement, failed = "", False
        while True:
            kind = read_exactly(sock, 1)
            body = read_exactly(sock, struct.unpack("!I", read_exactly(sock, 4))[0] - 4)
            if kind == b"X":
                return
            if mode == "pool-of-one" and not holds_pool:
                POOL.acquire()
                holds_pool = True
            if kind == b"P":
                statement = body.split(b"\0")[1].decode(errors="replace")
            elif kind == b"E" and not failed:
                answer(sock, mode, statement)
                failed = mode == "refuse-export" and "pg_export_snapshot" in statement
            elif kind == b"S":
                sock.sendall(ready())
                failed = False
    except (ConnectionError, OSError):
        pass
    finally:
        if holds_pool:
            POOL.release()
        sock.close()


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "flood"
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        sock, _ = listener.accept()
        threading.Thread(target=serve, args=(sock, mode), daemon=True).start()


if __name__ == "__main__":
    main()
