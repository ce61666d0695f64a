#!/usr/bin/env python3
"""Opens COUNT connections to HOST:PORT that send nothing, spread over 20 loopback source
addresses (127.0.0.10 to 127.0.0.29, as many clients would be), prints "open N" once they are
connected, and holds them until stdin closes. Usage: idle.py HOST PORT COUNT"""
import resource
import socket
import sys

host, port, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
held = []
for i in range(count):
    s = socket.socket()
    s.bind((f"127.0.0.{10 + i % 20}", 0))
    s.settimeout(2)  # a server that does not accept them leaves them in a full backlog
    try:
        s.connect((host, port))
        held.append(s)
    except OSError:
        s.close()
print(f"open {len(held)}", flush=True)
sys.stdin.read()
