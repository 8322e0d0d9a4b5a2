#!/usr/bin/env python3
"""Serves the web build's page (the files directly in build-web/, nothing below them) over http.

usage: serve-web.py [--dir build-web] [--host 127.0.0.1] [--port 8018]
--port 0 picks a free port; the address served is printed as the first line, "serving http://HOST:PORT/".
A file with a precompressed copy beside it (NAME.br, NAME.gz, written by make web) is sent as that copy
with its Content-Encoding when the browser accepts it.
"""
import argparse
import email.utils
import functools
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}

# Preferred first; the suffix of the copy make web writes beside the file.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def page_file(raw_path):
    """The page file a request path names, or None when it names anything else."""
    path = raw_path.split("?", 1)[0].split("#", 1)[0]
    # Decoded before the rule, so that %2F or %2E%2E cannot reach below the page's folder.
    name = urllib.parse.unquote(path, errors="strict") if path else ""
    name = "index.html" if name == "/" else name[1:] if name.startswith("/") else name
    if (not name or "/" in name or "\\" in name or "\0" in name or name.startswith(".")
            or os.path.splitext(name)[1] not in TYPES):
        return None
    return name


def accepted(header):
    """The content codings a request's Accept-Encoding allows (q=0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if not fields[0]:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            codings.add(fields[0].lower())
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        try:
            name = page_file(self.path)
        except UnicodeDecodeError:
            name = None
        if name is None:
            self.send_error(404)
            return None
        full = os.path.join(self.directory, name)
        if not os.path.isfile(full):
            self.send_error(404)
            return None
        codings = accepted(self.headers.get("Accept-Encoding"))
        chosen, encoding = full, None
        for coding, suffix in ENCODINGS:
            copy = full + suffix
            # A copy older than its file is from another build: never sent.
            if coding in codings and os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(full):
                chosen, encoding = copy, coding
                break
        try:
            f = open(chosen, "rb")
        except OSError:
            self.send_error(404)
            return None
        stat = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header("Content-Type", TYPES[os.path.splitext(name)[1]])
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def end_headers(self):
        # A rebuilt game is picked up on the next load (the page's service worker keeps its own copy).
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
