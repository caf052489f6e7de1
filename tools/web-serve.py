#!/usr/bin/env python3
"""Serves the browser build's site on 127.0.0.1 (tools/web.sh serve [PORT]).

The build's own files (salvo_web.<stamp>.*) never change under their names: they are cached for a
year. Everything else (the page, the offline worker, the manifest, the icons) keeps its name
from build to build, so it is served to be revalidated on every use (Cache-Control: no-cache,
with Last-Modified): a new build reaches the player at the next visit. A path the file system
cannot take (a NUL byte) is refused with 400.
"""
import email.utils
import functools
import http.server
import os
import re
import sys

BUILD_FILE = re.compile(r"/salvo_web\.[0-9a-f]{12}\.(js|wasm|data)$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header takes (those it gives q=0 refused)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if name and not (q.startswith("q=") and float(q[2:] or 0) == 0):
            out.add(name.strip().lower())
    return out


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream"}

    def send_head(self):
        try:
            path = self.translate_path(self.path)
        except ValueError:
            path = "\0"
        if "\0" in path:
            self.send_error(400, "Bad path")
            return None
        if os.path.isfile(path):
            takes = accepted(self.headers.get("Accept-Encoding"))
            for encoding, suffix in ENCODINGS:
                if encoding in takes and os.path.isfile(path + suffix):
                    return self.send_encoded(path, path + suffix, encoding)
        return super().send_head()

    def send_encoded(self, path, copy, encoding):
        modified = int(os.stat(path).st_mtime)
        try:
            since = email.utils.parsedate_to_datetime(self.headers.get("If-Modified-Since", "")).timestamp()
        except (TypeError, ValueError):
            since = None
        if since is not None and modified <= since:
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        f = open(copy, "rb")
        st = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
        self.end_headers()
        return f

    def end_headers(self):
        if self.command in ("GET", "HEAD"):
            immutable = BUILD_FILE.search(self.path.split("?", 1)[0])
            self.send_header("Cache-Control", "public, max-age=31536000, immutable" if immutable else "no-cache")
        super().end_headers()


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8017
    handler = functools.partial(SiteHandler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"serving {site} on http://127.0.0.1:{server.server_address[1]}/", file=sys.stderr, flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
