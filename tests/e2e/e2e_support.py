"""What the end-to-end tests share: waiting, walking the accessibility tree, pressing, typing,
an Xvfb display of their own, the Properties window on a copy of a photo, and a language to run in."""
import contextlib
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time
import types

import pyatspi

TIMEOUT = 30
# The locale each language of the runs is read in.
LOCALES = {"en": "C.UTF-8", "de": "de_DE.UTF-8"}


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = condition()
        except Exception:  # the tree changes under us while windows come and go
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


# at-spi 2.56 (Debian 13) calls a push button "button", 2.46 (Debian 12) "push button".
ROLE_ALIASES = {"button": "push button"}


def role(node):
    """The node's role name, the same on every at-spi release."""
    name = node.getRoleName()
    return ROLE_ALIASES.get(name, name)


def accessible_name(node):
    """The name a screen reader gives the node: its own, else the text of what labels it (GTK 4.18
    names the items of a popover menu only through their labels)."""
    if node.name:
        return node.name
    for relation in node.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        labels = (relation.getTarget(index) for index in range(relation.getNTargets()))
        return " ".join(label.queryText().getText(0, -1) for label in labels)
    return ""


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def find(root, wanted, name):
    for node in walk(root):
        if role(node) == wanted and node.name == name:
            return node
    return None


def top_window(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def dump(root, depth=0):
    print("  " * depth + f"[{role(root)} | {root.name}]", file=sys.stderr)
    for index in range(root.childCount):
        child = root.getChildAtIndex(index)
        if child is not None:
            dump(child, depth + 1)


def press(node):
    node.queryAction().doAction(0)


def type_into(window_title, field, text):
    """Gives the window the X focus (there is no window manager), then the field, then types."""
    subprocess.run(["xdotool", "search", "--sync", "--name", f"^{window_title}$", "windowfocus", "--sync"],
                   check=True, timeout=TIMEOUT)
    field.queryComponent().grabFocus()
    wait_for("the field's focus", lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True, timeout=TIMEOUT)
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True, timeout=TIMEOUT)


def stop(process, grace=10):
    """Ends a process and waits for it: a server that is still shutting down when the next run
    starts can remove the new server's socket on its way out, and that run loses its display."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_display(tries=5):
    """Starts Xvfb on a display number the server picks and reports on a pipe, checks that it
    answers (servers starting at the same moment can still collide), and sets DISPLAY."""
    for _ in range(tries):
        read_end, write_end = os.pipe()
        # Without -noreset the server resets when its last client leaves, and a client connecting
        # meanwhile is refused: the check below is such a last client.
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                                   "1600x1000x24", "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as reported:
            number = reported.readline().decode().strip()
        os.environ["DISPLAY"] = ":" + number
        answers = number and subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                            timeout=TIMEOUT).returncode == 0
        if answers:
            return server
        stop(server)
    raise AssertionError("no Xvfb display could be started")


@contextlib.contextmanager
def properties_window(desktop_program, sample, dumped_titles=()):
    """Copies the sample into a folder of its own and opens `tagrove-desktop properties` on the copy
    under Xvfb with the accessibility bus. Yields work, photo, env, viewer and the window's title;
    a failure dumps that window and the ones named; everything started ends with the block."""
    work = tempfile.mkdtemp(prefix="tagrove-e2e-")
    photo = os.path.join(work, os.path.basename(sample))
    shutil.copyfile(sample, photo)
    display = start_display()
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"))
    env.pop("QT_QPA_PLATFORM", None)
    viewer = subprocess.Popen([desktop_program, "properties", photo], env=env)
    title = f"{os.path.basename(photo)} Properties"
    try:
        yield types.SimpleNamespace(work=work, photo=photo, env=env, viewer=viewer, title=title)
    except Exception:
        for name in (title, *dumped_titles):
            window = top_window(name)
            if window is not None:
                dump(window)
        raise
    finally:
        if viewer.poll() is None:
            viewer.kill()
        stop(bus)
        stop(display)
        shutil.rmtree(work, ignore_errors=True)


def in_language(env, language):
    """env with LANG alone naming the language, as a user of that language has it."""
    env = {name: value for name, value in env.items() if name not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE")}
    env["LANG"] = LOCALES[language]
    return env


def locale_generated(language):
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True, timeout=TIMEOUT).stdout.split()
    return LOCALES[language].replace("UTF-8", "utf8") in names


def writable(folder):
    """Whether folder can be written, or made where it is missing."""
    while not os.path.isdir(folder):
        folder = os.path.dirname(folder)
    return os.access(folder, os.W_OK)


class Catalogue:
    """The build's catalogue of a language where the file managers' modules read the installed ones,
    for a run: put there in one step unless a catalogue is there already, and taken away afterwards
    only while the file there is still the one put there."""

    def __init__(self, cli, language, locale_dir):
        self.source = os.path.join(os.path.dirname(cli), "locale", language, "LC_MESSAGES", "tagrove.mo")
        self.target = os.path.join(locale_dir, language, "LC_MESSAGES", "tagrove.mo")
        self.placed = None
        self.created = []

    def place(self):
        if os.path.exists(self.target):
            if not filecmp.cmp(self.source, self.target, shallow=False):
                print(f"note: {self.target} is not this build's catalogue; the page shows its texts")
            return
        folder = os.path.dirname(self.target)
        missing = []
        while not os.path.isdir(folder):
            missing.append(folder)
            folder = os.path.dirname(folder)
        for folder in reversed(missing):
            os.mkdir(folder)
            self.created.append(folder)
        staged = f"{self.target}.e2e-{os.getpid()}"
        shutil.copyfile(self.source, staged)
        try:
            # A link, unlike a rename, never replaces a catalogue that came meanwhile.
            os.link(staged, self.target)
            self.placed = os.stat(self.target).st_ino
        except FileExistsError:
            pass
        finally:
            os.remove(staged)

    def remove(self):
        if self.placed is not None and os.path.exists(self.target) and os.stat(self.target).st_ino == self.placed:
            os.remove(self.target)
        for folder in reversed(self.created):
            with contextlib.suppress(OSError):  # another run may have put something there
                os.rmdir(folder)
