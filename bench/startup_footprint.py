#!/usr/bin/env python3
"""The built game's start in a real X window (Xvfb 1024x768x24 with openbox), from a fresh copy of
its runtime folder and a fresh HOME, with SDL_AUDIODRIVER=dummy:
  start CPU   the game's CPU (its own and its reaped children's) until the start menu is on the
              screen, read at the first screen grab that shows the menu as it settled
  peak RSS    VmHWM of the game with the menu up, and again 4 s into the demonstration
  GL mapped   how many of the game's mappings are of a GL driver (libLLVM, swrast, *_dri,
              libGLX_mesa), and its thread count, with the menu up
  syscalls    with --strace: the folder opens (openat with O_DIRECTORY), folder reads
              (getdents64) and stat calls up to the start menu, counted in a separate run under
              strace, whose own slowness does not matter to counts
Usage: startup_footprint.py RUNTIME_FOLDER [--runs N] [--strace] [--keep-folder DIR]
  --keep-folder runs every start in DIR (copied once): what a player's later starts see.
Screen grabs need python3-xlib (Debian's python3-xlib); without, ImageMagick's import is used,
which makes the start figure coarser. CPU figures vary with the machine's load; counts do not."""
import argparse, os, re, shutil, statistics, subprocess, sys, tempfile, time

W, H = 1024, 768
HZ = os.sysconf('SC_CLK_TCK')
GL_LIBRARY = re.compile(r'libLLVM|swrast|_dri\.so|libGLX_mesa|libgallium')


def cpu_seconds(pid):
    try:
        fields = open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()
        return sum(int(x) for x in fields[11:15]) / HZ
    except (OSError, IndexError):
        return None


def status_field(pid, name):
    try:
        for line in open('/proc/%d/status' % pid):
            if line.startswith(name + ':'):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def gl_mappings(pid):
    try:
        names = {line.split()[-1] for line in open('/proc/%d/maps' % pid) if '/' in line}
    except OSError:
        return 0
    return sum(1 for name in names if GL_LIBRARY.search(name))


class Screen:
    """Grabs every 8th pixel of every 8th row of the root window."""

    def __init__(self, display):
        self.display_name = display
        self.d = None
        try:
            from Xlib import display as xdisplay, X
            self.X = X
            self.d = xdisplay.Display(display)
            self.root = self.d.screen().root
        except ImportError:
            pass

    def grab(self):
        if self.d is not None:
            data = self.root.get_image(0, 0, W, H, self.X.ZPixmap, 0xffffffff).data
            return [data[(y * W + x) * 4:(y * W + x) * 4 + 3] for y in range(0, H, 8)
                    for x in range(0, W, 8)]
        rgb = subprocess.run(['import', '-display', self.display_name, '-window', 'root',
                              '-depth', '8', 'rgb:-'], capture_output=True).stdout
        if len(rgb) < W * H * 3:
            return None
        return [rgb[(y * W + x) * 3:(y * W + x) * 3 + 3] for y in range(0, H, 8)
                for x in range(0, W, 8)]


def share_changed(a, b):
    return sum(1 for x, y in zip(a, b) if x != y) / max(1, len(a))


def wait_for_menu(screen, pid, blank, limit=30.0):
    """CPU seconds at the first grab of the start menu, and when that was: the menu is the second
    picture that holds (almost unchanged) for a second, the init screen being the first. None
    when none came."""
    frames = []  # (time, cpu, picture)
    held = []  # the pictures that held, by their first frame
    started = time.time()
    while time.time() - started < limit:
        picture = screen.grab()
        now, cpu = time.time(), cpu_seconds(pid)
        if picture is None or cpu is None:
            time.sleep(0.03)
            continue
        frames.append((now, cpu, picture))
        last_second = [f for f in frames if now - f[0] <= 1.0]
        if (now - last_second[0][0] < 0.9 or share_changed(picture, blank) < 0.1 or
                any(share_changed(f[2], picture) >= 0.03 for f in last_second)):
            continue
        if held and share_changed(held[-1][2], picture) < 0.1:
            continue
        # The first frame of the run of frames that already showed this picture.
        at = len(frames) - 1
        while at > 0 and share_changed(frames[at - 1][2], picture) < 0.03:
            at -= 1
        held.append(frames[at])
        if len(held) == 2:
            return held[1][1], held[1][0] - started
    return None, None


def free_display():
    for number in range(70, 100):
        if not os.path.exists('/tmp/.X%d-lock' % number):
            return ':%d' % number
    raise RuntimeError('no free X display number')


def start_x(display):
    server = subprocess.Popen(['Xvfb', display, '-screen', '0', '%dx%dx24' % (W, H),
                               '-nolisten', 'tcp'], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    socket = '/tmp/.X11-unix/X' + display[1:]
    for _ in range(100):
        if os.path.exists(socket):
            break
        time.sleep(0.1)
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(['openbox'], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return server, wm


def one_start(runtime, display, keep_folder, traced):
    work = tempfile.mkdtemp(prefix='footprint-')
    folder = keep_folder or os.path.join(work, 'game')
    if not keep_folder:
        shutil.copytree(runtime, folder, symlinks=True)
    home = os.path.join(work, 'home')
    os.mkdir(home)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER='dummy', HOME=home)
    for variable in ('XDG_DATA_HOME', 'PELLORIN_PRESENT', 'SDL_VIDEODRIVER'):
        env.pop(variable, None)
    screen = Screen(display)
    blank = screen.grab()
    command = [os.path.join(folder, 'Pellorin')]
    trace = os.path.join(work, 'strace.txt')
    if traced:
        command = ['strace', '-f', '-qq', '-o', trace, '-e',
                   'trace=openat,getdents64,stat,lstat,newfstatat,statx,access'] + command
    log = open(os.path.join(work, 'game.log'), 'w')
    game = subprocess.Popen(command, cwd=folder, env=env, stdout=log, stderr=log)
    result = {}
    try:
        watched = game.pid
        if traced:
            time.sleep(0.2)
            children = open('/proc/%d/task/%d/children' % (game.pid, game.pid)).read().split()
            watched = int(children[0]) if children else game.pid
        start_cpu, start_s = wait_for_menu(screen, watched, blank)
        result['start_cpu'] = start_cpu
        result['menu_at'] = start_s
        if traced:
            os.kill(watched, 9)  # strace then ends with it
            game.wait()
            calls = [re.match(r'\d+\s+(\w+)\((.*)', l) for l in open(trace)]
            calls = [(m.group(1), m.group(2)) for m in calls if m]
            result['opendir'] = sum(1 for n, a in calls if n == 'openat' and 'O_DIRECTORY' in a)
            result['getdents'] = sum(1 for n, a in calls if n == 'getdents64')
            # fstat on an open file (AT_EMPTY_PATH) looks nothing up
            result['stat'] = sum(1 for n, a in calls if n in ('stat', 'lstat', 'newfstatat', 'statx')
                                 and 'AT_EMPTY_PATH' not in a)
            return result
        time.sleep(1.0)
        result['rss_menu'] = status_field(game.pid, 'VmHWM') / 1024.0
        result['gl_mapped'] = gl_mappings(game.pid)
        result['threads'] = status_field(game.pid, 'Threads')
        time.sleep(max(0.0, 12.0 - start_s - 1.0))  # the demonstration starts 8 s after the menu
        result['rss_demo'] = status_field(game.pid, 'VmHWM') / 1024.0
        return result
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        log.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('runtime')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--strace', action='store_true')
    parser.add_argument('--keep-folder')
    options = parser.parse_args()
    keep = None
    if options.keep_folder:
        keep = os.path.abspath(options.keep_folder)
        if not os.path.exists(keep):
            shutil.copytree(options.runtime, keep, symlinks=True)
    display = free_display()
    server, wm = start_x(display)
    try:
        runs = [one_start(options.runtime, display, keep, False) for _ in range(options.runs)]
        if options.strace:
            runs[0].update(one_start(options.runtime, display, keep, True))
    finally:
        wm.terminate(); wm.wait()
        server.terminate(); server.wait()
    print('load average at the end: %s' % open('/proc/loadavg').read().split()[0])
    for key, unit in (('start_cpu', 's'), ('menu_at', 's'), ('rss_menu', 'MiB'),
                      ('rss_demo', 'MiB'), ('gl_mapped', ''), ('threads', '')):
        values = [r[key] for r in runs if r.get(key) is not None]
        if values:
            print('%-10s median %8.3f %s  (%s)' % (key, statistics.median(values), unit,
                                                 ' '.join('%.3f' % v for v in values)))
    for key in ('opendir', 'getdents', 'stat'):
        if key in runs[0]:
            print('%-10s %d calls up to the menu' % (key, runs[0][key]))


if __name__ == '__main__':
    sys.exit(main())
