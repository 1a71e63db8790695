#!/usr/bin/env python3
"""web_serve.py SITE PORT: serves the web build on 127.0.0.1:PORT as a plain web server
would: the right content types (.wasm as application/wasm), gzip for whoever accepts it,
and ETags with no-cache, so a browser keeps the files and asks only whether they changed.
Use --host to listen on another address (a phone on the same network)."""
import argparse
import email.utils
import gzip
import hashlib
import http.server
import os
import pathlib
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
    ".ico": "image/x-icon",
}
# PNGs are compressed already.
COMPRESSED = {".png"}


class Files:
    """Each file's bytes, gzip form and ETag, made again when the file changes."""

    def __init__(self, root):
        self.root = root.resolve()
        self.lock = threading.Lock()
        self.cache = {}

    def get(self, url_path):
        relative = url_path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        path = (self.root / relative).resolve()
        if path.is_dir():
            path = path / "index.html"
        # Nothing outside the site is served.
        if self.root not in path.parents or not path.is_file():
            return None
        stat = path.stat()
        key = (stat.st_mtime_ns, stat.st_size)
        with self.lock:
            hit = self.cache.get(path)
            if hit and hit[0] == key:
                return hit[1]
        body = path.read_bytes()
        entry = {
            "type": TYPES.get(path.suffix, "application/octet-stream"),
            "body": body,
            "gzip": None if path.suffix in COMPRESSED else gzip.compress(body, 6),
            "etag": '"' + hashlib.sha256(body).hexdigest()[:20] + '"',
            "modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
        }
        with self.lock:
            self.cache[path] = (key, entry)
        return entry


def handler_for(files):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.respond(True)

        def do_HEAD(self):
            self.respond(False)

        def respond(self, with_body):
            entry = files.get(self.path)
            if entry is None:
                self.send_error(404)
                return
            if self.headers.get("If-None-Match") == entry["etag"]:
                self.send_response(304)
                self.send_header("ETag", entry["etag"])
                self.send_header("Cache-Control", "no-cache")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            body = entry["body"]
            zipped = entry["gzip"] is not None and "gzip" in self.headers.get("Accept-Encoding", "")
            if zipped:
                body = entry["gzip"]
            self.send_response(200)
            self.send_header("Content-Type", entry["type"])
            self.send_header("Content-Length", str(len(body)))
            self.send_header("ETag", entry["etag"])
            self.send_header("Last-Modified", entry["modified"])
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("X-Content-Type-Options", "nosniff")
            if zipped:
                self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def log_message(self, fmt, *args):
            if os.environ.get("PUZZLEBOX_SERVE_LOG"):
                sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("port", type=int, nargs="?", default=8080)
    parser.add_argument("--host", default="127.0.0.1")
    options = parser.parse_args()
    site = pathlib.Path(options.site)
    if not (site / "index.html").is_file():
        sys.exit(f"web_serve: no index.html in {site}")
    server = http.server.ThreadingHTTPServer((options.host, options.port), handler_for(Files(site)))
    print(f"Serving {site} on http://{options.host}:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
