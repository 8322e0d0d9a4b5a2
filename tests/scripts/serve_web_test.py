#!/usr/bin/env python3
"""scripts/serve-web.py: only the page's own files, whatever the path's encoding, and each one as the
compressed copy the browser accepts, with its Content-Encoding. Needs neither the web build nor a browser:
it serves a small folder made here."""
import gzip
import http.client
import runpy
import os
import sys
import tempfile
import threading
import functools

here = os.path.dirname(os.path.abspath(__file__))
serve_web = runpy.run_path(os.path.join(here, "..", "..", "scripts", "serve-web.py"), run_name="serve_web")

failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as folder:
    def write(name, data, mtime=None):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))

    page = b"<!doctype html><title>page</title>" * 20
    game = b"function game() {}\n" * 50
    write("index.html", page)
    write("korvessa.js", game, 2_000_000_000)
    write("korvessa.js.gz", gzip.compress(game), 2_000_000_000)
    write("korvessa.js.br", b"brotli bytes stand-in", 2_000_000_000)
    # A copy older than its file belongs to another build: never sent.
    write("korvessa.wasm", b"\0asm new", 2_000_000_000)
    write("korvessa.wasm.br", b"old build", 1_000_000_000)
    write("sizes.json", b"{}")
    write("deps/src/secret.js", b"not the page's")
    write(".hidden.js", b"not the page's")

    server = serve_web["http"].server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(serve_web["Handler"], directory=folder))
    os.environ["KORVESSA_SERVE_QUIET"] = "1"
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]

    def get(path, accept=None):
        c = http.client.HTTPConnection("127.0.0.1", port)
        c.request("GET", path, headers={"Accept-Encoding": accept} if accept is not None else {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, r.getheader("Content-Encoding"), r.getheader("Content-Type"), body

    # (path, Accept-Encoding, status, Content-Encoding, body)
    rows = [
        ("/", None, 200, None, page),
        ("/?autoplay&levels=2", None, 200, None, page),
        ("/korvessa.js", "gzip, deflate, br", 200, "br", b"brotli bytes stand-in"),
        ("/korvessa.js", "gzip", 200, "gzip", gzip.compress(game)),
        ("/korvessa.js", "br;q=0, gzip", 200, "gzip", gzip.compress(game)),
        ("/korvessa.js", "identity", 200, None, game),
        ("/korvessa.js", None, 200, None, game),
        ("/korvessa%2Ejs", None, 200, None, game),
        ("/korvessa.wasm", "br", 200, None, b"\0asm new"),
        ("/deps/src/secret.js", None, 404, None, None),
        ("/deps%2Fsrc%2Fsecret.js", None, 404, None, None),
        ("/deps%2fsrc%2fsecret.js", None, 404, None, None),
        ("/deps%5Csrc%5Csecret.js", None, 404, None, None),
        ("/%2E%2E%2Fserve_web_test.py", None, 404, None, None),
        ("/%2ehidden.js", None, 404, None, None),
        ("/.hidden.js", None, 404, None, None),
        ("/sizes.json", None, 404, None, None),
        ("/korvessa.js.br", None, 404, None, None),
        ("/korvessa.js%00.html", None, 404, None, None),
        ("/%ff.js", None, 404, None, None),
        ("/missing.js", None, 404, None, None),
    ]
    for path, accept, status, coding, body in rows:
        got = get(path, accept)
        what = f"{path} (Accept-Encoding {accept!r})"
        check(f"{what}: status {got[0]}, not {status}", got[0] == status)
        if status == 200:
            check(f"{what}: Content-Encoding {got[1]!r}, not {coding!r}", got[1] == coding)
            check(f"{what}: not the expected bytes", got[3] == body)
    check("a page file keeps its own type when compressed",
          get("/korvessa.js", "br")[2] == "text/javascript; charset=utf-8")
    server.shutdown()

for f in failures:
    print("serve_web_test: " + f, file=sys.stderr)
print(f"serve_web_test: {len(rows)} requests, {len(failures)} failures")
sys.exit(1 if failures else 0)
