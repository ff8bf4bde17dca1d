#!/usr/bin/python3
"""Dolphin with the page installed as the package installs it: a photo's Properties dialog, opened
over D-Bus as other programs open it, shows "Tagrove Free" with the photo's metadata; and
registering and unregistering leave the program that opens photos as it was, in KDE and in GIO,
with no entry of ours left in KDE's service cache.

It starts its own Xvfb and needs a session bus:
    dbus-run-session -- /usr/bin/python3 dolphin_e2e.py DOLPHIN_BUILD TAGROVE TAGROVE_DESKTOP PHOTO SHOT.png
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from properties_e2e import TIMEOUT, dump, find, start_display, top_window, wait_for, walk  # noqa: E402

MIME = "image/jpeg"
# Dolphin and KDE start slowly on a busy machine: its waits get longer than the other tests'.
DOLPHIN_TIMEOUT = 90
VIEWER_ENTRY = """[Desktop Entry]
Type=Application
Name=Example Viewer
Exec=true %f
MimeType=image/jpeg;image/png;
"""


def run(args, env, check=True):
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=TIMEOUT)
    if check and result.returncode != 0:
        raise AssertionError(f"{args[0]} failed: {result.stderr}")
    return result.stdout


def openers(plugin_build, env):
    """What opens a JPEG: GIO's default and list, xdg-mime's default, and KDE's applications in
    the order Dolphin offers them (its first is the double-click action)."""
    return {
        "xdg-mime": run(["xdg-mime", "query", "default", MIME], env, check=False).strip(),
        "gio": run(["gio", "mime", MIME], env, check=False),
        "kde": run([os.path.join(plugin_build, "KdeOffers"), MIME], env).split(),
    }


def own_entries(root):
    return glob.glob(os.path.join(root, "**", "*tagrove*"), recursive=True)


def kde_cache_knows_ours(env):
    """KDE's service cache holds desktop entry names as UTF-16 strings."""
    name = "tagrove-properties.desktop"
    for path in glob.glob(os.path.join(env["XDG_CACHE_HOME"], "ksycoca5_*")):
        with open(path, "rb") as cache:
            content = cache.read()
        if name.encode("utf-16-be") in content or name.encode() in content:
            return True
    return False


def isolated_environment(work, plugin_build, programs):
    home = os.path.join(work, "home")
    system = os.path.join(work, "system")
    os.makedirs(os.path.join(system, "applications"))
    # A viewer installed for everybody, indexed as its package's install does.
    with open(os.path.join(system, "applications", "example-viewer.desktop"), "w") as entry:
        entry.write(VIEWER_ENTRY)
    subprocess.run(["update-desktop-database", os.path.join(system, "applications")], check=True, timeout=TIMEOUT)
    tools = os.path.join(work, "tools")
    os.makedirs(tools)
    for program in programs:
        os.symlink(program, os.path.join(tools, os.path.basename(program)))
    # The plugin installed below a prefix of its own, laid out as the package lays it out.
    prefix = os.path.join(work, "usr")
    subprocess.run(["cmake", "--install", plugin_build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL, timeout=TIMEOUT)
    plugin = glob.glob(os.path.join(prefix, "lib", "**", "kf5", "propertiesdialog", "tagrove_properties.so"),
                       recursive=True)
    assert len(plugin) == 1, f"plugin not installed under {prefix}"
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_DIRS=system + ":/usr/local/share:/usr/share", XDG_CONFIG_DIRS="/etc/xdg",
               QT_PLUGIN_PATH=os.path.dirname(os.path.dirname(os.path.dirname(plugin[0]))), TAGROVE_BINDIR=tools,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    for variable in ("QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP"):
        env.pop(variable, None)
    os.makedirs(env["XDG_CONFIG_HOME"])
    return env


def file_manager1_owner_pid(env):
    out = run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
               "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.FileManager1"],
              env, check=False)
    return int(out.strip("()\n, ").split()[-1]) if out.startswith("(uint32") else None


def show_properties(dolphin, photo, env):
    wait_for("Dolphin on org.freedesktop.FileManager1", lambda: file_manager1_owner_pid(env) == dolphin.pid,
             DOLPHIN_TIMEOUT)
    # Dolphin answers only when the dialog closes: the call is sent without waiting for the reply.
    run(["dbus-send", "--session", "--type=method_call", "--dest=org.freedesktop.FileManager1",
         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItemProperties",
         f"array:string:file://{photo}", "string:"], env)
    title = f"Properties for {os.path.basename(photo)}"
    subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$"], check=True, stdout=subprocess.DEVNULL,
                   timeout=DOLPHIN_TIMEOUT)
    return title, wait_for(f'the window "{title}" on the accessibility bus', lambda: top_window(title), DOLPHIN_TIMEOUT)


def open_tagrove_page(title, dialog):
    """KDE's tab strip is not on the accessibility bus; its keys are: our page is the last one."""
    subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$", "windowfocus", "--sync"], check=True,
                   timeout=TIMEOUT)
    subprocess.run(["xdotool", "key", "ctrl+shift+Tab"], check=True, timeout=TIMEOUT)
    return wait_for("the page's tag list", lambda: find(dialog, "tree", "Tags"), DOLPHIN_TIMEOUT)


def shown_value(tags, name):
    cells = [node for node in walk(tags) if node.getRoleName() in ("table cell", "tree item")]
    for index, cell in enumerate(cells[:-1]):
        if cell.name == name:
            return cells[index + 1].name
    return None


def check_dolphin_page(photo, screenshot, env):
    display = start_display()
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1)
    env = dict(env, DISPLAY=os.environ["DISPLAY"])
    dolphin = subprocess.Popen(["dolphin", "--new-window", os.path.dirname(photo)], env=env,
                               stderr=subprocess.DEVNULL)
    dialog = None
    try:
        title, dialog = show_properties(dolphin, photo, env)
        tags = open_tagrove_page(title, dialog)
        exif = wait_for('the "Exif" tab', lambda: find(dialog, "page tab", "Exif"), DOLPHIN_TIMEOUT)
        exif.queryAction().doAction(0)
        wait_for("Make and Model", lambda: shown_value(tags, "Make") == "Canon"
                 and shown_value(tags, "Model") == "Canon EOS 40D", DOLPHIN_TIMEOUT)
        assert find(dialog, "push button", "Edit Exif/Iptc") is not None
        window = run(["xdotool", "search", "--name", f"^{title}$"], env).split()[0]
        subprocess.run(["import", "-window", window, screenshot], check=True, timeout=TIMEOUT)
        print(f"ok: Dolphin shows Make and Model on the Tagrove Free page; picture in {screenshot}")
    except Exception:
        if dialog is not None:
            dump(dialog)
        subprocess.run(["import", "-window", "root", screenshot + ".failed.png"], timeout=TIMEOUT)
        raise
    finally:
        dolphin.kill()
        dolphin.wait()
        bus.terminate()
        display.terminate()


def main():
    plugin_build, programs = sys.argv[1], sys.argv[2:4]
    sample, screenshot = os.path.abspath(sys.argv[4]), os.path.abspath(sys.argv[5])
    work = tempfile.mkdtemp(prefix="tagrove-dolphin-e2e-")
    try:
        env = isolated_environment(work, plugin_build, programs)
        photo = os.path.join(work, "photos", os.path.basename(sample))
        os.makedirs(os.path.dirname(photo))
        shutil.copyfile(sample, photo)

        before = openers(plugin_build, env)
        assert before["kde"] and "example-viewer.desktop" in before["kde"], before
        desktop = os.path.join(env["TAGROVE_BINDIR"], "tagrove-desktop")
        run([desktop, "register"], env)
        assert own_entries(env["XDG_DATA_HOME"]), "register installed nothing"
        registered = openers(plugin_build, env)
        assert registered == before, f"registration changed what opens photos:\n{before}\n{registered}"
        assert kde_cache_knows_ours(env), "KDE's service cache was not rebuilt after registering"

        check_dolphin_page(photo, screenshot, env)

        run([desktop, "unregister"], env)
        assert not own_entries(env["XDG_DATA_HOME"]), own_entries(env["XDG_DATA_HOME"])
        assert not kde_cache_knows_ours(env), "KDE's service cache still knows an entry of ours"
        after = openers(plugin_build, env)
        assert after == before, f"unregistering changed what opens photos:\n{before}\n{after}"
        print(f"ok: what opens {MIME} stayed {before['kde'][0]} (KDE) and {before['xdg-mime']!r} (xdg-mime)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
