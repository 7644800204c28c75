#!/usr/bin/env python3
# Output throughput of the resident shell beside a raw pseudo-terminal and tmux, and the hot key during a flood.
"""Output throughput of the resident shell: raw pty, tmux and mirvo /I.

Each run cats the same generated text file (SIZE_MB megabytes of lines of
words) in bash, timed by bash itself ({ time cat FILE; } 2>TIMEFILE), on a
pseudo-terminal of 120x40 whose master this script drains as fast as it
can:

- raw:   bash straight on the pseudo-terminal;
- tmux:  a tmux client on the pseudo-terminal, bash in its pane;
- mirvo: `mirvo /I` on the pseudo-terminal, left with F10 to go resident,
         bash as its shell.

Beside each time it takes the CPU time the program between cat's terminal
and this script's used meanwhile (tmux's server and client, mirvo with its
threads), which the machine's other load does not change much.

It then measures the hot key during a flood: in mirvo's shell
`yes | head -c 50000000` runs, Alt+H is sent, and the times until the
viewer takes the terminal and until its page shows are taken; F10 closes
it again. Prints each figure (min and median of RUNS), the ratios
mirvo/raw and mirvo/tmux (of the medians and of the minima), and the
latencies. Nothing fails on a time.

    bench/resident_throughput.py BUILD_DIR [SIZE_MB] [RUNS]
"""
import os
import random
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import fcntl

ROWS, COLUMNS = 40, 120
WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()
FLOOD_BYTES = 50000000
# What is kept of the output between reads, to find a marker that two
# reads cut in half (each read is looked at whole, with this before it).
TAIL_BYTES = 4096
# The home page's title, once the pop-up has drawn its first screen.
POPUP_TITLE = b"Using the Mirvo viewer"
# What the terminal face writes when a pop-up takes the terminal back.
POPUP_MARKER = b"\x1b[?1016l"


def make_text(path, megabytes):
    rng = random.Random(1)
    target = megabytes * 1024 * 1024
    with open(path, "w") as out:
        written = 0
        while written < target:
            line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 16)))[:118] + "\n"
            out.write(line)
            written += len(line)


class Terminal:
    """A pseudo-terminal whose master is read and thrown away."""

    def __init__(self, argv, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                        start_new_session=True,
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.tail = b""
        self.window = b""  # the last read, with the tail before it

    def drain(self, seconds, until=None):
        """Reads for up to `seconds`; stops early when `until` (a function of
        the last bytes read) says so. Returns the time it stopped."""
        deadline = time.perf_counter() + seconds
        while True:
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if ready:
                try:
                    chunk = os.read(self.master, 1 << 16)
                except OSError:
                    return None
                if not chunk:
                    return None
                if until is None:
                    continue  # only drained: nothing kept, so as not to slow the reading
                self.window = self.tail + chunk
                self.tail = self.window[-TAIL_BYTES:]
                if until(self.window):
                    return time.perf_counter()
            elif until is not None and until(self.tail):
                return time.perf_counter()

    def quiet(self, seconds=0.4, limit=10):
        """Drains until nothing came for `seconds`."""
        end = time.perf_counter() + limit
        while time.perf_counter() < end:
            ready, _, _ = select.select([self.master], [], [], seconds)
            if not ready:
                return
            try:
                if not os.read(self.master, 1 << 16):
                    return
            except OSError:
                return

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.master)


def wait_file(term, path, seconds=120):
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        term.drain(0.05)
        try:
            with open(path) as f:
                text = f.read().strip()
            if text:
                return float(text)
        except (OSError, ValueError):
            pass
    raise RuntimeError("no time came back in " + path)


def timed_command(text, timefile):
    return ("TIMEFORMAT=%R; { time cat " + text + " ; } 2>" + timefile + ".part; mv " + timefile
            + ".part " + timefile)


def cpu_seconds(pid):
    """User and system time of a process, all its threads, so far."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, IndexError):
        return 0.0


def run_raw(text, timefile, env):
    term = Terminal(["bash", "--norc", "--noprofile", "-c", timed_command(text, timefile)], env)
    seconds = wait_file(term, timefile)
    term.quiet(0.1)
    term.close()
    return seconds, 0.0  # nothing in between


def run_tmux(text, timefile, env):
    name = "mirvo-bench-%d" % os.getpid()
    term = Terminal(["tmux", "-L", name, "-f", "/dev/null", "new-session", "-x", str(COLUMNS),
                     "-y", str(ROWS), "bash --norc --noprofile -c '%s; exec sleep 60'"
                     % timed_command(text, timefile)], env)
    try:
        seconds = wait_file(term, timefile)
        term.quiet(0.3, 5)
        server = subprocess.run(["tmux", "-L", name, "display-message", "-p", "#{pid}"], env=env,
                                capture_output=True, text=True).stdout.strip()
        cpu = cpu_seconds(term.process.pid) + (cpu_seconds(int(server)) if server else 0.0)
    finally:
        subprocess.run(["tmux", "-L", name, "kill-server"], env=env, stderr=subprocess.DEVNULL)
        term.close()
    return seconds, cpu


def start_resident(mirvo, env):
    term = Terminal([mirvo, "/I"], env)
    term.quiet(0.5)  # the first viewer session is up
    term.send(b"\x1b[21~")  # F10: go resident, the shell starts
    term.quiet(0.5)
    return term


def run_mirvo(mirvo, text, timefile, env):
    term = start_resident(mirvo, env)
    before = cpu_seconds(term.process.pid)
    term.send((timed_command(text, timefile) + "\r").encode())
    seconds = wait_file(term, timefile)
    term.quiet(0.3, 5)
    cpu = cpu_seconds(term.process.pid) - before
    term.send(b"exit\r")
    term.quiet(0.2, 5)
    term.close()
    return seconds, cpu


def hot_key_latency(mirvo, env, flood_bytes):
    term = start_resident(mirvo, env)
    # The marker is split in the command, so that only the output shows it.
    term.send(("yes | head -c %d; echo FLOOD''-END\r" % flood_bytes).encode())
    term.drain(0.4)  # the flood is under way
    sent = time.perf_counter()
    term.send(b"\x1bh")  # Alt+H
    shown = term.drain(10, lambda tail: POPUP_MARKER in tail)
    drawn = None
    if shown is not None:
        # The shell is held while the viewer is up: what comes is the viewer.
        after = term.window[term.window.find(POPUP_MARKER):]
        if POPUP_TITLE in after:
            drawn = shown
        else:
            term.tail = after[-TAIL_BYTES:]
            drawn = term.drain(10, lambda tail: POPUP_TITLE in tail)
    latency = None if drawn is None else (shown - sent, drawn - sent)
    term.quiet(0.3)
    term.send(b"\x1b[21~")  # F10 leaves the viewer; the flood goes on
    term.drain(120, lambda tail: b"FLOOD-END\r\n" in tail)
    term.send(b"exit\r")
    term.quiet(0.2, 5)
    term.close()
    return latency


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    mirvo = os.path.join(build, "bin", "mirvo")
    if not os.access(mirvo, os.X_OK) or shutil.which("tmux") is None or shutil.which("bash") is None:
        print("resident_throughput: needs %s, tmux and bash" % mirvo)
        return 0
    work = tempfile.mkdtemp(prefix="mirvo-bench-")
    try:
        text = os.path.join(work, "text")
        make_text(text, megabytes)
        env = {"PATH": "/usr/bin:/bin", "HOME": work, "LANG": "C.UTF-8", "TERM": "xterm-256color",
               "SHELL": shutil.which("bash"), "PS1": "$ ", "XDG_CONFIG_HOME": work,
               "MIRVOINIT": work}
        figures = {"raw": [], "tmux": [], "mirvo": []}
        cpu = {"raw": [], "tmux": [], "mirvo": []}
        for run in range(runs):
            for kind in figures:
                timefile = os.path.join(work, "time-%s-%d" % (kind, run))
                if kind == "raw":
                    seconds, used = run_raw(text, timefile, env)
                elif kind == "tmux":
                    seconds, used = run_tmux(text, timefile, env)
                else:
                    seconds, used = run_mirvo(mirvo, text, timefile, env)
                figures[kind].append(seconds)
                cpu[kind].append(used)
        print("cat of %d MB at %dx%d, %d runs (seconds, min / median; the CPU time of what is"
              " between cat's terminal and this one, median):" % (megabytes, COLUMNS, ROWS, runs))
        medians = {}
        for kind, values in figures.items():
            medians[kind] = statistics.median(values)
            print("  %-6s %7.3f / %7.3f   %6.1f MB/s   CPU %.2f s" % (
                kind, min(values), medians[kind], megabytes / max(medians[kind], 1e-9),
                statistics.median(cpu[kind])))
        least = {kind: min(values) for kind, values in figures.items()}
        for peer in ("raw", "tmux"):
            print("  mirvo / %-4s %.2f (of the medians), %.2f (of the minima)"
                  % (peer, medians["mirvo"] / max(medians[peer], 1e-9),
                     least["mirvo"] / max(least[peer], 1e-9)))
        latency = hot_key_latency(mirvo, env, FLOOD_BYTES)
        if latency is None:
            print("  Alt+H during yes | head -c %d: the pop-up did not show" % FLOOD_BYTES)
        else:
            print("  Alt+H during yes | head -c %d: the viewer takes the terminal after %.0f ms,"
                  " its page shows after %.0f ms" % (FLOOD_BYTES, latency[0] * 1000,
                                                     latency[1] * 1000))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
