#!/usr/bin/env python3
"""The whole system end to end: runs the play script's headless path (the
table server with three robots, the stand-in lobby, the client under its
own Xvfb, one deal on a one-second turn clock) with programs already built,
and checks what came of it. The client is the recording client (KbZn with
a trace of what its table shows, see tools/recorder/RecordingClientMain.cpp); its
logs go to a temporary $XDG_STATE_HOME. Where the play script gives the
client a state directory of the run's own and copies it to <out>/state,
the client's run log must be there and none of its logs beside itself.

    check_play.py --build-dir DIR --out DIR [--timeout S] [--scenario NAME]

Scenarios:

- deal (the default): the client took the lobby's data and sat down; a deal
  started and ended; after every move (every trick's end among them) the
  client's table equals the table server's: cards left at each chair, the
  trick's last play, whose turn it is, the banker and, once revealed, the
  friend; at the settlement the score changes add up to zero, and the
  client took the changes the server settled and shows the scores it
  keeps; the next deal's base the result box announces is the one the
  server plays the next deal at (after the last deal: the one it would);
  the pictures of the deal, a trick and the result exist, are not
  blank and differ from one another. Then the player types a chat line
  into the client (xdotool): the server sends it back, and the client shows
  it as the chat view's last line and over its own seat.
- partner: the client is the banker's hidden friend, seated next to the
  banker (the server picks the deal), and plays automatically (its turn
  clock runs out and it moves for itself, then stays on automatic play):
  it never plays over its partner's standing play, unless the play empties
  its hand; its table and settlement are checked as in the deal.
- hostile-KIND (bad-frame, oversize, drop, stall): mid-deal, at the
  client's turn, the server's link to it turns hostile. The client tells
  the player the link is lost (its log says what it showed), ends by
  itself within its time-outs (the notice's own count-down), sends the
  lobby its close notice, and leaves no sanitizer report. A stall holds
  the link silent past the client's request time-out before the close:
  the client's move is given up at that time-out, without a hang.

- hostile-records: in the deal, the table server sends the client records
  no table holds, as a relay rewriting messages would: rewritten round
  starts before the true one (a banker or current chair of 2^31 - 1, a
  banker of -1 in round 2, a base score of 2^31 - 1, own cards named
  nine times or outside the decks); at the client's turn table states
  (seconds spent -2^31, card positions and list counts 2^31 - 1), money
  and score notices of ±2^31, chat lines longer than 255 bytes with a
  two-byte character across byte 255 or ending in a lone lead byte, seat
  lists moving the client to chair 4 of the four, leaving it out or
  taking its chair while it plays, a looker-on's departure naming the
  seated client, a win streak of -2^31 and a player's details
  with -4 rounds lost, a server box of 768 KB; rewritten results before
  the true one (changes summing to 4000000, a bomb count 2^31 - 1, 27
  copies of one card a hand, titles with no end, the next round's base
  -2^31), and after it players entering at the client's chair or naming
  the client at the chair beside, the client leaving its chair (a record
  it takes: its seat's record goes, it plays on) and another player
  entering at that chair, and the room's open hours of ±2^31; at
  the client's first turn the stand-in lobby sends its init data again.
  The client logs a refusal of each rewritten record (the open hours:
  their periods left out), takes its own leaving without a refusal,
  shows the box's beginning cut with "…" within
  the most a box takes, ignores the
  second init data, stays at the table, and plays the deal on to its end
  with its table held against the server's as in the deal, taking the
  true result only.
- hostile-looker: the client looks on at chair 2 of four robots; as the
  deal starts the table server sends it seat lists that would seat it at
  the chair beside (a seat list naming it there, a chair list with its
  record there). The client logs a refusal of each, stays a looker-on and
  watches the deal to its end.

In every scenario the client runs with its stale-drawing switch
(KBZN_STALE_CHECK, written to <out>/stale-check.txt): any place of its
screen it leaves showing what its objects no longer show fails the run.

Every wait is for a line in a log, under a generous cap: the script's own
(--timeout), and this one's on top of it.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_support import (SOURCE, STALE_SWITCH, ClientLogs, client_log_files, load_xwd2png, read, sanitizer_report,
                         scaled_timeout, stale_check_file, stale_problems)

PICTURES = ("1-deal.png", "2-trick.png", "3-result.png")
USER = 10001
# The stand-in lobby seats the client here unless told otherwise.
CLIENT_CHAIR = 2
# The partner scenario: the banker at the client's right hand.
PARTNER_BANKER = 3
HOSTILE_KINDS = ("bad-frame", "oversize", "drop", "stall")
# What the client's log says about each fault, besides the lost link (1030:
# its request timed out).
HOSTILE_LOG = {
    "bad-frame": r"frame crc error",
    "oversize": r"packet length error",
    "drop": None,
    "stall": r"ProcoessRequest Faild,ReQuestid:(221080|223000),nResponse:1030",
}
LOST_LINK = r"the link to the game server is lost: \S"
# The rewritten records the client must refuse, with one log line each.
REFUSED_RECORDS = (211040, 211160, 211080, 211600, 211510, 211030, 211028, 211700, 211020, 211011, 404000, 211241)
# The rewritten records it takes and shows (the open hours without their
# periods).
SHOWN_RECORDS = (201210, 211200, 211137)
# The seat lists naming the client looking on at a chair, each refused.
LOOKER_REFUSED = (211028, 211700)
# The records sent among the rewritten ones that it takes as they are (its
# own leaving, before another player enters at its chair).
TAKEN_RECORDS = (211010,)
# A server box longer than any screen shows: the client shows its beginning,
# cut with "…" within the most a box takes (GBK bytes).
BOUNDED_RECORDS = (210530,)
BOX_TEXT_BYTES = 1024
# The line the table server's box repeats (its "\r\n" logged as a break).
BOX_LINE = "服务器通知：本桌将在十分钟后维护，请在本局结束后离开。\n"
SHOWN_BOX = re.compile(r"^message box shown \[[^\]\n]*\]: (.*)$", re.M)
HOSTILE_RECORD = re.compile(r"^hostile record: (\d+) \((.*)\) to chair (\d)$", re.M)
# The client's own time-outs after a fault: its notice counts down 30
# seconds, a request waits 5 and a stall holds the link 8 before it closes;
# with half a minute's margin for a slow machine.
ENDS_WITHIN = 30 + 5 + 8 + 30
STATE = re.compile(r"^state (\d+)\.(\d+)(?: \(chair (\d) (plays|passes)([\d ]*)\))?: (.*)$", re.M)
SETTLED = re.compile(r"^settled (\d+): (.*)$", re.M)
# The line the player types into the chat once the deal is over, and how the
# recording client traces a chat line it shows.
SAID = "e2e chat line 7"
CHAT = re.compile(r"^chat: view (.*); seats (.*)$", re.M)


def parse_states(text):
    """The state lines by (deal, move): the move (chair, played ids or None
    for a pass) where the line names it, and the compared part."""
    states = {}
    for m in STATE.finditer(text):
        move = None
        if m.group(3) is not None:
            move = (int(m.group(3)), m.group(5).split() if m.group(4) == "plays" else None)
        states[(int(m.group(1)), int(m.group(2)))] = (move, m.group(6).strip())
    return states


def fields(compared):
    """The compared part's fields: cards, last, turn, banker, friend."""
    out = {}
    for part in compared.split(";"):
        name, _, value = part.strip().partition(" ")
        out[name] = value
    return out


def check_states(server, trace):
    """The client's table against the server's after every move."""
    problems = []
    theirs = parse_states(server)
    ours = parse_states(trace)
    if not theirs:
        return ["the table server printed no state"]
    if not ours:
        return ["the client traced no state"]
    missing = sorted(set(theirs) - set(ours))
    if missing:
        problems.append("the client traced no state after %d of the server's %d moves (first %d.%d)"
                        % (len(missing), len(theirs), *missing[0]))
    extra = sorted(set(ours) - set(theirs))
    if extra:
        problems.append("the client traced moves the server did not make (first %d.%d)" % extra[0])
    last = max(theirs)
    differing = []
    for key in sorted(set(theirs) & set(ours)):
        want = fields(theirs[key][1])
        got = fields(ours[key][1])
        if key == last:
            # The deal's last play ends it: there is no next turn to agree on.
            want.pop("turn", None)
            got.pop("turn", None)
        if want != got:
            differing.append("%d.%d: server %s | client %s" % (key[0], key[1], theirs[key][1], ours[key][1]))
    if differing:
        problems.append("the client's table differs from the server's after %d moves:\n  %s"
                        % (len(differing), "\n  ".join(differing[:8])))
    tricks = sum(1 for _, compared in theirs.values() if fields(compared).get("last") == "-")
    print("check_play: %d moves (%d tricks) compared" % (len(theirs), tricks))
    return problems


def check_settlement(server, trace):
    problems = []
    theirs = dict(SETTLED.findall(server))
    ours = dict(SETTLED.findall(trace))
    if "1" not in theirs:
        return ["the table server settled no deal"]
    changes = re.search(r"score changes (-?\d+) (-?\d+) (-?\d+) (-?\d+)", theirs["1"])
    if not changes:
        problems.append("the server's settlement cannot be read: " + theirs["1"])
    elif sum(int(v) for v in changes.groups()) != 0:
        problems.append("the score changes do not add up to zero: " + theirs["1"])
    if "1" not in ours:
        problems.append("the client traced no settlement")
    elif ours["1"] != theirs["1"]:
        problems.append("the client's settlement differs from the server's:\n  server %s\n  client %s"
                        % (theirs["1"], ours["1"]))
    return problems


def check_next_base(server, trace):
    """The base a result announces for the next deal (the score base, or the
    silver base in a silver room) is the base the server plays that deal at,
    or, after the run's last deal, the one it says it would."""
    problems = []
    announced = re.findall(r"^next base (\d+): (score|silver) (-?\d+)$", trace, re.M)
    if not announced:
        return ["the client traced no announced next base"]
    bases = re.compile(r"score (-?\d+), silver (-?\d+)$")
    for deal, kind, value in announced:
        nxt = int(deal) + 1
        played = re.search(r"^deal %d base: (.*)$" % nxt, server, re.M)
        if played:
            source, line = "deal %d plays" % nxt, played.group(1)
        else:
            # The next-base lines in order, one after each deal over while
            # no deal runs: this deal's is the last one before the end.
            after = server.split("deal %s over\n" % deal, 1)
            waiting = re.search(r"^next base: (.*)$", after[1], re.M) if len(after) == 2 else None
            if not waiting:
                problems.append("the table server said nothing of deal %d's base" % nxt)
                continue
            source, line = "the server would play deal %d at" % nxt, waiting.group(1)
        m = bases.search(line)
        if not m:
            problems.append("the table server's bases cannot be read: " + line)
            continue
        want = int(m.group(1) if kind == "score" else m.group(2))
        if int(value) != want:
            problems.append("after deal %s the client announces a next %s base of %s, but %s %s"
                            % (deal, kind, value, source, want))
    return problems


def check_own_chat(trace):
    """The typed line came back from the server: the chat view ends with it
    and the bubble over the own seat (screen seat 0) shows it."""
    lines = [(view, seats.split("|")) for view, seats in CHAT.findall(trace)]
    if not lines:
        return ["the client showed no chat line after the player typed one (trace)"]
    view, seats = lines[-1]
    problems = []
    if not view.endswith(SAID):
        problems.append("the chat view's last line is %r, not the typed line" % view)
    if not seats or seats[0] != SAID:
        problems.append("the own seat shows %r over it, not the typed line" % (seats[0] if seats else None))
    return problems


def check_pictures(out, xwd2png):
    problems = []
    pixels = {}
    for name in PICTURES:
        path = os.path.join(out, name)
        if not os.path.exists(path):
            problems.append("no picture %s" % name)
            continue
        try:
            colours = xwd2png.colour_count(path)
            pixels[name] = xwd2png.read_png_pixels(path)[3]
        except (OSError, ValueError, xwd2png.DumpError) as error:
            problems.append("%s cannot be read: %s" % (name, error))
            continue
        if colours < xwd2png.MIN_COLOURS:
            problems.append("%s is blank (%d colours)" % (name, colours))
    names = sorted(pixels)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            if pixels[a] == pixels[b]:
                problems.append("the pictures %s and %s are the same" % (a, b))
    return problems


def check_seated(server, lobby):
    problems = []
    if not re.search(r"^posted 0x9105 \(game ready\)", lobby, re.M):
        problems.append("the client never announced itself to the lobby")
    if not re.search(r"^sent 1 \(init\) .*handled, result 1", lobby, re.M):
        problems.append("the client did not take the lobby's table data")
    if not re.search(r"^links: [1-9]", server, re.M):
        problems.append("the client never connected to the table server")
    if not re.search(r"^chair [0-3]: user %d sits down$" % USER, server, re.M):
        problems.append("the client did not sit down at the table")
    robots = set(re.findall(r"^chair ([0-3]): robot \d+$", server, re.M))
    if len(robots) < 3:
        problems.append("the other three chairs were not all robots (%s)" % sorted(robots))
    if not re.search(r"^deal 1 starts$", server, re.M):
        problems.append("no deal started")
    return problems


def check_partner(server):
    """The client, the banker's friend, never beat the banker's standing
    play with cards left in its hand."""
    problems = []
    states = parse_states(server)
    first = states.get((1, 1))
    if not first or fields(first[1]).get("banker") != str(PARTNER_BANKER):
        problems.append("the deal's banker is not chair %d: %s" % (PARTNER_BANKER, first and first[1]))
    settled = re.search(r"^settled 1: ", server, re.M)
    friend = [fields(c).get("friend") for _, c in states.values() if fields(c).get("friend") not in (None, "-")]
    if friend and friend[0] != str(CLIENT_CHAIR):
        problems.append("the revealed friend is chair %s, not the client's chair %d" % (friend[0], CLIENT_CHAIR))
    moves = re.findall(r"^client moves: (\d+) plays, (\d+) passes$", server, re.M)
    own = [s for s in states.values() if s[0] and s[0][0] == CLIENT_CHAIR]
    sent = sum(int(v) for v in moves[-1]) if moves else 0
    if not own:
        problems.append("the client's chair never moved")
    elif sent != len(own):
        problems.append("the client sent %d of its chair's %d moves itself (the server made the others)"
                        % (sent, len(own)))
    answers = 0
    beaten = []
    for (deal, n), (move, compared) in sorted(states.items()):
        if not move or move[0] != CLIENT_CHAIR:
            continue
        before = states.get((deal, n - 1))
        standing = fields(before[1]).get("last", "-") if before else "-"
        if standing.split(" ")[0] != str(PARTNER_BANKER):
            continue
        answers += 1
        cards_left = fields(compared).get("cards", "").split()
        if move[1] is not None and len(cards_left) == 4 and cards_left[CLIENT_CHAIR] != "0":
            beaten.append("%d.%d: over the banker's %s with %s" % (deal, n, standing, " ".join(move[1])))
    if answers == 0 and settled:
        problems.append("the client never moved over its partner's standing play: the deal checks nothing")
    if beaten:
        problems.append("the client beat its partner, the banker, %d times:\n  %s" % (len(beaten),
                                                                                   "\n  ".join(beaten)))
    print("check_play: the client answered its partner's standing play %d times" % answers)
    return problems


def check_hostile(kind, server, lobby, output, client_log, out, xwd2png):
    problems = []
    if not re.search(r"^hostile: %s to chair %d$" % (re.escape(kind), CLIENT_CHAIR), server, re.M):
        problems.append("the server's link to the client never turned hostile (%s)" % kind)
    ended = re.search(r"^play\.sh: the client ended by itself (\d+) s after the fault "
                      r"\(the stand-in lobby ended with (\d+)\)", output, re.M)
    if not ended:
        problems.append("the client did not end by itself")
    else:
        if int(ended.group(1)) > ENDS_WITHIN:
            problems.append("the client ended %s s after the fault, beyond its time-outs (%d s with a margin)"
                            % (ended.group(1), ENDS_WITHIN))
        if ended.group(2) != "0":
            problems.append("the client ended without its close notice to the lobby (the lobby ended with %s)"
                            % ended.group(2))
    if not re.search(LOST_LINK, client_log):
        problems.append("the client's log does not say the link was lost and what the player was told")
    if HOSTILE_LOG[kind] and not re.search(HOSTILE_LOG[kind], client_log):
        problems.append("the client's log does not name the fault (%s)" % HOSTILE_LOG[kind])
    shown = os.path.join(out, "4-hostile.png")
    dealt = os.path.join(out, "1-deal.png")
    try:
        if xwd2png.read_png_pixels(shown)[3] == xwd2png.read_png_pixels(dealt)[3]:
            problems.append("the screen after the fault is the deal's")
    except (OSError, ValueError, xwd2png.DumpError) as error:
        problems.append("the pictures of the fault cannot be read: %s" % error)
    return problems


def check_hostile_records(server, lobby, client_log, trace):
    """Every rewritten record refused with its log line, the second init
    data ignored, and only the true result taken."""
    problems = []
    sent = {}
    for record_id, what, chair in HOSTILE_RECORD.findall(server):
        if chair != str(CLIENT_CHAIR):
            problems.append("a rewritten record went to chair %s, not the client's" % chair)
        sent.setdefault(int(record_id), []).append(what)
    missing = sorted(set(REFUSED_RECORDS + SHOWN_RECORDS + BOUNDED_RECORDS + TAKEN_RECORDS) - set(sent))
    if missing:
        problems.append("the server sent no rewritten %s" % " ".join(str(i) for i in missing))
    for record_id in REFUSED_RECORDS:
        refused = len(re.findall(r"notification %d: [^\n]*; (?:ignored|refused)\b" % record_id, client_log))
        if refused < len(sent.get(record_id, [])):
            problems.append("the client refused %d of the %d rewritten %d records (%s)"
                            % (refused, len(sent[record_id]), record_id, "; ".join(sent[record_id])))
    for record_id in TAKEN_RECORDS:
        if re.search(r"notification %d: [^\n]*; (?:ignored|refused)\b" % record_id, client_log):
            problems.append("the client refused the %d it should take (%s)"
                            % (record_id, "; ".join(sent.get(record_id, []))))
    problems += check_bounded_box(lobby)
    if not re.search(r"notification 211137: period 0 \(-2147483648 to 2147483647\) is no time of day", client_log):
        problems.append("the client's log does not say it left the open hours' periods out")
    if len(re.findall(r"^sent 1 \(init\) .*handled, result 1", lobby, re.M)) != 2:
        problems.append("the stand-in lobby did not send its init data a second time")
    if not re.search(r"lobby init data again \(\d+ bytes\); ignored", client_log):
        problems.append("the client's log does not say it ignored the second init data")
    if re.search(r"^client ended|^copydata \d+ \(closed", lobby, re.M):
        problems.append("the client left the table")
    settled = re.findall(r"^settled ", trace, re.M)
    if len(settled) != 1:
        problems.append("the client took %d results, not the one true result" % len(settled))
    print("check_play: %d rewritten records sent" % sum(len(v) for v in sent.values()))
    return problems


def check_looker(server, lobby, client_log):
    """The client looked on at its chair through a whole deal, refused each
    seat list naming it with a log line, and never sat down or left."""
    problems = []
    if not re.search(r"^sent 1 \(init\) .*handled, result 1", lobby, re.M):
        problems.append("the client did not take the lobby's table data")
    if not re.search(r"^looker: user %d watches chair %d$" % (USER, CLIENT_CHAIR), server, re.M):
        problems.append("the client did not look on at chair %d" % CLIENT_CHAIR)
    if re.search(r"^chair [0-3]: user %d sits down$" % USER, server, re.M):
        problems.append("the client sat down")
    for line in ("deal 1 starts", "deal 1 over"):
        if not re.search(r"^%s$" % line, server, re.M):
            problems.append("the server's log lacks '%s'" % line)
    sent = {}
    for record_id, what, chair in HOSTILE_RECORD.findall(server):
        if chair != str(CLIENT_CHAIR):
            problems.append("a seat list went to chair %s, not the one the client watches" % chair)
        sent.setdefault(int(record_id), []).append(what)
    for record_id in LOOKER_REFUSED:
        if record_id not in sent:
            problems.append("the server sent the looker-on no %d" % record_id)
            continue
        refused = len(re.findall(r"notification %d: [^\n]*; (?:ignored|refused)\b" % record_id, client_log))
        if refused < len(sent[record_id]):
            problems.append("the client refused %d of the %d %d records (%s)"
                            % (refused, len(sent[record_id]), record_id, "; ".join(sent[record_id])))
    if re.search(r"^client ended|^copydata \d+ \(closed", lobby, re.M):
        problems.append("the client left the table")
    return problems


def check_bounded_box(lobby):
    """The server's box of 768 KB shown cut: its beginning and "…", no longer
    than a box takes (the client's log writes a break as "\\n")."""
    shown = [text.replace("\\n", "\n") for text in SHOWN_BOX.findall(lobby)]
    if len(shown) != 1:
        return ["the client showed %d server boxes, not the one it was sent" % len(shown)]
    text = shown[0]
    if not text.endswith("…"):
        return ["the oversized box does not show its cut: %r" % text[-40:]]
    size = len(text.encode("gbk", errors="replace"))
    if size > BOX_TEXT_BYTES:
        return ["the oversized box says %d bytes, more than a box takes" % size]
    kept = text[:-1]
    if not kept or kept != (BOX_LINE * (len(kept) // len(BOX_LINE) + 1))[:len(kept)]:
        return ["the oversized box does not show the text's beginning: %r" % text[:80]]
    return []


def check_log_place(out, client, started):
    """Where the play script gave the client a state directory of the run's
    own (and copied it to <out>/state), the client's run log is there and
    the run left no log beside the program."""
    state = os.path.join(out, "state")
    if not os.path.isdir(state):
        return []
    problems = []
    if "GameCore Start" not in read(os.path.join(state, "GameRun.log")):
        problems.append("no run log of the client in its state directory")
    program_dir = os.path.dirname(os.path.abspath(client))
    for name in os.listdir(program_dir):
        path = os.path.join(program_dir, name)
        if re.match(r"^Game(Run|\d{8})\.log$", name) and os.path.getmtime(path) >= started:
            problems.append("the client wrote %s beside itself" % name)
    return problems


def run_play(args, out, scenario, client, state_home):
    trace = os.path.join(out, "client-trace.txt")
    command = ["bash", os.path.join(SOURCE, "scripts", "play.sh"), "--headless", "--build-dir", args.build_dir,
               "--client", client, "--out", out, "--seed", "7", "--timeout", str(args.timeout)]
    if scenario == "partner":
        # Long grace: the client always moves before the server would.
        command += ["--server-arg", "--banker", "--server-arg", str(PARTNER_BANKER),
                    "--server-arg", "--friend", "--server-arg", str(CLIENT_CHAIR),
                    "--server-arg", "--grace", "--server-arg", "4000"]
    elif scenario == "hostile-records":
        command += ["--lobby-init-mid-deal", "--server-arg", "--hostile-records", "--server-arg", "all"]
    elif scenario == "hostile-looker":
        command += ["--server-arg", "--hostile-records", "--server-arg", "seats"]
    elif scenario.startswith("hostile-"):
        command += ["--until-client-ends", "--server-arg", "--hostile", "--server-arg", scenario[len("hostile-"):],
                    "--server-arg", "--grace", "--server-arg", "3000"]
    elif scenario == "deal":
        command += ["--say", SAID]
    command += ["--", "--user", str(USER), "--chair", str(CLIENT_CHAIR)]
    if scenario == "hostile-looker":
        command += ["--lookon", "1"]
    # The sanitizer build's programs are stopped by signals at the end:
    # their leak report at exit says nothing then.
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1", KBZN_TABLE_TRACE=trace,
               XDG_STATE_HOME=state_home)
    env[STALE_SWITCH] = stale_check_file(out)
    with subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace") as play:
        try:
            output, _ = play.communicate(timeout=args.timeout + 60)
            code = play.returncode
        except subprocess.TimeoutExpired:
            # SIGTERM lets the script stop what it started.
            play.terminate()
            output, _ = play.communicate(timeout=scaled_timeout(60))
            code = "time-out"
    print(output)
    return output, code, read(trace)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timeout", type=int, default=150)
    parser.add_argument("--scenario", default="deal",
                        choices=["deal", "partner", "hostile-records", "hostile-looker"]
                        + ["hostile-" + k for k in HOSTILE_KINDS])
    args = parser.parse_args()
    args.timeout = scaled_timeout(args.timeout)

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    client_path = os.path.join(args.build_dir, "client-path.txt")
    kbzn = read(client_path).strip() or os.path.join(args.build_dir, "game", "KbZn")
    client = os.path.join(os.path.dirname(kbzn), "recording-client")
    if not os.access(client, os.X_OK):
        print("FAILED: %s is not built" % client)
        return 1

    started = time.time() - 1
    state_home = tempfile.mkdtemp(prefix="kbzn-state-")
    os.environ["XDG_STATE_HOME"] = state_home
    # The play script may give the client a state directory of its run's
    # own and copy it to <out>/state at the end.
    copied = os.path.join(out, "state")
    logs = ClientLogs(client, copied)
    logs.mark()
    try:
        output, code, trace = run_play(args, out, args.scenario, client, state_home)
        client_log = logs.text()
        saved = os.path.join(out, "client-logs")
        os.makedirs(saved, exist_ok=True)
        for path in client_log_files(client, copied):
            shutil.copy(path, saved)
    finally:
        shutil.rmtree(state_home, ignore_errors=True)

    server = read(os.path.join(out, "server.log"))
    lobby = read(os.path.join(out, "lobby.log"))
    xwd2png = load_xwd2png()
    problems = [] if code == 0 else ["play.sh ended with %s" % code]
    if args.scenario != "hostile-looker":
        problems += check_seated(server, lobby)
    problems += check_log_place(out, client, started)
    if sanitizer_report(lobby):
        problems.append("a sanitizer report from the client (lobby.log)")
    problems += stale_problems(os.path.join(out, "stale-check.txt"))
    if args.scenario in ("deal", "hostile-records"):
        if not re.search(r"^deal 1 over$", server, re.M):
            problems.append("the deal did not end")
        problems += check_states(server, trace)
        problems += check_settlement(server, trace)
        problems += check_next_base(server, trace)
        problems += check_pictures(out, xwd2png)
        if args.scenario == "hostile-records":
            problems += check_hostile_records(server, lobby, client_log, trace)
        else:
            problems += check_own_chat(trace)
    elif args.scenario == "hostile-looker":
        problems += check_looker(server, lobby, client_log)
    elif args.scenario == "partner":
        if not re.search(r"^deal 1 over$", server, re.M):
            problems.append("the deal did not end")
        problems += check_partner(server)
        # Here the client sends its own moves: its table is held against
        # the server's as well.
        problems += check_states(server, trace)
        problems += check_settlement(server, trace)
    else:
        problems += check_hostile(args.scenario[len("hostile-"):], server, lobby, output, client_log, out, xwd2png)

    for problem in problems:
        print("FAILED: " + problem)
    if problems:
        for name in ("server.log", "lobby.log"):
            print("--- %s\n%s" % (name, read(os.path.join(out, name))[-3000:]))
        print("--- the client's logs\n%s" % client_log[-3000:])
        return 1
    print("e2e (%s): checked; pictures and logs in %s" % (args.scenario, out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
