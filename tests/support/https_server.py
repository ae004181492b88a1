#!/usr/bin/env python3
"""A local web server for tests: files of a folder over https (or plain http without a key).

Usage: https_server.py ROOT PORTFILE [CERT KEY]
A file NAME answers GET /NAME with its bytes and a Content-Length; NAME.nolength answers GET /NAME
without one (the connection ends the body); NAME.redirect holds the Location of a 302 for GET /NAME;
NAME.hold holds GET /NAME unanswered while the file is there (then answers as without it). A POST /NAME is answered as a GET
is, after its body is kept as ROOT/post-N.body and its content type as ROOT/post-N.type (N from 1).
Every request line is appended to ROOT/requests.log. The chosen port is written to PORTFILE once the
server listens.
"""
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def handle(self):
        # A held request's client may have gone by the time the hold ends.
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        root = self.server.root
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with self.server.lock:
            self.server.posts += 1
            number = self.server.posts
        with open(os.path.join(root, "post-%d.type" % number), "w") as f:
            f.write(self.headers.get("Content-Type", ""))
        with open(os.path.join(root, "post-%d.body.tmp" % number), "wb") as f:
            f.write(body)
        os.rename(os.path.join(root, "post-%d.body.tmp" % number), os.path.join(root, "post-%d.body" % number))
        self.do_GET()

    def do_GET(self):
        root = self.server.root
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        name = os.path.join(root, self.path.lstrip("/").split("?")[0])
        while os.path.isfile(name + ".hold"):
            time.sleep(0.02)
        if os.path.isfile(name + ".redirect"):
            with open(name + ".redirect") as f:
                location = f.read().strip()
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        length = True
        if os.path.isfile(name + ".nolength"):
            name += ".nolength"
            length = False
        if not os.path.isfile(name):
            self.send_error(404)
            return
        with open(name, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    root, port_file = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = root
    server.posts = 0
    server.lock = threading.Lock()
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
