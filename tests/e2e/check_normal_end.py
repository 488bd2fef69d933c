#!/usr/bin/env python3
"""KbZn's normal end while the room's notice is still on its way: the client
beside the stand-in lobby and the demo's scripted server, under an X server
of its own, seated, its notice file served by a web server of this check
that sends all of the body but its last bytes and holds those. The check
then closes the client's main window as a window manager does
(WM_DELETE_WINDOW). The lobby gets the client's close notice; and as the
client's application goes, after its normal end's last step and just
before exit's teardown, its window's registration on the desktop channel
goes too (a socket file under $XDG_RUNTIME_DIR/kbzn): the held bytes go
then, within a few milliseconds, a different moment each run, so the
download ends while the client ends.

Each run fails on a sanitizer or LeakSanitizer report (the client runs with
leak detection, as the test command's), an exit status other than 0, no
close notice at the lobby, or a client still running at a scaled limit.

    check_normal_end.py --build-dir DIR --out DIR [--timeout S] [--runs N]
        [--client PATH] [--seed S]

--client runs another build's KbZn with this build's tools (to measure a
build from before a change). Each run's lobby log (with the client's
standard error) lands in the output directory.
"""

import argparse
import ctypes
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from e2e_support import SOURCE, CheckRun, Display, read, sanitizer_report, scaled_timeout

GAME = 7
NOTICE_PATH = "/notify/game/%d.txt" % GAME
# The body is the marker and a text; its last bytes wait for the client's
# close notice.
NOTICE = b"<notify>" + b"notice " * 200 + b"</notify>"
HELD = 16
# How long after the client's registration goes the held bytes go. Measured
# with the client from before the program's end stopped its downloads, on
# an 8-core machine: a release 0 to 0.021 s after failed 10 runs in 10, one
# 0.027 s or later none (exit's teardown was over). A slower machine only
# makes the teardown longer.
RELEASE_DELAYS = (0.0, 0.01)
# The client's window class on the desktop channel.
CLIENT_REGISTRATION = "KbZn"
CLOSE_NOTICE = re.compile(r"^copydata \d+ \(closed", re.M)
ENDED = re.compile(r"^client ended with (-?\d+) after its close notice", re.M)


class Notice:
    """The notice file of one run: the request seen, and the held bytes
    sent when released."""

    def __init__(self):
        self.requested = threading.Event()
        self.release = threading.Event()


class NoticeServer:
    """A web server that serves each run's notice, holding its last bytes
    until the run releases them (or a scaled limit passes)."""

    def __init__(self):
        self.current = None
        server = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                notice = server.current
                if self.path != NOTICE_PATH or notice is None:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(NOTICE)))
                self.end_headers()
                self.wfile.write(NOTICE[:-HELD])
                self.wfile.flush()
                notice.requested.set()
                notice.release.wait(scaled_timeout(60))
                try:
                    self.wfile.write(NOTICE[-HELD:])
                    self.wfile.flush()
                except OSError:
                    pass  # the client went first

        self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        if self.current:
            self.current.release.set()
        self.httpd.shutdown()
        self.httpd.server_close()


def client_registrations(channel):
    """The client's windows on the desktop channel: its socket files."""
    try:
        return {name for name in os.listdir(channel) if name.startswith(CLIENT_REGISTRATION)}
    except OSError:
        return set()


class XEvent(ctypes.Union):
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(display_name, window):
    """Sends the window WM_DELETE_WINDOW, as a window manager's close
    button does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        return False
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        sent = x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)) != 0
        x11.XFlush(display)
        return sent
    finally:
        x11.XCloseDisplay(display)


class Check(CheckRun):
    def __init__(self, build, out, timeout, runs, client, seed):
        super().__init__(build, out, timeout)
        self.runs = runs
        if client:
            self.client = os.path.abspath(client)
        self.random = random.Random(seed)

    def wait_for(self, what, done, limit=60, step=0.05):
        end = time.monotonic() + scaled_timeout(limit)
        while time.monotonic() < end:
            found = done()
            if found:
                return found
            time.sleep(step)
        self.fail(what)
        return None

    def main_window(self, env):
        """The client's main window: its largest visible one."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False).stdout.split()
        best = None
        for window in found:
            shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                   check=False).stdout
            size = dict(line.split("=", 1) for line in shell.split() if "=" in line)
            area = int(size.get("WIDTH", 0)) * int(size.get("HEIGHT", 0))
            if area >= 640 * 480 and (best is None or area > best[0]):
                best = (area, int(window))
        return best[1] if best else None

    def one_run(self, number, server_port, server_log, notices, display):
        delay = self.random.uniform(*RELEASE_DELAYS)
        label = "run %d (the notice's end %.3f s after the registration)" % (number, delay)
        lobby_log = os.path.join(self.out, "lobby-%d.log" % number)
        notice = Notice()
        notices.current = notice
        env = dict(os.environ, DISPLAY=display.name, XDG_RUNTIME_DIR=os.path.join(self.tmp, "runtime%d" % number),
                   XDG_STATE_HOME=os.path.join(self.tmp, "state"), SDL_AUDIODRIVER="dummy",
                   ASAN_OPTIONS="detect_leaks=1:abort_on_error=1",
                   LSAN_OPTIONS="suppressions=" + os.path.join(SOURCE, "scripts", "lsan-system.supp"))
        env.pop("SDL_VIDEODRIVER", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        seated_before = read(server_log).count("request 200110")
        host = "127.0.0.1:%d" % notices.port
        lobby = subprocess.Popen(
            [os.path.join(self.build, "tools", "lobby", "stand-in-lobby"), "--client", self.client, "--server",
             "127.0.0.1:" + server_port, "--notify-host", host, "--root", os.path.join(self.tmp, "tree%d" % number),
             "--timeout", str(self.timeout)],
            env=env, stdout=open(lobby_log, "w"), stderr=subprocess.STDOUT)
        try:
            if not self.wait_for("%s: the client never entered its table" % label,
                                 lambda: read(server_log).count("request 200110") > seated_before):
                return
            if not self.wait_for("%s: the notice file was not asked for" % label, notice.requested.is_set):
                return
            window = self.wait_for("%s: no main window" % label, lambda: self.main_window(env))
            channel = os.path.join(env["XDG_RUNTIME_DIR"], "kbzn")
            registered = self.wait_for("%s: the client's window is not on the desktop channel" % label,
                                       lambda: client_registrations(channel))
            if not registered:
                return
            if not window or not ask_to_close(display.name, window):
                self.fail("%s: the main window could not be asked to close" % label)
                return
            if not self.wait_for("%s: the client's registration never went" % label,
                                 lambda: registered - client_registrations(channel), step=0.001):
                return
            time.sleep(delay)
            notice.release.set()
            try:
                lobby.wait(timeout=scaled_timeout(60))
            except subprocess.TimeoutExpired:
                self.fail("%s: the client was still running (%s)" % (label, lobby_log))
                return
            said = read(lobby_log)
            ended = ENDED.search(said)
            wrong = []
            if not CLOSE_NOTICE.search(said):
                wrong.append("no close notice at the lobby")
            if not ended:
                wrong.append("no exit status after the close notice")
            elif ended.group(1) != "0":
                wrong.append("ended with %s, not 0" % ended.group(1))
            if sanitizer_report(said):
                wrong.append("a sanitizer report")
            if wrong:
                self.fail("%s: %s (%s)" % (label, "; ".join(wrong), lobby_log))
        finally:
            notice.release.set()
            if lobby.poll() is None:
                lobby.terminate()
                lobby.wait(timeout=scaled_timeout(20))

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="kbzn-normal-end-")
        notices = NoticeServer()
        server = None
        display = None
        try:
            script = os.path.join(self.tmp, "server.script")
            with open(os.path.join(SOURCE, "tools", "scripted", "demo", "server.script")) as f:
                text = re.sub(r"(?m)^listen .*$", "listen 127.0.0.1 0", f.read())
            with open(script, "w") as f:
                f.write(text)
            server_log = os.path.join(self.out, "server.log")
            server = subprocess.Popen([os.path.join(self.build, "tools", "scripted", "scripted-server"), script],
                                      stdout=open(server_log, "w"), stderr=subprocess.STDOUT)
            listening = re.compile(r"listening on [0-9.]+:(\d+)")
            if not self.wait_for("the scripted server did not listen", lambda: listening.search(read(server_log))):
                return
            port = listening.search(read(server_log)).group(1)
            display = Display(self.tmp, "1024x768x24")
            for number in range(self.runs):
                self.one_run(number, port, server_log, notices, display)
        finally:
            notices.close()
            if server:
                server.terminate()
                server.wait(timeout=scaled_timeout(20))
            if display:
                display.close()
            shutil.rmtree(self.tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("--runs", type=int, default=4)
    parser.add_argument("--client")
    parser.add_argument("--seed", type=int)
    args = parser.parse_args()
    check = Check(args.build_dir, args.out, scaled_timeout(args.timeout), args.runs, args.client, args.seed)
    check.run()
    if check.problems:
        print("%d problem(s) in %d run(s); logs in %s" % (len(check.problems), args.runs, check.out))
        return 1
    print("%d normal end(s) while the notice arrived: exit status 0, the close notice, no sanitizer report; logs in %s"
          % (args.runs, check.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
