#!/usr/bin/env python3
"""Reads a wineserver request log (wineserver -d1, each line after its time in milliseconds, as
bench/install/trace writes it) and reports on one program run in it: the program is the process
whose command line contains PROGRAM, with every process it started and theirs.

  server_log.py LOG PROGRAM [LINES]    requests by kind, by process, by phase of the run and
                                       by script line; LINES: the script's lines (lines.txt of
                                       suite_plan: "index TAB unit TAB line"), for the lines'
                                       units and texts
  server_log.py LOG PROGRAM --requests the program's own requests one a line: its time from the
                                       program's start, the request and the name it names, if
                                       any (to follow a phase request by request)

The phases of a run start at its first request that names a marker (below): a file, a registry
key or value the run opens, makes or writes. A request's time is when its line reached the log;
the time from one request of the run to the next counts to the phase of the first, so a phase's
time is the program's work and waits in it, and that of the processes it started then (counted
apart under their names). By script: the same for the lines of each unit of the script, a
line's requests being those from the first that names its journal value to the next line's.
"""
import collections
import re
import sys

# (phase, pattern searched in the request line of the program's own process), in the order a
# run passes them. A marker that never matches leaves its phase out; one that matches before an
# earlier marker is not used.
PHASES = [
    ("start-up", None),  # loading, the system's settings, the command line, the checks
    ("signature", r'^create_file\(.*name=L"[^"]*\\CustomRes\.dll"'),
    ("windows", r"^create_window\("),  # the main form and its wizard
    ("package load", r'^create_file\(.*name=L"[^"]*\\Setup\.bin"'),  # its loader thread starts
    ("page walk", r'^create_key\(.*name=L"[^"]*\\VEMK\\Installer\\'),  # the journal's first note
    ("scripts", r'name=L"(?!999999)\d{6}(-[a-z]+)?"'),  # the journal value of a line
    ("program copies", r'name=L"999999'),
    # written (create_key), or opened to be deleted (DELETE access)
    ("uninstall entry", r'^(create_key\(|open_key\(.*access=00010000).*name=L"[^"]*CurrentVersion\\Uninstall\\[^"]+"'),
    # the journal deleted, from the product's key down
    ("journal removal", r'^open_key\(.*name=L"[^"]*\\VEMK\\Installer\\[^"\\]+"'),
    ("closing", r"^post_quit_message\("),  # the windows destroyed
    ("end", r"^terminate_process\("),
]
# The floor's: its start-up, its operations from the plan's reading on, its end.
FLOOR_PHASES = [
    ("start-up", None),
    ("operations", r'^create_file\(.*name=L"[^"]*\.plan"'),
    ("end", r"^terminate_process\("),
]
# A script line's requests: from the first that names its journal value to the first that names
# another line's.
LINE_NOTE = re.compile(r'name=L"(?!999999)(\d{6})(?:-[a-z]+)?"')

LINE = re.compile(r"^(?P<ms>[0-9.]+) (?P<thread>[0-9a-f]{4}): (?P<request>[a-z_0-9]+)(?P<rest>\(.*)$")
NAME = re.compile(r'(?:name|filename)=L"((?:[^"\\]|\\.)*)"')


def unescape(text):
    """The text of a string as the server's log writes it (backslash escapes)."""
    return re.sub(r"\\(.)", r"\1", text)


class TRun:
    """The requests of the program's process and of the processes it started, in log order."""

    def __init__(self, program):
        self.program = program
        self.process_of = {}  # thread id -> process id
        self.name_of = {}  # process id -> program name (its command line's first word)
        self.parent_of = {}  # process id -> process id of the process that started it
        self.pending = {}  # thread -> command line of its new_process request awaiting the reply
        self.root = None
        self.requests = []  # (ms, process, request, text) of the run's processes

    def in_run(self, process):
        while process is not None:
            if process == self.root:
                return True
            process = self.parent_of.get(process)
        return False

    def started(self, thread, cmd, reply):
        pid = re.search(r"pid=([0-9a-f]+)", reply)
        if not pid:
            return
        pid = pid.group(1)
        word = cmd[1:].split('"')[0] if cmd.startswith('"') else cmd.split(" ")[0]
        self.name_of[pid] = word.split("\\")[-1].lower()
        self.parent_of[pid] = self.process_of.get(thread)
        if self.root is None and self.program.lower() in cmd.lower():
            self.root = pid

    def feed(self, ms, thread, request, rest):
        reply = rest.startswith("() = ")
        if request == "new_process":
            if reply:
                self.started(thread, self.pending.pop(thread, ""), rest)
            else:
                cmd = re.search(r'cmdline=L"((?:[^"\\]|\\.)*)"', rest)
                self.pending[thread] = unescape(cmd.group(1)) if cmd else ""
        elif request == "init_first_thread" and reply:
            ids = re.search(r"pid=([0-9a-f]+), tid=([0-9a-f]+)", rest)
            if ids:
                self.process_of[ids.group(2)] = ids.group(1)
        elif request == "new_thread" and reply:
            tid = re.search(r"tid=([0-9a-f]+)", rest)
            if tid and thread in self.process_of:
                self.process_of[tid.group(1)] = self.process_of[thread]
        if reply:
            return
        process = self.process_of.get(thread)
        if self.root is not None and self.in_run(process):
            self.requests.append((ms, process, request, request + rest))


def read(path, program):
    run = TRun(program)
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            m = LINE.match(line.rstrip("\n"))
            if m:
                run.feed(float(m.group("ms")), m.group("thread"), m.group("request"), m.group("rest"))
    if not run.requests:
        sys.exit(f"server_log.py: no process of {program!r} in {path}")
    return run


def tag(run, marks):
    """Each request's phase by the markers (the first one's name before any matches), and the
    phases' start times. A marker is (name, pattern); only the program's own requests match."""
    marks = [(name, re.compile(pattern) if pattern else None) for name, pattern in marks]
    current, starts, tagged = 0, {}, []
    for ms, process, request, text in run.requests:
        if process == run.root:
            for i in range(current + 1, len(marks)):
                if marks[i][1].search(unescape(text)):
                    current = i
                    break
        starts.setdefault(marks[current][0], ms)
        tagged.append(marks[current][0])
    return tagged, starts


def line_phases(run, phases):
    """Each request's script line (None outside the lines and outside the phase of the
    scripts) and the lines' start times."""
    current, starts, tagged = None, {}, []
    for (ms, process, request, text), phase in zip(run.requests, phases):
        if phase != "scripts":
            current = None
        elif process == run.root:
            note = LINE_NOTE.search(text)
            current = int(note.group(1)) if note else current
        if current is not None:
            starts.setdefault(current, ms)
        tagged.append(current)
    return tagged, starts


def print_table(run, title, tagged, order, label=str, limit=None):
    """Per phase: its time (each request's time to the next request of the run counts to the
    request's phase), its own requests and its children's, the most frequent kinds."""
    times = collections.Counter()
    for (ms, *_), (following, *_), key in zip(run.requests, run.requests[1:], tagged):
        times[key] += following - ms
    rows = []
    for key in order:
        mine = collections.Counter(r[2] for r, t in zip(run.requests, tagged) if t == key and r[1] == run.root)
        others = sum(1 for r, t in zip(run.requests, tagged) if t == key and r[1] != run.root)
        rows.append((times[key], key, mine, others))
    if limit:
        rows = sorted(rows, key=lambda row: -row[0])[:limit]
    print(f"\n{title}")
    for ms, key, mine, others in rows:
        top = ", ".join(f"{k} {v}" for k, v in mine.most_common(4))
        print(f"  {label(key):34.34s} {ms:7.1f} ms {sum(mine.values()):6d}{f' +{others:<5d}' if others else '       '} {top}")


def report(run, script):
    own = [r[2] for r in run.requests if r[1] == run.root]
    span = run.requests[-1][0] - run.requests[0][0]
    print(f"{run.name_of[run.root]}: {len(own)} requests of its own, {span:.0f} ms from its first to its last")
    print("\nIts requests by kind (those of at least 1%):")
    for kind, n in collections.Counter(own).most_common():
        if n * 100 < len(own):
            break
        print(f"  {n:6d}  {100.0 * n / len(own):5.1f}%  {kind}")
    children = collections.Counter(run.name_of.get(r[1], r[1]) for r in run.requests if r[1] != run.root)
    count = collections.Counter(run.name_of[p] for p in run.name_of if p != run.root and run.in_run(p))
    if children:
        print("\nThe processes it started (requests, processes):")
        for name, n in children.most_common():
            print(f"  {n:6d}  {count[name]:3d}  {name}")
    tagged, starts = tag(run, PHASES if run.name_of[run.root] == "setup.exe" else FLOOR_PHASES)
    print_table(run, "By phase (ms; own requests +children's; the most frequent):", tagged, sorted(starts, key=starts.get))
    tagged, starts = line_phases(run, tagged)
    if not starts:
        return
    unit = lambda i: script.get(i, ("?", ""))[0] if i is not None else None
    by_unit = [unit(t) for t in tagged]
    units = list(dict.fromkeys(unit(i) for i in sorted(starts, key=starts.get)))
    print_table(run, "By script (the lines of each unit):", by_unit, units)
    print_table(run, "The 12 slowest lines:", tagged, list(starts),
                label=lambda i: f"{i:3d} {script.get(i, ('', '?'))[1]}", limit=12)


def read_script(path):
    script = {}
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            index, unit, body = (line.rstrip("\r\n").split("\t", 2) + ["", ""])[:3]
            if index.isdigit():
                script[int(index)] = (unit, body)
    return script


def print_requests(run):
    begin = run.requests[0][0]
    for ms, process, request, text in run.requests:
        if process == run.root:
            name = NAME.search(text)
            print(f"{ms - begin:9.1f} {request}{' ' + unescape(name.group(1)) if name else ''}")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    run = read(sys.argv[1], sys.argv[2])
    if len(sys.argv) == 4 and sys.argv[3] == "--requests":
        print_requests(run)
    else:
        report(run, read_script(sys.argv[3]) if len(sys.argv) == 4 else {})


if __name__ == "__main__":
    main()
