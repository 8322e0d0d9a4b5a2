#!/usr/bin/env python3
"""Serves the web build's page (the files directly in build-web/, nothing below them) over http.

usage: serve-web.py [--dir build-web] [--host 127.0.0.1] [--port 8018]
--port 0 picks a free port; the address served is printed as the first line, "serving http://HOST:PORT/".
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path.lstrip("/")
        # One level only: the build's own folders (sources, intermediate files) are not served.
        if "/" in name or "\\" in name or name.startswith(".") or os.path.splitext(name)[1] not in TYPES:
            self.send_error(404)
            return None
        return super().send_head()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def end_headers(self):
        # A rebuilt game is picked up on the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("KORVESSA_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", default=os.path.join(os.path.dirname(__file__), "..", "build-web"))
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8018)
    args = parser.parse_args()
    folder = os.path.abspath(args.dir)
    if not os.path.isfile(os.path.join(folder, "index.html")):
        sys.exit(f"serve-web: no page in {folder}: run make web first")
    server = http.server.ThreadingHTTPServer((args.host, args.port),
                                             functools.partial(Handler, directory=folder))
    host, port = server.server_address[:2]
    print(f"serving http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
