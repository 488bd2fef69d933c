#!/usr/bin/env python3
"""KbZn at the table server under a virtual X server, sent server message
boxes (210530) as the first deal starts: one notice, then a flood of
twelve more, then the notice and the flood's last text again, then a text
whose wrapped lines pass the box's sixteen with blank lines at the bound.

- the box is a window of its own (class "kbzn-box") whose text, read from
  the window, is the server's and whose caption is the program's name;
- while the first box is up, the table behind it moves on: the deal is
  played and drawn (the main window's pixels outside the box change);
- a press on the box's button closes it; the flood does not pile up:
  after the notice, only the last four texts sent are shown, in order,
  and then no more (a text already up or waiting is not repeated); the
  wrapped text is shown cut, its line before the blank lines ending in "…";
- the client is still running at the end, with no sanitizer report and
  no stale area on its screen (its stale-drawing switch writes to
  stale-check.txt in the output directory);
- before any window: KbZn started without the lobby's argument asks
  whether to start the lobby in a box with two buttons; "否" ends it, and
  no lobby is started. Without a display it says so on one line and ends.

    check_message_box.py --build-dir DIR --out DIR [--timeout S]

The logs of the lobby (with the client's standard error) and of the server,
and pictures of the screen with the start-up box and the server's first
box, land in the output directory.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_support import (STALE_SWITCH, CheckRun, Display, run_check, load_xwd2png, read, sanitizer_report,
                         scaled_timeout, stale_check_file, stale_problems)

FIRST = "服务器通知：本桌将在十分钟后维护，请在本局结束后离开。"
FLOOD = ["第%d条服务器消息" % n for n in range(1, 13)]
# A line the box wraps, then fifteen blank lines: the box's sixteenth line
# is blank, so the last line with text ends in the mark.
WRAPPED = "W" * 100 + "\n" * 15 + "tail"
# Texts a later box brings while one is up wait in a short queue; the
# oldest waiting one gives way.
WAITING = 4
BOX_CLASS = "kbzn-box"
# A box's buttons stand centred in a row at the bottom, this far above the
# box's lower edge, 80 pixels wide and 10 apart.
BUTTON_ABOVE_BOTTOM = 27
BUTTON_STEP = 90
LOBBY_QUESTION = "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(dedur2.0)"


def logged(text):
    """A text as the client's log lines write it: one line, "\\n" for a break."""
    return text.replace("\r", "").replace("\n", "\\n")


class Check(CheckRun):
    def wait_for(self, what, done, limit=None):
        end = time.monotonic() + (scaled_timeout(limit) if limit else self.timeout)
        while time.monotonic() < end:
            value = done()
            if value:
                return value
            time.sleep(0.1)
        self.fail(what)
        return None

    def x(self, *args):
        return subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, check=False).stdout

    def boxes(self):
        found = self.x("xdotool", "search", "--onlyvisible", "--classname", "^%s$" % BOX_CLASS).split()
        return [w for w in found if w.isdigit()]

    def prop(self, window, name):
        """A UTF-8 text property of the window ("" without it)."""
        out = self.x("xprop", "-id", window, "-notype", "-len", "8192", name)
        match = re.match(r'^\S+ = "(.*)"\s*$', out, re.S)
        if not match:
            return ""
        escapes = {"n": "\n", "r": "\r", "t": "\t"}

        def unescape(m):
            code = m.group(1)
            return chr(int(code, 8)) if len(code) == 3 else escapes.get(code, code)
        return re.sub(r'\\([0-7]{3}|.)', unescape, match.group(1))

    def geometry(self, window):
        out = self.x("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        try:
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            return None

    def screen(self, name=None):
        """The screen as rows of RGB bytes, and saved as a PNG when named."""
        path = os.path.join(self.tmp, "screen.xwd")
        with open(path, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], env=self.env, stdout=f, check=False)
        with open(path, "rb") as f:
            data = f.read()
        width, height, pixels = self.xwd2png.read_xwd(data)
        if name:
            self.xwd2png.write_png(os.path.join(self.out, name), width, height, pixels)
        return width, height, pixels

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="kbzn-box-check-")
        self.xwd2png = load_xwd2png()
        processes = []
        display = None
        lobby_log = os.path.join(self.out, "lobby.log")
        try:
            server_log = os.path.join(self.out, "server.log")
            server_args = [os.path.join(self.build, "tools", "tableserver", "table-server"),
                           "--listen", "127.0.0.1:0", "--auto-start", "1", "--deals", "1", "--keep-open", "1",
                           "--turn-seconds", "2", "--grace", "0", "--robot-delay", "150", "--deal-show", "1500",
                           "--message-box", FIRST]
            for text in FLOOD + [FIRST, FLOOD[-1], WRAPPED]:
                server_args += ["--message-box", text]
            processes.append(subprocess.Popen(server_args, stdout=open(server_log, "w"), stderr=subprocess.STDOUT))
            listening = re.compile(r"listening on [0-9.]+:(\d+)")
            if not self.wait_for("the table server did not listen", lambda: listening.search(read(server_log)), 60):
                return
            port = listening.search(read(server_log)).group(1)

            display = Display(self.tmp, "1024x768x24")
            self.env = dict(os.environ, DISPLAY=display.name, XDG_RUNTIME_DIR=os.path.join(self.tmp, "runtime"),
                            XDG_STATE_HOME=os.path.join(self.tmp, "state"), SDL_AUDIODRIVER="dummy",
                            LC_ALL="C.UTF-8", ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
            self.env[STALE_SWITCH] = stale_check_file(self.out)
            self.env.pop("SDL_VIDEODRIVER", None)
            os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
            self.check_start_box()
            lobby = subprocess.Popen(
                [os.path.join(self.build, "tools", "lobby", "stand-in-lobby"), "--client", self.client,
                 "--server", "127.0.0.1:" + port, "--root", os.path.join(self.tmp, "tree"), "--table", "1",
                 "--timeout", str(self.timeout * 2)],
                env=self.env, stdout=open(lobby_log, "w"), stderr=subprocess.STDOUT)
            processes.append(lobby)

            first = self.wait_for("no message box window appeared (the client says: %s)"
                                  % self.said_about_boxes(lobby_log), lambda: self.boxes())
            if not first:
                return
            box = first[0]
            text = self.prop(box, "_KBZN_TEXT")
            if text != FIRST:
                self.fail("the box says %r, not the server's text" % text)
            caption = self.prop(box, "_NET_WM_NAME")
            if caption != "KbZn":
                self.fail("the box's caption is %r, not the program's name" % caption)
            where = self.geometry(box)
            if not where:
                self.fail("the box's place is unknown")
                return
            self.check_table_moves(box, where, server_log)
            shown = [text]
            self.press(box, where)
            while len(shown) < 1 + WAITING:
                # The next box is up before the one answered goes. (A box
                # gone may leave its window's number to a later one.)
                later = self.wait_for("box %d did not come" % (len(shown) + 1), lambda: self.boxes(), 60)
                if not later:
                    break
                box = later[0]
                shown.append(self.prop(box, "_KBZN_TEXT"))
                where = self.geometry(box)
                if where:
                    self.press(box, where)
            expected = [FIRST] + (FLOOD + [WRAPPED])[-WAITING:]

            def as_sent(said, sent):
                """The wrapped text says its line of W's and the mark."""
                return sent if sent == WRAPPED and re.fullmatch("W+…", said) else said
            if [as_sent(said, sent) for said, sent in zip(shown, expected)] != expected:
                self.fail("the boxes said %r, expected %r (the last cut)" % (shown, expected))
            # Each box is answered only after the next one was put up.
            opened = read(lobby_log).count("message box shown")
            if opened != len(expected):
                self.fail("%d boxes were shown, expected %d" % (opened, len(expected)))
            if lobby.poll() is not None:
                self.fail("the client's lobby ended (%s)" % lobby.returncode)
        finally:
            for process in reversed(processes):
                process.terminate()
                try:
                    process.wait(timeout=scaled_timeout(20))
                except subprocess.TimeoutExpired:
                    process.kill()
            if display:
                display.close()
            shutil.rmtree(self.tmp, ignore_errors=True)
        if sanitizer_report(read(lobby_log)):
            self.fail("a sanitizer report (lobby.log)")
        for problem in stale_problems(os.path.join(self.out, "stale-check.txt")):
            self.fail(problem)

    def check_start_box(self):
        """KbZn without the lobby's argument: its question before any
        window, answered "否"; then without a display."""
        log = os.path.join(self.out, "start.log")
        with open(log, "w") as out:
            client = subprocess.Popen([self.client], env=self.env, cwd=self.tmp, stdout=out, stderr=subprocess.STDOUT)
            try:
                found = self.wait_for("no box asked whether to start the lobby", lambda: self.boxes(), 60)
                if found:
                    box = found[0]
                    self.screen("start-box.png")
                    text = self.prop(box, "_KBZN_TEXT")
                    if text != LOBBY_QUESTION:
                        self.fail("the start-up box says %r" % text)
                    where = self.geometry(box)
                    if where:
                        self.press(box, where, BUTTON_STEP // 2)
                    try:
                        code = client.wait(timeout=scaled_timeout(30))
                        if code != 1:
                            self.fail("KbZn ended with %s after the start-up box, expected 1" % code)
                    except subprocess.TimeoutExpired:
                        self.fail("KbZn did not end after its start-up box was answered")
            finally:
                if client.poll() is None:
                    client.kill()
                    client.wait()
        said = read(log)
        if "message box answered [KbZn]: %s -> 7" % logged(LOBBY_QUESTION) not in said:
            self.fail("the start-up box was not answered No (start.log: %s)" % said.strip()[-300:])
        env = dict(self.env)
        env.pop("DISPLAY", None)
        ended = subprocess.run([self.client], env=env, cwd=self.tmp, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, timeout=scaled_timeout(30), check=False)
        line = "message box not shown (no screen) [KbZn]: %s -> 0" % logged(LOBBY_QUESTION)
        if line not in ended.stdout:
            self.fail("without a display KbZn did not say it showed no box: %s" % ended.stdout.strip()[-300:])
        if ended.returncode != 1:
            self.fail("without a display KbZn ended with %s, expected 1" % ended.returncode)

    def said_about_boxes(self, log):
        lines = [line for line in read(log).splitlines() if "message box" in line]
        return lines[-1] if lines else "nothing"

    def check_table_moves(self, box, where, server_log):
        """With the box up, the deal behind it is drawn: the screen outside
        the box changes after the box appeared. The box itself shows ink:
        its text and its button's label."""
        bx, by, bw, bh = where
        width, height, before = self.screen("message-box.png")

        def outside(rows):
            return [row[:bx * 3] + row[(bx + bw) * 3:] if by <= y < by + bh else row for y, row in enumerate(rows)]

        def ink(rows, top, bottom):
            count = 0
            for row in rows[by + top:by + bottom]:
                part = row[bx * 3:(bx + bw) * 3]
                count += sum(1 for i in range(0, len(part), 3) if part[i] + part[i + 1] + part[i + 2] < 200)
            return count

        if ink(before, 30, bh - 50) < 40:
            self.fail("the box's text shows no ink")
        if ink(before, bh - BUTTON_ABOVE_BOTTOM - 8, bh - BUTTON_ABOVE_BOTTOM + 8) < 10:
            self.fail("the box's button shows no label")
        if not self.wait_for("no deal started while the box was up", lambda: "deal 1 starts" in read(server_log)):
            return
        old = outside(before)
        if not self.wait_for("the table did not move behind the box",
                             lambda: outside(self.screen()[2]) != old):
            return
        if box not in self.boxes():
            self.fail("the box went before it was answered")

    def press(self, box, where, right_of_centre=0):
        bx, by, bw, bh = where
        subprocess.run(["xdotool", "mousemove", str(bx + bw // 2 + right_of_centre), str(by + bh - BUTTON_ABOVE_BOTTOM),
                        "click", "1"], env=self.env, check=False)
        self.wait_for("the box did not close when its button was pressed", lambda: box not in self.boxes(), 60)


def main():
    return run_check(Check, 120, "the server's boxes were shown, read and answered with the table moving behind them")


if __name__ == "__main__":
    sys.exit(main())
