"""A browser as a reader: the page examples/FORMAT/view.html in headless
Chromium, on a server of our own on 127.0.0.1, posting the pixels it drew
to /report."""
import http.server
import os
import shutil
import subprocess
import threading
import time
from pathlib import Path
from urllib.parse import parse_qs, unquote, urlsplit

from .pictures import PictureError, picture_from_rgba
from .programs import ReaderFailure, end_process_group

BROWSER_TIMEOUT = 90.0

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".json": "application/json", ".svg": "image/svg+xml",
    ".png": "image/png", ".woff2": "font/woff2",
    # Browsers compile WebAssembly as it streams in only with its own type.
    ".wasm": "application/wasm",
    ".x3dv": "model/x3d+vrml", ".glb": "model/gltf-binary", ".gltf": "model/gltf+json",
}


class PageReport:
    """What the page posted to /report: RGBA rows from the top, or its reason."""

    def __init__(self):
        self.arrived = threading.Event()
        self.lock = threading.Lock()
        self.width = self.height = 0
        self.rgba = b""
        self.error = None
        self.time = None

    def take(self, query, body):
        with self.lock:
            if self.arrived.is_set():
                return
            self.time = time.monotonic()
            if query.get("error"):
                self.error = body.decode("utf-8", "replace")
            else:
                self.width = int(query.get("width", ["0"])[0] or 0)
                self.height = int(query.get("height", ["0"])[0] or 0)
                self.rgba = body
            self.arrived.set()


def page_handler(roots, report):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def answer(self, status, body=b"", kind=None):
            self.send_response(status)
            if kind:
                self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = unquote(urlsplit(self.path).path)
            if ".." not in path and len(path) > 1:
                for root in roots:
                    file = root / path[1:]
                    if file.is_file():
                        kind = CONTENT_TYPES.get(file.suffix, "application/octet-stream")
                        self.answer(200, file.read_bytes(), kind)
                        return
            self.answer(404)

        def do_POST(self):
            split = urlsplit(self.path)
            if split.path != "/report":
                self.answer(404)
                return
            body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
            report.take(parse_qs(split.query), body)
            self.answer(204)

    return Handler


def session_cpu(session):
    """The CPU time so far of every process in the session, with the
    children they have waited for."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[3]) == session:
            total += sum(int(f) for f in fields[11:15])
    return total / ticks


class BrowserRun:
    """One job's picture, drawn by its reader's page."""

    def __init__(self, job):
        self.job = job

    def draw(self):
        job = self.job
        site = job.dir / "site"
        site.mkdir()
        scene_name = "scene" + job.scene.suffix
        shutil.copyfile(job.scene, site / scene_name)
        page_dir = job.pages / job.reader.page
        report = PageReport()
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                 page_handler([site, page_dir], report))
        server.daemon_threads = True
        serving = threading.Thread(target=server.serve_forever, daemon=True)
        serving.start()
        try:
            return self.browse(server.server_address[1], scene_name, report)
        finally:
            server.shutdown()
            server.server_close()

    def browse(self, port, scene_name, report):
        job = self.job
        w, h = job.size
        url = (f"http://127.0.0.1:{port}/view.html?scene={scene_name}&width={w}&height={h}"
               "&report=/report")
        args = [job.program, "--headless", "--disable-gpu",
                # No connections beyond the page's own.
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                f"--user-data-dir={job.dir / 'profile'}",
                # WebGL in software: without a GPU these give the page a context.
                "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--force-device-scale-factor=1", "--hide-scrollbars",
                f"--window-size={w},{h}"]
        # Chromium refuses to start as root with its sandbox on.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append(url)
        env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env[name] = str(job.dir)
        log = job.dir / "chromium.log"
        start = time.monotonic()
        with open(log, "wb") as out:
            try:
                browser = subprocess.Popen(args, cwd=job.dir, env=env, stdin=subprocess.DEVNULL,
                                           stdout=out, stderr=out, start_new_session=True)
            except OSError as error:
                raise ReaderFailure(f"cannot run {job.program}: {error.strerror}") from None
        deadline = start + min(job.timeout, BROWSER_TIMEOUT)
        exited, usage = False, None
        while not report.arrived.wait(0.1):
            pid, _, usage = os.wait4(browser.pid, os.WNOHANG)
            if pid == browser.pid:
                exited = True
                break
            if time.monotonic() > deadline:
                break
        job.wall = (report.time or time.monotonic()) - start
        job.cpu = usage.ru_utime + usage.ru_stime if exited else session_cpu(browser.pid)
        if not exited:
            self.end(browser.pid)
        browser.returncode = 0
        if not report.arrived.is_set():
            said = [l for l in log.read_text("utf-8", "replace").splitlines() if l.strip()]
            why = "chromium ended before the page reported" if exited else \
                f"the page reported nothing within {deadline - start:g} s"
            raise ReaderFailure(why + (f"; chromium said: {said[-1].strip()}" if said else ""))
        if report.error is not None:
            raise ReaderFailure("the page could not draw the scene: " +
                                " ".join(report.error.split()))
        try:
            picture = picture_from_rgba(report.width, report.height, report.rgba)
        except PictureError as error:
            raise ReaderFailure(f"the page reported {error}") from None
        height, width = picture.shape[:2]
        if (width, height) != tuple(job.size):
            raise ReaderFailure(f"the page drew {width} by {height} pixels, "
                                f"not the {w} by {h} asked for")
        return picture

    @staticmethod
    def end(session):
        """Ends the browser and every helper in its session.  The browser is
        reaped only after the last signal, so that its number cannot have
        passed to another process in between."""
        end_process_group(session)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if os.waitid(os.P_PID, session, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
                break
            time.sleep(0.02)
        end_process_group(session, at_once=True)
        os.waitpid(session, 0)
