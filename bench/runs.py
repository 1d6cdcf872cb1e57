# What the bench scripts share: finding the game binary, running it headless or in a window on
# a private Xvfb display, and reading a run's peak memory, log lines and report.
import json
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The screen a phone-shaped 540x960 window fits on.
SCREEN = "600x1000x24"


def find_binary(given):
    """The game binary: --binary, else the Release build's, else the default build's."""
    candidates = [given] if given else [os.path.join(ROOT, "build-rel/bin/stackserve"),
                                        os.path.join(ROOT, "build/bin/stackserve")]
    for path in candidates:
        if path and os.access(path, os.X_OK):
            return path
    raise SystemExit("no game binary at " + " or ".join(c for c in candidates if c) +
                     ": build it (cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release "
                     "&& cmake --build build-rel) or pass --binary")


def fresh_folder(prefix="stackserve-bench-"):
    return tempfile.mkdtemp(prefix=prefix)


def copy_folder(source):
    target = fresh_folder()
    shutil.rmtree(target)
    shutil.copytree(source, target, ignore=shutil.ignore_patterns("stackserve.lock"))
    return target


def median(values):
    return statistics.median(values) if values else float("nan")


class Display:
    """A private Xvfb server on a display it picks itself; closed with the `with` block."""

    def __enter__(self):
        if shutil.which("Xvfb") is None:
            raise SystemExit("Xvfb is missing: apt-get install xvfb")
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as chosen:
            number = chosen.readline().strip()
        if not number:
            self.server.kill()
            raise SystemExit("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait()


class Run:
    """One run of the game: its output, exit code, peak RSS (MB), the RSS samples ([wall
    seconds, MB]) taken while it ran and, at the highest sample, its split (MB) into anonymous
    memory (heap, the GL driver's own buffers), shared memory (in the window, the images the
    software driver presents through) and mapped files (code of the libraries, llvmpipe's LLVM
    among them)."""

    def __init__(self, code, stdout, stderr, peak_mb, samples, wall, splits):
        self.code, self.stdout, self.stderr = code, stdout, stderr
        self.peak_mb, self.wall = peak_mb, wall
        self.samples = [(at, mb) for at, mb in samples]
        highest = max(range(len(samples)), key=lambda index: samples[index][1], default=None)
        split = splits[highest] if highest is not None else {}
        self.anon_mb, self.file_mb = split.get("RssAnon:", 0.0), split.get("RssFile:", 0.0)
        self.shared_mb = split.get("RssShmem:", 0.0)

    def report(self):
        for line in reversed(self.stdout.splitlines()):
            if line.startswith("{\"scene\""):
                return json.loads(line)
        raise SystemExit("the run printed no report (exit %d):\n%s" % (self.code, self.stderr[-2000:]))

    def log_lines(self, prefix):
        return [line.split("] ", 1)[-1] for line in self.stderr.splitlines()
                if line.split("] ", 1)[-1].startswith(prefix)]


def run_game(binary, arguments, display=None, wall_seconds=None, until=None, sample_every=0.1):
    """Runs the game and waits for it. In a window (display given) it runs until wall_seconds
    have passed or `until(stderr so far)` holds, then is asked to quit as a closed window is
    (SIGTERM: SDL turns it into a quit, so the game saves and reports)."""
    environment = dict(os.environ, SDL_AUDIODRIVER="dummy",
                       LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
    if display is not None:
        environment.update(SDL_VIDEODRIVER="x11", DISPLAY=display)
    else:
        environment.setdefault("SDL_VIDEODRIVER", "offscreen")
    out_file = tempfile.TemporaryFile(mode="w+")
    err_file = tempfile.TemporaryFile(mode="w+")
    start = time.monotonic()
    process = subprocess.Popen([binary] + arguments, env=environment, stdout=out_file,
                               stderr=err_file)
    samples, splits = [], []
    stop = threading.Event()

    def sample():
        while not stop.is_set():
            try:
                with open("/proc/%d/status" % process.pid) as status:
                    fields = dict(line.split()[:2] for line in status if line.startswith(
                        ("VmRSS:", "RssAnon:", "RssFile:", "RssShmem:")))
            except (OSError, ValueError):
                return
            if "VmRSS:" in fields:
                samples.append((time.monotonic() - start, int(fields["VmRSS:"]) / 1024))
                splits.append({key: int(value) / 1024 for key, value in fields.items()})
            stop.wait(sample_every)

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    asked_to_quit = False
    while True:
        # os.wait4 gives this process's own peak RSS (ru_maxrss, kB), not a descendant's.
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            break
        elapsed = time.monotonic() - start
        if display is not None and not asked_to_quit:
            err_file.seek(0)
            if (wall_seconds is not None and elapsed >= wall_seconds) or \
                    (until is not None and until(err_file.read())):
                process.send_signal(signal.SIGTERM)
                asked_to_quit = True
        time.sleep(0.05)
    wall = time.monotonic() - start
    stop.set()
    sampler.join()
    process.returncode = os.waitstatus_to_exitcode(status)
    out_file.seek(0)
    err_file.seek(0)
    return Run(process.returncode, out_file.read(), err_file.read(), usage.ru_maxrss / 1024,
               samples, wall, splits)
