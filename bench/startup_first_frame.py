#!/usr/bin/env python3
"""Start-up to the first frame: mirvo against less, on the same text.

Each program runs in a pseudo-terminal of 80x25 (TERM=xterm-256color). The
clock runs from the start of the process until the last line of text that
fits the first screen has been written to the terminal; then the program is
told to leave (F10, q) and reaped. The pseudo-terminal answers no query,
except in the "answered" runs, where it answers the device attributes query
as a terminal would. The viewer asks it only before its first graphics
screen, so a start on a picture page (the bundled emblem, till its key line
is written) is timed too, without and with an answer: the ratio shows that
the first frame does not wait for one. The text is one generated page of
numbered lines, compiled into a database for mirvo and written as a plain
file for less. Prints min, median and max per program, and the viewer's
time over less's; and the peak memory of each (VmHWM, read when the first
frame is there) with the viewer's over less's. Nothing fails on a figure.

    bench/startup_first_frame.py [BUILD_DIR] [RUNS]
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
LINES = 400


def text_lines():
    return [f"Line {i:04d}: the quick brown fox jumps over the lazy dog, page text for timing."
            for i in range(1, LINES + 1)]


DA_QUERY = b"\x1b[c"
DA_ANSWER = b"\x1b[?62;22c"  # what xterm answers: a VT220 with colour, no sixel


def peak_memory(pid):
    """The process's peak resident memory so far, in kB (None if gone)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_once(argv, marker, quit_keys, env, cwd, answer=False, peaks=None):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    start = time.perf_counter()
    seen = b""
    elapsed = None
    deadline = start + 10
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        if answer and DA_QUERY in seen:
            # A terminal answers the device attributes query at once.
            os.write(fd, DA_ANSWER)
            answer = False
        if marker in seen:
            elapsed = time.perf_counter() - start
            if peaks is not None:
                peaks.append(peak_memory(pid))
            break
    try:
        os.write(fd, quit_keys)
    except OSError:
        pass
    # Drain until the program has gone.
    end = time.perf_counter() + 5
    while time.perf_counter() < end:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                pass
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    return elapsed


def report(name, times):
    good = [t for t in times if t is not None]
    if not good:
        print(f"{name:12s} never showed its first frame")
        return
    ms = [t * 1000 for t in good]
    print(f"{name:12s} min {min(ms):7.1f} ms   median {statistics.median(ms):7.1f} ms   "
          f"max {max(ms):7.1f} ms   ({len(good)} runs)")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    mirvo = os.path.abspath(os.path.join(build, "bin", "mirvo"))
    mirvoc = os.path.abspath(os.path.join(build, "bin", "mirvoc"))
    less = "/usr/bin/less"
    with tempfile.TemporaryDirectory() as work:
        lines = text_lines()
        with open(os.path.join(work, "page.txt"), "w") as out:
            out.write("\n".join(lines) + "\n")
        # The same page twice: as it opens by default (with the zoom of the
        # opening transition), and with the zoom switched off.
        databases = {}
        for name, extra in (("mirvo", ""), ("no-zoom", "@set DisableZoom = 1\n")):
            source = os.path.join(work, name + ".mvs")
            with open(source, "w") as out:
                out.write("@title Timing\n" + extra + "@page Timing\n@as home\n" +
                          "\n".join(lines) + "\n")
            databases[name] = os.path.join(work, name + ".qdb")
            subprocess.run([mirvoc, "--quiet", source, "-o", databases[name]], check=True)
        emblem = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "manuals",
                              "tour-emblem.png")
        shutil.copy(emblem, os.path.join(work, "emblem.png"))
        picture = os.path.join(work, "picture.qdb")
        with open(os.path.join(work, "picture.mvs"), "w") as out:
            out.write("@title Picture\n@page Picture start\n@as home\n"
                      "@picture emblem.png at CC\nThe emblem.\n")
        subprocess.run([mirvoc, "--quiet", os.path.join(work, "picture.mvs"), "-o", picture],
                       check=True)
        home = os.path.join(work, "home")
        os.mkdir(home)
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8",
               "TERM": "xterm-256color", "LESSHISTFILE": "-", "MIRVO_DATA_DIR": empty}
        # The window shows the page's text rows between the frame's borders:
        # the last one on the first screen is line ROWS - 4 (menu bar, title
        # border, bottom border, button bar); less shows ROWS - 1 lines.
        mirvo_marker = f"Line {ROWS - 4:04d}:".encode()
        less_marker = f"Line {ROWS - 1:04d}:".encode()
        picture_marker = b"Press any key to continue..."
        times = {"mirvo": [], "no-zoom": [], "answered": [], "picture": [],
                 "pic-answered": [], "less": []}
        peaks = {"mirvo": [], "less": []}
        for _ in range(runs):
            for name, database in databases.items():
                times[name].append(run_once([mirvo, "/M=" + database], mirvo_marker,
                                            b"\x1b[21~", env, empty,
                                            peaks=peaks["mirvo"] if name == "mirvo" else None))
            # The same start with a terminal that answers the device
            # attributes query: a start that is not answered (the runs above)
            # must not wait for it.
            times["answered"].append(run_once([mirvo, "/M=" + databases["no-zoom"]],
                                              mirvo_marker, b"\x1b[21~", env, empty, True))
            # The first graphics screen asks; its frame must not wait either.
            for name, answer in (("picture", False), ("pic-answered", True)):
                times[name].append(run_once([mirvo, "/M=" + picture], picture_marker, b"xx",
                                            env, empty, answer))
            times["less"].append(run_once([less, os.path.join(work, "page.txt")], less_marker,
                                          b"q", env, empty, peaks=peaks["less"]))
        print(f"start-up to the first frame, {COLUMNS}x{ROWS}, a {LINES}-line page:")
        for name, measured in times.items():
            report(name, measured)
        unanswered = [t for t in times["no-zoom"] if t is not None]
        answered = [t for t in times["answered"] if t is not None]
        if unanswered and answered:
            print(f"no-zoom without an answer / with one: "
                  f"{statistics.median(unanswered) / statistics.median(answered):.2f}x (median)")
        unanswered = [t for t in times["picture"] if t is not None]
        answered = [t for t in times["pic-answered"] if t is not None]
        if unanswered and answered:
            print(f"picture without an answer / with one: "
                  f"{statistics.median(unanswered) / statistics.median(answered):.2f}x (median)")
        unanswered = [t for t in times["no-zoom"] if t is not None]
        peer = [t for t in times["less"] if t is not None]
        if unanswered and peer:
            print(f"no-zoom / less: {statistics.median(unanswered) / statistics.median(peer):.2f}x "
                  f"(median), {min(unanswered) / min(peer):.2f}x (fastest)")
        viewer = [p for p in peaks["mirvo"] if p]
        other = [p for p in peaks["less"] if p]
        if viewer and other:
            print(f"peak memory at the first frame: mirvo {statistics.median(viewer) / 1024:.2f} MB, "
                  f"less {statistics.median(other) / 1024:.2f} MB, mirvo / less "
                  f"{statistics.median(viewer) / statistics.median(other):.2f}x (median)")


if __name__ == "__main__":
    main()
