#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 as a web server would serve it.

serve-web.py DIR PORT   (PORT 0: any free port)
Each file goes with its type and, when the browser accepts it and the build
holds one, its precompressed copy (.br, else .gz) with its encoding. Pages
are revalidated on every load (no-cache with Last-Modified), so a new build
shows at once and an unchanged one costs a 304. Prints its address, then a
line "sent PATH STATUS BYTES" per answer (bytes on the wire, headers too),
which the browser test adds up.
"""
import email.utils
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
    ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
    ".png": "image/png", ".ico": "image/x-icon", ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.serve(False)

    def do_GET(self):
        self.serve(True)

    def end_headers(self):
        self.sent = sum(len(b) for b in getattr(self, "_headers_buffer", []))
        super().end_headers()

    def answered(self, status, size=0):
        print("sent %s %d %d" % (self.path, status, getattr(self, "sent", 0) + size), flush=True)

    def send_error(self, code, message=None, explain=None):
        super().send_error(code, message, explain)
        self.answered(code)

    def serve(self, body):
        name = self.path.split("?", 1)[0].split("#", 1)[0]
        if name == "/":
            name = "/underdig.html"
        rel = os.path.normpath(name.lstrip("/"))
        full = os.path.join(self.root, rel)
        if rel.startswith("..") or os.path.isabs(rel) or not os.path.isfile(full):
            self.send_error(404)
            return
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        encoding, served = None, full
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(full + ext) and os.path.getmtime(full + ext) >= os.path.getmtime(full):
                encoding, served = enc, full + ext
                break
        mtime = int(os.path.getmtime(served))
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(email.utils.parsedate_to_datetime(since).timestamp()) >= mtime:
                    self.send_response(304)
                    self.send_header("Cache-Control", "no-cache")
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    self.answered(304)
                    return
            except (TypeError, ValueError):
                pass
        size = os.path.getsize(served)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(size))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", email.utils.formatdate(mtime, usegmt=True))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            with open(served, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
        self.answered(200, size if body else 0)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that stops a download (a closed tab) is no fault.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    Handler.root = sys.argv[1]
    port = int(sys.argv[2])
    server = Server(("127.0.0.1", port), Handler)
    print("serving %s on http://127.0.0.1:%d/" % (sys.argv[1], server.server_address[1]), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
