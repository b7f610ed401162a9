#!/usr/bin/env python3
"""Serves the page in web/dist with the headers that make it cross-origin isolated, which
the engine's shared input ring (a SharedArrayBuffer) needs.

    python3 web/serve.py [--port 8000] [--bind 127.0.0.1] [--dir web/dist]
"""
import argparse
import functools
import http.server
import os


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm", ".js": "text/javascript", ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass  # quiet: a page load is some twenty requests


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--dir", default=os.path.join(here, "dist"))
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.dir, "index.html")):
        parser.error(f"no page in {args.dir}: build it first with bash web/build.sh")
    handler = functools.partial(IsolatedHandler, directory=args.dir)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        print(f"Mavo at http://{args.bind}:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
