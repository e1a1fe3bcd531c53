#!/usr/bin/env python3
"""A small HTTP server for the update tests: serves one folder on 127.0.0.1, on a free port that it prints
as "PORT <n>" on its first line. Two files in the folder change how one file is sent:
  .cut       names a file that is announced whole but cut off half-way (the connection then closes);
  .nolength  names a file that is sent without a Content-Length (the end of the connection ends it);
  .redirect  names a file answered with "302 Found" (elsewhere), its bytes as the body.
Usage: update_server.py FOLDER"""
import http.server
import os
import sys

folder = sys.argv[1]


def special(name):
    path = os.path.join(folder, name)
    return open(path).read().strip() if os.path.exists(path) else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        name = self.path.lstrip("/")
        path = os.path.join(folder, name)
        if "/" in name.strip("/") and not name.startswith("patches/") or ".." in name or not os.path.isfile(path):
            self.send_error(404)
            return
        data = open(path, "rb").read()
        self.send_response(302 if special(".redirect") == name else 200)
        if special(".redirect") == name:
            self.send_header("Location", "/elsewhere")
        self.send_header("Content-Type", "application/octet-stream")
        if special(".nolength") != name:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if special(".cut") == name:
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            return
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
