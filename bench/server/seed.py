#!/usr/bin/env python3
"""Fills a fresh velbrook-server with USERS users and RECORDS presents (spread evenly), over one
kept-alive connection. Writes one session token per line to TOKENS and one objectId per line to
IDS. Usage: seed.py BASE_URL APP_ID REST_KEY USERS RECORDS TOKENS IDS"""
import http.client
import json
import sys
import urllib.parse

base, app, key, users, records, tokens_path, ids_path = sys.argv[1:8]
users, records = int(users), int(records)
url = urllib.parse.urlparse(base)
conn = http.client.HTTPConnection(url.hostname, url.port)
headers = {"X-Parse-Application-Id": app, "X-Parse-REST-API-Key": key, "Content-Type": "application/json"}


def call(method, path, body, token=None):
    h = dict(headers)
    if token:
        h["X-Parse-Session-Token"] = token
    conn.request(method, url.path + path, json.dumps(body), h)
    r = conn.getresponse()
    data = json.loads(r.read())
    if r.status >= 300:
        sys.exit(f"seed: {method} {path} -> {r.status} {data}")
    return data


tokens = [call("POST", "/users", {"username": f"user{u:03d}", "password": f"bench-{u}"})["sessionToken"]
          for u in range(users)]
ids = []
for i in range(records):
    u = i % users
    ids.append(call("POST", "/classes/Present", {
        "UserName": f"user{u:03d}", "PlayerName": f"Player {u}", "Message": "a present for you",
        "DecoId": i % 40, "ReadCount": 0, "PointCount": 0}, tokens[u])["objectId"])
with open(tokens_path, "w") as f:
    f.write("\n".join(tokens) + "\n")
with open(ids_path, "w") as f:
    f.write("\n".join(ids) + "\n")
