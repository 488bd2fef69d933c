#!/usr/bin/env python3
"""KbZn at its table under an X server of its own, beside the stand-in lobby
and a scripted game server that closes the table (211000) as the client
enters it, with and without a server message box (210530) up; then the X
server goes. Every connection the client has sees it go, each on its own
thread: the main window's, the box's, and the wait window's of the
communication thread. Whichever finds it first, the client ends once and the
way a program with a single window ends (the display-loss peer of the
platform's tests, measured first): the same exit status, as many of Xlib's
"connection lost" lines, and no sanitizer report.

- the X server killed some time after the client closed its link on the
  211000 (a random delay each run, "about a second"), many runs with and
  without the box: which thread finds the loss first is a race;
- one connection cut alone (xkill), the others left standing: the wait
  window's (the communication thread finds the loss while the main
  thread's connection still works), the main window's and the box's;
- and while a deal is being played at a table server of the run's own (its
  robots' plays keep coming, so the network thread is reading frames as
  the client ends): the X server killed, or the main window's connection
  cut alone, by turns, each at a random moment of the deal's first
  seconds, a few runs at a time. Here a run also fails on a client still
  running 30 s after, and on a client whose log lacks the line its
  application writes as it ends at once;
- and, the X server standing, while a deal is played: the main window
  destroyed by another X client (xdotool windowclose) at a random moment;
  in every other run a server message box is up first and is destroyed
  alone at a random moment: the box goes, answered as one never shown, the
  client plays on with its main window up, and then the main window goes
  too. The client must end once, as a lost display ends it (status 1,
  its one line saying so and the log's line of an end at once, no
  sanitizer report, neither Xlib's own report of a refused request nor
  its lines of a lost connection) within 30 s;
- and during the client's start, the lobby starting it and its settings
  file holding values of the player's: the X server killed at random
  moments from just after the client's process started to just after its
  main window appeared, spread over the start's parts as the lobby's, the
  X server's and the game server's logs show them, a few runs at a time;
  and a start with DISPLAY unset, and one with DISPLAY naming a server that
  has gone. The client ends at once as above, its log saying so (Xlib's
  own handler says the same words and ends with the same status, but
  through exit, whose teardown writes no such line), or, finding no screen
  as its video starts, says so on standard error and in its log, tells the
  lobby and ends with status 1. A run fails on anything else, on a
  sanitizer report, on a client still running 30 s after (seated at its
  table with no screen) and on a settings file not left as it was.

    check_display_loss.py --build-dir DIR --out DIR [--timeout S]
        [--runs N] [--deal-runs N] [--windowclose-runs N] [--start-runs N]
        [--parallel N] [--series all|close|deal|windowclose|start] [--seed S]

Until the server goes, the clients' stale-drawing switch holds their
screens against their objects (stale-check.txt in the output directory).

Each run's lobby log (with the client's standard error) and the server's
logs land in the output directory.
"""

import argparse
import concurrent.futures
import contextlib
import glob
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import types

from e2e_support import (SOURCE, STALE_SWITCH, CheckRun, Display, read, sanitizer_report, scaled_timeout,
                         stale_check_file, stale_problems)

# Xlib's lines for a lost connection: one when the program ends at once,
# more when a second thread found it too or the program spoke to the lost
# server again on its way out.
XLIB_LOST = ("X connection to", "XIO:")
BOX_TEXT = "服务器通知：本桌即将关闭。"
# 211000: chair 1 left, not forced (+4 chair, +8 forced, +20 score, +24
# silver; 28 bytes).
TABLE_CLOSED = "00000000" + "01000000" + "00" * 20
# What the client's log says as it ends at once, its settings saved.
ABRUPT_END = "the display went: the program ends at once"
# The client's line on standard error, and its log's, when another X client
# destroyed its main window.
WINDOW_DESTROYED = "was destroyed by another X client: the program ends."
WINDOW_DESTROYED_LOG = "the main window was destroyed by another X client: the program ends at once"
# Xlib's own handler of a refused request writes this among its lines
# before it ends the process through exit.
XLIB_ERROR_EXIT = "Major opcode of failed request"
# The server's message box of the window-close runs, and the client's line
# for a box whose window another client destroyed (answered 0).
CLOSED_BOX_TEXT = "服务器通知：请勿关闭本窗口。"
BOX_DESTROYED = "message box destroyed by another X client"
# The X11 windows' class names (WM_CLASS res_name); the main window is
# SDL's, named after the program.
WINDOWS = {"box": "kbzn-box", "wait": "kbzn-wait", "main": "KbZn"}
# What the client says, on standard error and in its log, when its start
# reaches no screen, and ends.
NO_SCREEN = "no screen to show the game on"
# The player's settings each start run gives its client (KbZn.ini beside
# the program), in the layout the client writes them: a save of the
# settings it read leaves the same bytes, defaults written over them do
# not.
START_SETTINGS = ("[Test]\nIsMatch=0\n\n[GAMESET]\nSoundEffect=1\nMusic=0\nRejectKanPaiAsk=1\nRejectPassSound=1\n"
                  "RejectDialect=1\n")
# What the stand-in lobby writes as it starts its client, and when the
# client's main window tells it the game is ready.
CLIENT_STARTED = "client started with"
GAME_READY = "(game ready)"
# The marks of the client's start, in order, and where a display lost after
# each finds the start.
START_MARKS = ("started", "video", "linked", "window")
START_PARTS = {"started": "before its first X connection", "video": "between its first X connection and its server link",
               "linked": "between its server link and its main window", "window": "just after its main window appeared"}


def read_gbk(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("gb18030", errors="replace")
    except OSError:
        return ""


def lost_lines(text):
    return sum(text.count(mark) for mark in XLIB_LOST)


class AuditedDisplay(Display):
    """An Xvfb of our own that writes each client's connection to a file
    (`audit`), so that a run sees the moment a client first connects, on a
    display number no other of the check's servers had: a client whose
    server was killed before it connected must find nothing there, not a
    server another run started on the number freed (as Xvfb's -displayfd,
    taking the lowest free number, would). The numbers start high, away
    from those other programs take, at a place of the process's own."""

    numbers = itertools.count(1000 + os.getpid() % 1000 * 20)
    numbers_lock = threading.Lock()

    def __init__(self, tmp, screen):
        self.tmp = tmp
        self.audit = os.path.join(tmp, "xvfb-audit.log")
        for _ in range(100):
            with self.numbers_lock:
                number = next(self.numbers)
            read_end, write_end = os.pipe()
            self.process = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
                 "-audit", "2"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(self.audit, "w"))
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                said = pipe.readline().strip()
            if said == str(number):
                self.name = ":%d" % number
                return
            # The number is taken: Xvfb ended without one.
            self.process.wait()
        raise RuntimeError("Xvfb did not start")

    def remove_leftovers(self):
        """A killed server leaves its socket file behind."""
        if self.process.poll() is not None:
            try:
                os.remove("/tmp/.X11-unix/X" + self.name[1:])
            except OSError:
                pass


def exit_code(returncode):
    """A process's end as the lobby reports its client's: the exit code,
    or 128 plus the signal."""
    return returncode if returncode >= 0 else 128 - returncode


class Check(CheckRun):
    def __init__(self, build, out, timeout, runs, seed, deal_count, parallel, series, windowclose_count,
                 start_count):
        super().__init__(build, out, timeout)
        self.runs = runs
        self.deal_count = deal_count
        self.windowclose_count = windowclose_count
        self.start_count = start_count
        # The lengths of the client's start's parts the start runs saw.
        self.start_seen = {part: [] for part in START_MARKS[:-1]}
        self.start_lock = threading.Lock()
        self.parallel = parallel
        self.series = series
        self.seed = seed
        self.random = random.Random(seed)

    def wait_for(self, what, done, limit=60):
        end = time.monotonic() + scaled_timeout(limit)
        while time.monotonic() < end:
            value = done()
            if value:
                return value
            time.sleep(0.05)
        self.fail(what)
        return None

    def windows(self, env, name, visible):
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--classname", "^%s$" % name]
        out = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             check=False).stdout
        return [w for w in out.split() if w.isdigit()]

    def environment(self, display, run_dir):
        env = dict(os.environ, DISPLAY=display.name, XDG_RUNTIME_DIR=os.path.join(run_dir, "runtime"),
                   XDG_STATE_HOME=os.path.join(self.tmp, "state"), XDG_DATA_HOME=os.path.join(self.tmp, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"), SDL_AUDIODRIVER="dummy", LC_ALL="C.UTF-8",
                   ASAN_OPTIONS="detect_leaks=1:abort_on_error=1",
                   LSAN_OPTIONS="suppressions=" + os.path.join(SOURCE, "scripts", "lsan-system.supp"),
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
        # Every client of the check holds its screen against its objects
        # until the server goes, as in the other end-to-end runs.
        env[STALE_SWITCH] = self.stale
        env.pop("SDL_VIDEODRIVER", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        return env

    def plain_ending(self):
        """How the peer with one window ends when its X server goes: its
        exit code and its standard error."""
        run_dir = os.path.join(self.tmp, "plain")
        os.makedirs(run_dir)
        display = Display(run_dir, "800x600x24")
        try:
            env = self.environment(display, run_dir)
            peer = subprocess.Popen([os.path.join(self.build, "tests", "platform", "display-loss-peer"), "window"],
                                    env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if peer.stdout.readline().strip() != "up":
                self.fail("the display-loss peer did not come up")
            display.process.kill()
            display.process.wait()
            try:
                _, said = peer.communicate(timeout=scaled_timeout(60))
            except subprocess.TimeoutExpired:
                peer.kill()
                peer.communicate()
                self.fail("the display-loss peer did not end without its X server")
                return None, ""
            return exit_code(peer.returncode), said
        finally:
            if display.process.poll() is None:
                display.close()

    def start_server(self, name, box):
        lines = ["listen 127.0.0.1 0",
                 "reply 201001 0 hex=01000000010000000000000000000000000000000000000000000000",
                 "reply 200110 210200", "reply 201130 0 hex=00000000", "reply 201125 0"]
        if box:
            lines.append("push 210530 on=200110 text=" + BOX_TEXT)
        lines.append("push 211000 on=200110 hex=" + TABLE_CLOSED)
        script = os.path.join(self.tmp, name + ".script")
        with open(script, "w", encoding="gb18030") as f:
            f.write("\n".join(lines) + "\n")
        log = os.path.join(self.out, name + ".log")
        process = subprocess.Popen([os.path.join(self.build, "tools", "scripted", "scripted-server"), script],
                                   stdout=open(log, "w"), stderr=subprocess.STDOUT)
        self.processes.append(process)
        listening = re.compile(r"listening on [0-9.]+:(\d+)")
        if not self.wait_for("the scripted server did not listen", lambda: listening.search(read(log))):
            return None
        return listening.search(read(log)).group(1), log

    def one_run(self, number, server, box, cut, plain):
        """The client seated, its table closed, then its X server killed
        (cut None) or one of its connections cut; a problem for anything
        its ending does differently from the plain one."""
        port, server_log = server
        label = "run %d (%s%s)" % (number, "the X server killed" if not cut else "the %s window's connection cut" % cut,
                                   ", a box up" if box else "")
        run_dir = os.path.join(self.tmp, "run%d" % number)
        os.makedirs(run_dir)
        display = Display(run_dir, "1024x768x24")
        lobby = None
        lobby_log = os.path.join(self.out, "lobby-%d.log" % number)
        try:
            env = self.environment(display, run_dir)
            closed_before = read(server_log).count("client link closed")
            lobby = subprocess.Popen(
                [os.path.join(self.build, "tools", "lobby", "stand-in-lobby"), "--client", self.client,
                 "--server", "127.0.0.1:" + port, "--root", os.path.join(self.tmp, "tree"), "--table", "1",
                 "--timeout", str(self.timeout)],
                env=env, stdout=open(lobby_log, "w"), stderr=subprocess.STDOUT)
            if not self.wait_for("%s: the client did not close its link on the table's closing" % label,
                                 lambda: read(server_log).count("client link closed") > closed_before):
                return
            if box and not self.wait_for("%s: no box on the screen" % label,
                                         lambda: self.windows(env, WINDOWS["box"], True)):
                return
            if cut:
                target = self.wait_for("%s: no %s window" % (label, cut),
                                       lambda: self.windows(env, WINDOWS[cut], cut == "main"))
                if not target:
                    return
            # The table's closing is a moment ago; the X server goes a
            # little later, about when a player would close the notice.
            delay = self.random.uniform(0.2, 1.5)
            time.sleep(delay)
            self.take_display(env, display, target[0] if cut else None)
            try:
                lobby.wait(timeout=scaled_timeout(60))
            except subprocess.TimeoutExpired:
                self.fail("%s, %.2f s after the table closed: the client did not end" % (label, delay))
                return
            self.judge_ending("%s, %.2f s after the table closed" % (label, delay), lobby_log, plain)
        finally:
            if lobby and lobby.poll() is None:
                lobby.terminate()
                lobby.wait(timeout=scaled_timeout(20))
            if display.process.poll() is None:
                display.close()

    def start_table_server(self, run_dir, extra=()):
        """A table server of the run's own: three robots fill the table
        and the deals follow one another on a short clock, so the server
        keeps sending plays."""
        log = os.path.join(run_dir, "table-server.log")
        process = subprocess.Popen(
            [os.path.join(self.build, "tools", "tableserver", "table-server"), "--listen", "127.0.0.1:0",
             "--auto-start", "1", "--turn-seconds", "1", "--grace", "0", "--robot-delay", "150",
             "--deal-show", "1000"] + list(extra),
            stdout=open(log, "w"), stderr=subprocess.STDOUT)
        listening = re.compile(r"listening on [0-9.]+:(\d+)")
        if not self.wait_for("the table server did not listen", lambda: listening.search(read(log))):
            process.kill()
            process.wait()
            return None, None, log
        return process, listening.search(read(log)).group(1), log

    @contextlib.contextmanager
    def seated_at_deal(self, kind, number, label, server_args=()):
        """A run of its own at a table where a deal is being played: its own
        X server, table server (with server_args) and stand-in lobby, which
        starts the client; each run's client has its own logs and settings.
        Yields the run once the deal started at the table server, or None
        (the problem said) when none started; stops what is still running
        as the run ends."""
        run_dir = os.path.join(self.tmp, "%s%d" % (kind, number))
        os.makedirs(run_dir)
        run = types.SimpleNamespace(display=Display(run_dir, "1024x768x24"), server=None, lobby=None,
                                    lobby_log=os.path.join(self.out, "%s-lobby-%d.log" % (kind, number)))
        try:
            run.env = self.environment(run.display, run_dir)
            for name in ("XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
                run.env[name] = os.path.join(run_dir, name.lower())
            run.server, port, run.server_log = self.start_table_server(run_dir, server_args)
            if not run.server:
                yield None
                return
            run.lobby = subprocess.Popen(
                [os.path.join(self.build, "tools", "lobby", "stand-in-lobby"), "--client", self.client,
                 "--server", "127.0.0.1:" + port, "--root", os.path.join(run_dir, "tree"), "--table", "1",
                 "--timeout", str(self.timeout)],
                env=run.env, stdout=open(run.lobby_log, "w"), stderr=subprocess.STDOUT)
            started = self.wait_for("%s: no deal started at the table server" % label,
                                    lambda: "deal 1 starts" in read(run.server_log) or run.lobby.poll() is not None,
                                    limit=120)
            yield run if started else None
        finally:
            if run.lobby and run.lobby.poll() is None:
                run.lobby.terminate()
                run.lobby.wait(timeout=scaled_timeout(20))
            if run.server:
                run.server.terminate()
                run.server.wait(timeout=scaled_timeout(20))
            if run.display.process.poll() is None:
                run.display.close()

    def client_ended_within(self, label, run):
        """Whether the client ended within 30 s of what was done to it (a
        problem said if not)."""
        try:
            run.lobby.wait(timeout=scaled_timeout(30))
            return True
        except subprocess.TimeoutExpired:
            self.fail("%s: the client was still running 30 s after (%s)" % (label, run.lobby_log))
            return False

    def deal_run(self, number, cut, delay, plain):
        """The client seated at a table where the deal is being played, its
        X server killed (cut False) or its main window's connection cut
        while the server sends plays: a problem for anything its ending does
        differently from the plain one, or for a client still running."""
        label = "deal run %d (%s %.2f s into the deal)" % (
            number, "the main window's connection cut" if cut else "the X server killed", delay)
        with self.seated_at_deal("deal", number, label) as run:
            if not run:
                return
            if run.lobby.poll() is not None:
                self.fail("%s: the client ended before its display went (%s)" % (label, run.lobby_log))
                return
            main = self.wait_for("%s: no main window" % label, lambda: self.windows(run.env, WINDOWS["main"], True))
            if not main:
                return
            time.sleep(delay)
            self.take_display(run.env, run.display, main[0] if cut else None)
            if not self.client_ended_within(label, run):
                return
            self.judge_ending(label, run.lobby_log, plain)
            # The client ended as its display went, not by some other way
            # out: the application's last save wrote its line.
            logs = glob.glob(os.path.join(run.env["XDG_STATE_HOME"], "kbzn", "Game*.log"))
            if not any(ABRUPT_END in read_gbk(path) for path in logs):
                self.fail("%s: no \"%s\" in the client's log (%s)" % (label, ABRUPT_END, ", ".join(logs) or "none"))

    @staticmethod
    def take_display(env, display, window):
        """Cuts the window's connection alone (xkill), or with no window
        kills the X server."""
        if window:
            subprocess.run(["xkill", "-id", window], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=False)
        else:
            display.process.kill()
            display.process.wait()

    def judge_ending(self, label, lobby_log, plain):
        """A problem for anything the client's ending did differently from
        the plain one: its exit status, Xlib's lines, a sanitizer report."""
        said = read(lobby_log)
        ended = re.search(r"client ended with (-?\d+)", said)
        code = int(ended.group(1)) if ended else None
        wrong = []
        if code != plain[0]:
            wrong.append("ended with %s, not %s" % (code, plain[0]))
        if lost_lines(said) != lost_lines(plain[1]):
            wrong.append("%d of Xlib's lines, not %d" % (lost_lines(said), lost_lines(plain[1])))
        if sanitizer_report(said):
            wrong.append("a sanitizer report")
        if wrong:
            self.fail("%s: %s (%s)" % (label, "; ".join(wrong), lobby_log))

    def deal_runs(self, plain):
        """Both ways of losing the display, by turns, each at a random
        moment of the deal's first seconds, a few runs at a time."""
        runs = [(number, number % 2 == 1, self.random.uniform(1.5, 9.0)) for number in range(self.deal_count)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.parallel) as pool:
            for done in [pool.submit(self.deal_run, *run, plain) for run in runs]:
                done.result()

    def windowclose_run(self, number, box, box_delay, delay, plain):
        """The client seated at a table where the deal is being played,
        its X server standing: with box, a server message box is up and
        another X client destroys it after box_delay, and the client must
        play on without it; then (delay into the deal, or after the box)
        another X client destroys the main window, and the client must end
        once, as a lost display ends it."""
        label = "window-close run %d (%sthe main window destroyed %.2f s %s)" % (
            number, "a box destroyed %.2f s after it showed, " % box_delay if box else "", delay,
            "after" if box else "into the deal")
        with self.seated_at_deal("windowclose", number, label,
                                 ("--message-box", CLOSED_BOX_TEXT) if box else ()) as run:
            if not run:
                return
            env, lobby, lobby_log = run.env, run.lobby, run.lobby_log
            main = self.wait_for("%s: no main window" % label,
                                 lambda: self.windows(env, WINDOWS["main"], True) or lobby.poll() is not None)
            if not main or lobby.poll() is not None:
                self.fail("%s: the client ended before any window was destroyed (%s)" % (label, lobby_log))
                return
            if box and not self.box_destroyed(label, env, lobby, lobby_log, run.server_log, box_delay):
                return
            time.sleep(delay)
            if lobby.poll() is not None:
                self.fail("%s: the client ended before its main window was destroyed (%s)" % (label, lobby_log))
                return
            subprocess.run(["xdotool", "windowclose", main[0]], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            if not self.client_ended_within(label, run):
                return
            self.judge_window_destroyed(label, lobby_log, env, plain)

    def box_destroyed(self, label, env, lobby, lobby_log, server_log, delay):
        """The server's box destroyed by another client a while after it
        showed: it goes, answered as a box never shown, and the client
        plays on with its main window up. False (a problem said) if not."""
        box = self.wait_for("%s: no box on the screen" % label,
                            lambda: self.windows(env, WINDOWS["box"], True) or lobby.poll() is not None)
        if not box or lobby.poll() is not None:
            self.fail("%s: the client ended before its box showed (%s)" % (label, lobby_log))
            return False
        time.sleep(delay)
        subprocess.run(["xdotool", "windowclose", box[0]], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        answered = "%s [KbZn]: %s -> 0" % (BOX_DESTROYED, CLOSED_BOX_TEXT)
        if not self.wait_for("%s: the client did not take its box as gone, answered 0 (%s)" % (label, lobby_log),
                             lambda: answered in read(lobby_log) or lobby.poll() is not None):
            return False
        # The table plays on: more moves at the server, the client there
        # to see them with its main window up.
        moves = read(server_log).count("state ")
        if not self.wait_for("%s: the deal did not go on after the box was destroyed" % label,
                             lambda: read(server_log).count("state ") >= moves + 4 or lobby.poll() is not None):
            return False
        if lobby.poll() is not None:
            self.fail("%s: the client ended after its box was destroyed (%s)" % (label, lobby_log))
            return False
        if not self.windows(env, WINDOWS["main"], True) or self.windows(env, WINDOWS["box"], False):
            self.fail("%s: after the box was destroyed, the main window is not up or a box is still there (%s)"
                      % (label, lobby_log))
            return False
        if read(lobby_log).count(BOX_DESTROYED) != 1:
            self.fail("%s: the box's destruction said %d times, not once (%s)"
                      % (label, read(lobby_log).count(BOX_DESTROYED), lobby_log))
            return False
        return True

    def judge_window_destroyed(self, label, lobby_log, env, plain):
        """A problem for anything the client's end after its main window
        was destroyed did otherwise than a lost display's end: status 1
        as there, one line saying the window went, the log's line of an end
        at once (not exit's), no line of a lost connection nor Xlib's own
        report of the refused request, no sanitizer report."""
        said = read(lobby_log)
        ended = re.search(r"client ended with (-?\d+)", said)
        code = int(ended.group(1)) if ended else None
        wrong = []
        if code != plain[0]:
            wrong.append("ended with %s, not %s" % (code, plain[0]))
        if said.count(WINDOW_DESTROYED) != 1:
            wrong.append("%d lines saying the main window was destroyed, not 1" % said.count(WINDOW_DESTROYED))
        if XLIB_ERROR_EXIT in said:
            wrong.append("Xlib's own report of a refused request (its end is exit's)")
        if lost_lines(said):
            wrong.append("%d of Xlib's lines of a lost connection" % lost_lines(said))
        if sanitizer_report(said):
            wrong.append("a sanitizer report")
        logs = glob.glob(os.path.join(env["XDG_STATE_HOME"], "kbzn", "Game*.log"))
        if not any(WINDOW_DESTROYED_LOG in read_gbk(path) for path in logs):
            wrong.append("no \"%s\" in the client's log (%s)" % (WINDOW_DESTROYED_LOG, ", ".join(logs) or "none"))
        if wrong:
            self.fail("%s: %s (%s)" % (label, "; ".join(wrong), lobby_log))

    def windowclose_runs(self, plain):
        """The main window destroyed alone, and after a box destroyed
        first, by turns, at random moments, a few runs at a time."""
        runs = [(number, number % 2 == 1, self.random.uniform(0.2, 3.0),
                 self.random.uniform(0.2, 3.0) if number % 2 == 1 else self.random.uniform(1.5, 9.0))
                for number in range(self.windowclose_count)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.parallel) as pool:
            for done in [pool.submit(self.windowclose_run, *run, plain) for run in runs]:
                done.result()

    # ---- the display lost during the client's start ---------------------

    def program_dir(self, run_dir):
        """The client as a program directory of the run's own (hard links,
        copies across file systems), so that its settings file, beside the
        program, is the run's: KbZn.ini holding START_SETTINGS."""
        source = os.path.dirname(self.client)
        target = os.path.join(run_dir, "bin")
        os.makedirs(target)

        def link(src, dst):
            try:
                os.link(src, dst)
            except OSError:
                shutil.copy2(src, dst)

        link(self.client, os.path.join(target, os.path.basename(self.client)))
        for entry in os.listdir(source):
            path = os.path.join(source, entry)
            if os.path.isdir(path) and entry not in ("CMakeFiles", "temp"):
                shutil.copytree(path, os.path.join(target, entry), copy_function=link)
        with open(os.path.join(target, "KbZn.ini"), "w", newline="\n") as f:
            f.write(START_SETTINGS)
        return target

    def start_scripted(self, run_dir):
        """A scripted server of the run's own that lets the client in and
        seats it (the enter request, 200110, is the seat taken)."""
        lines = ["listen 127.0.0.1 0",
                 "reply 201001 0 hex=01000000010000000000000000000000000000000000000000000000",
                 "reply 200110 210200", "reply 201130 0 hex=00000000", "reply 201125 0"]
        script = os.path.join(run_dir, "server.script")
        with open(script, "w", encoding="gb18030") as f:
            f.write("\n".join(lines) + "\n")
        log = os.path.join(run_dir, "server.log")
        process = subprocess.Popen([os.path.join(self.build, "tools", "scripted", "scripted-server"), script],
                                   stdout=open(log, "w"), stderr=subprocess.STDOUT)
        listening = re.compile(r"listening on [0-9.]+:(\d+)")
        if not self.wait_for("the scripted server did not listen", lambda: listening.search(read(log))):
            process.kill()
            process.wait()
            return None, None, log
        return process, listening.search(read(log)).group(1), log

    def start_run(self, number, moment, plain):
        """The stand-in lobby starts the client and the display goes at a
        moment of its start (kill_during_start): the X server killed, or
        none there from the first (moment "unset": no DISPLAY; "gone":
        DISPLAY names a server that has gone). The client must end the new
        way within 30 s: at once, as a one-window program does, its log
        saying so; or, having reached no screen, saying that and ending with
        status 1. Never seated with no screen, never through exit's
        teardown, its settings file never written over. Returns where the
        start was when the display went, and the lengths of the start's
        parts it saw whole."""
        kind, fraction = moment
        run_dir = os.path.join(self.tmp, "start%d" % number)
        os.makedirs(run_dir)
        display = AuditedDisplay(run_dir, "1024x768x24")
        server = lobby = None
        lobby_log = os.path.join(self.out, "start-lobby-%d.log" % number)
        label = "start run %d (%s)" % (number, {"unset": "DISPLAY unset",
                                                "gone": "DISPLAY naming a server that has gone"}.get(kind, kind))
        stage, seen = None, {}
        try:
            env = self.environment(display, run_dir)
            for name in ("XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
                env[name] = os.path.join(run_dir, name.lower())
            if kind == "unset":
                env.pop("DISPLAY")
            if kind in ("unset", "gone"):
                self.take_display(env, display, None)
            program = self.program_dir(run_dir)
            server, port, server_log = self.start_scripted(run_dir)
            if not server:
                return stage, seen
            lobby = subprocess.Popen(
                [os.path.join(self.build, "tools", "lobby", "stand-in-lobby"), "--client",
                 os.path.join(program, os.path.basename(self.client)), "--server", "127.0.0.1:" + port,
                 "--root", os.path.join(run_dir, "tree"), "--table", "1", "--timeout", str(self.timeout)],
                env=env, stdout=open(lobby_log, "w"), stderr=subprocess.STDOUT)
            if kind in START_MARKS:
                stage, seen = self.kill_during_start(label, lobby, lobby_log, server_log, kind, fraction, display, env)
                if not stage:
                    return stage, seen
                label = "start run %d (the X server killed %s)" % (number, stage)
            entered_before = read(server_log).count("request 200110")
            try:
                lobby.wait(timeout=scaled_timeout(30))
            except subprocess.TimeoutExpired:
                seated = read(server_log).count("request 200110") > entered_before
                self.fail("%s: the client was still running 30 s after%s (%s)"
                          % (label, ", seated at its table with no screen" if seated else "", lobby_log))
                return stage, seen
            self.judge_start_ending(label, lobby_log, server_log, env, program, plain)
            return stage, seen
        finally:
            if lobby and lobby.poll() is None:
                lobby.terminate()
                lobby.wait(timeout=scaled_timeout(20))
            if server:
                server.terminate()
                server.wait(timeout=scaled_timeout(20))
            if display.process.poll() is None:
                display.close()
            display.remove_leftovers()

    def kill_during_start(self, label, lobby, lobby_log, server_log, kind, fraction, display, env):
        """Kills the X server at the run's moment of the client's start,
        watching the start's marks (START_MARKS): the lobby's log (the
        client started, its main window up), the X server's (the client's
        first connection: its video starting) and the server's (the
        client's link). `kind` names the mark of the part the moment falls
        in, `fraction` how far into that part (by the parts' lengths the
        runs so far saw), and the next mark ends the wait, as the window
        ends any: "started" (the process loading and starting up), "video"
        (SDL's start, the workers, the settings, the communication thread
        and its window), "linked" (the version check, the window made),
        "window" (just after the window appeared). Returns a description of
        the moment (None when the run failed before it) and the lengths of
        the parts it saw whole."""
        marks = {}
        looks = {"video": (display.audit, "connected"), "linked": (server_log, "client connected"),
                 "window": (lobby_log, GAME_READY)}

        def look():
            for mark, (path, text) in looks.items():
                if mark not in marks and text in read(path):
                    marks[mark] = time.monotonic()
            return time.monotonic()

        # Looked for often: the earliest moments are the start's first few
        # hundredths of a second.
        limit = time.monotonic() + scaled_timeout(60)
        while CLIENT_STARTED not in read(lobby_log) and lobby.poll() is None and time.monotonic() < limit:
            time.sleep(0.005)
        marks["started"] = time.monotonic()
        if CLIENT_STARTED not in read(lobby_log):
            self.fail("%s: the lobby did not start the client (%s)" % (label, lobby_log))
            return None, {}
        limit = marks["started"] + scaled_timeout(120)

        def wait_until(done):
            while not done(look()) and "window" not in marks and lobby.poll() is None:
                if time.monotonic() > limit:
                    return False
                time.sleep(0.005)
            return True

        reached = wait_until(lambda now: kind in marks)
        if reached and kind != "window" and "window" not in marks:
            following = START_MARKS[START_MARKS.index(kind) + 1]
            planned = marks[kind] + fraction * self.start_spans().get(kind, 0.0)
            reached = wait_until(lambda now: now >= planned or following in marks)
        if not reached:
            self.fail("%s: the client's start did not come that far (%s)" % (label, lobby_log))
            return None, {}
        if lobby.poll() is not None:
            self.fail("%s: the client ended before its display went (%s)" % (label, lobby_log))
            return None, {}
        if "window" in marks:
            time.sleep(self.random.uniform(0.0, 0.3))
        now = look()
        self.take_display(env, display, None)
        seen = {}
        for part, following in zip(START_MARKS, START_MARKS[1:]):
            if part in marks and following in marks:
                seen[part] = marks[following] - marks[part]
        last = max(marks, key=START_MARKS.index)
        return "%.2f s into the start, %s" % (now - marks["started"], START_PARTS[last]), seen

    def judge_start_ending(self, label, lobby_log, server_log, env, program, plain):
        """A problem for an ending during the start other than the two the
        client has: at once as its display went (the plain ending's status
        and Xlib's lines, the abrupt end's line in its log), or for want of
        a screen (its line on standard error and in its log, status 1,
        none of Xlib's lines, and the lobby told). Xlib's own handler prints
        the same words and status as the abrupt end, but ends through exit,
        whose teardown writes no line in the client's log."""
        said = read(lobby_log)
        ended = re.search(r"client ended with (-?\d+)", said)
        code = int(ended.group(1)) if ended else None
        logs = glob.glob(os.path.join(env["XDG_STATE_HOME"], "kbzn", "Game*.log"))
        logged = "".join(read_gbk(path) for path in logs)
        wrong = []
        if NO_SCREEN in said:
            if code != 1:
                wrong.append("ended for want of a screen with %s, not 1" % code)
            if NO_SCREEN not in logged:
                wrong.append("no \"%s\" in its log" % NO_SCREEN)
            if lost_lines(said):
                wrong.append("%d of Xlib's lines beside it" % lost_lines(said))
            if "(closed)" not in said:
                wrong.append("the lobby was not told the client is closing")
            if "request 200110" in read(server_log):
                wrong.append("it took its seat first")
        else:
            if code != plain[0]:
                wrong.append("ended with %s, not %s" % (code, plain[0]))
            if lost_lines(said) != lost_lines(plain[1]):
                wrong.append("%d of Xlib's lines, not %d" % (lost_lines(said), lost_lines(plain[1])))
            if ABRUPT_END not in logged:
                wrong.append("no \"%s\" in its log (%s), as an end through exit's teardown leaves it"
                             % (ABRUPT_END, ", ".join(logs) or "none"))
        if sanitizer_report(said):
            wrong.append("a sanitizer report")
        settings = os.path.join(program, "KbZn.ini")
        if read(settings) != START_SETTINGS:
            wrong.append("its settings file was written over: %r" % read(settings))
        if wrong:
            self.fail("%s: %s (%s)" % (label, "; ".join(wrong), lobby_log))

    def start_spans(self):
        """The medians of the start's parts (named by the mark each begins
        with) as the runs so far saw them whole."""
        with self.start_lock:
            return {part: sorted(seen)[len(seen) // 2] for part, seen in self.start_seen.items() if seen}

    def start_runs(self, plain):
        """The X server killed at moments spread over the client's start, a
        few runs at a time: a first batch just after the main window
        appears, which measures the start's parts on this machine at this
        load, then the rest at moments spread over them (kill_during_start),
        the parts where the start's threads and connections begin more
        often; and the two starts that find no X server at all."""
        count = max(self.start_count, self.parallel)
        where = {}

        def note(result):
            stage, seen = result
            if stage:
                part = stage.split(", ", 1)[1]
                where[part] = where.get(part, 0) + 1
            with self.start_lock:
                for part, span in seen.items():
                    self.start_seen[part].append(span)

        with concurrent.futures.ThreadPoolExecutor(max_workers=self.parallel) as pool:
            first = [(number, ("window", 0.0)) for number in range(self.parallel)]
            for done in [pool.submit(self.start_run, *run, plain) for run in first]:
                note(done.result())
            if len(self.start_spans()) < len(START_MARKS) - 1:
                self.fail("no start run saw all of the client's start")
                return
            kinds = ("started", "started", "video", "video", "video", "linked", "window")
            rest = [(number, (self.random.choice(kinds), self.random.random())) for number in range(self.parallel, count)]
            rest += [(count, ("unset", 0.0)), (count + 1, ("gone", 0.0))]
            for done in [pool.submit(self.start_run, *run, plain) for run in rest]:
                note(done.result())
        spans = self.start_spans()
        print("start runs: the start's parts took %s (medians); the X server killed %s"
              % (", ".join("%.2f s from %s" % (spans[part], part) for part in START_MARKS[:-1] if part in spans),
                 ", ".join("%s %d" % item for item in sorted(where.items()))))

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="kbzn-display-loss-")
        self.processes = []
        self.stale = stale_check_file(self.out)
        print("seed %d" % self.seed)
        try:
            plain = self.plain_ending()
            if plain[0] is None:
                return
            if sanitizer_report(plain[1]) or lost_lines(plain[1]) != 1:
                self.fail("the plain ending is not clean: %s" % plain[1])
                return
            if self.series in ("all", "close"):
                servers = {box: self.start_server("server-box" if box else "server", box) for box in (False, True)}
                if None in servers.values():
                    return
                # The race of the X server killed, then one connection cut
                # alone for each thread that may find the loss first.
                runs = [(box, None) for _ in range(self.runs) for box in (False, True)]
                runs += [(False, "wait"), (False, "main"), (True, "box")]
                for number, (box, cut) in enumerate(runs):
                    self.one_run(number, servers[box], box, cut, plain)
            if self.series in ("all", "deal"):
                self.deal_runs(plain)
            if self.series in ("all", "start"):
                self.start_runs(plain)
            if self.series in ("all", "windowclose"):
                self.windowclose_runs(plain)
            for problem in stale_problems(self.stale):
                self.fail(problem)
        finally:
            for process in reversed(self.processes):
                process.terminate()
                try:
                    process.wait(timeout=scaled_timeout(20))
                except subprocess.TimeoutExpired:
                    process.kill()
            shutil.rmtree(self.tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("--runs", type=int, default=8, help="X server kills with and without a box, each")
    parser.add_argument("--deal-runs", type=int, default=24,
                        help="runs losing the display while a deal is played")
    parser.add_argument("--windowclose-runs", type=int, default=10,
                        help="runs destroying the main window (every other one a box first) while a deal is played")
    parser.add_argument("--start-runs", type=int, default=35,
                        help="runs losing the display during the client's start")
    parser.add_argument("--parallel", type=int, default=5, help="deal, window-close and start runs at a time")
    parser.add_argument("--series", choices=("all", "close", "deal", "windowclose", "start"), default="all",
                        help="only the runs as the table closes, those losing the display during a deal, those "
                             "destroying windows during a deal, or those during the start")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    check = Check(args.build_dir, args.out, scaled_timeout(args.timeout), args.runs, seed, args.deal_runs,
                  max(1, args.parallel), args.series, args.windowclose_runs, args.start_runs)
    check.run()
    if check.problems:
        print("%d problem(s); seed %d; logs in %s" % (len(check.problems), seed, check.out))
        return 1
    print("the client ended as a one-window program does, or said it had no screen, in every run; logs in %s"
          % check.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
