#!/usr/bin/python3
"""Dolphin with the page installed as the package installs it: a photo's Properties dialog, opened
over D-Bus as other programs open it, loads the page, which reads the photo through the tool, and shows
it when its tab's shortcut is typed; and registering and unregistering leave the program that opens
photos as it was, in KDE and in GIO, with no entry of ours left in KDE's service cache.

What the page shows, its filter, copying and remembered family are checked on KDE's own dialog by
PropertiesPageTest: Dolphin's dialog (Frameworks 5 and 6) shows none of its pages' widgets on the
accessibility bus, and Tab from its tabs goes to its own buttons, not into a page.

It starts its own Xvfb and needs a session bus:
    dbus-run-session -- /usr/bin/python3 dolphin_e2e.py DOLPHIN_BUILD TAGROVE TAGROVE_DESKTOP PHOTO SHOT.png [--installed]
        [--language de --locale-dir /usr/share/locale]
With --installed the page is the one a package installed in the system; DOLPHIN_BUILD then only
lends its test helper. With --language de all of it runs as a user whose LANG is de_DE.UTF-8, with
the build's catalogue where the page reads the installed ones, for the run.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_support import TIMEOUT, Catalogue, in_language, start_display, stop, wait_for, writable  # noqa: E402

MIME = "image/jpeg"
# KDE's title of the Properties dialog in each language of the runs.
DIALOG_TITLES = {"en": "Properties for {}", "de": "Eigenschaften für {}"}
# Dolphin and KDE start slowly on a busy machine: its waits get longer than the other tests'.
DOLPHIN_TIMEOUT = 90
VIEWER_ENTRY = """[Desktop Entry]
Type=Application
Name=Example Viewer
Exec=true %f
MimeType=image/jpeg;image/png;
InitialPreference=5
"""

APPLICATIONS_MENU = """<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN"
 "http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd">
<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>
"""


def run(args, env, check=True):
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=TIMEOUT)
    if check and result.returncode != 0:
        raise AssertionError(f"{args[0]} failed: {result.stderr}")
    return result.stdout


def openers(plugin_build, env):
    """What opens a JPEG: GIO's default and list, xdg-mime's default, and the applications KDE
    offers, its first being Dolphin's double-click action (KDE orders equal preferences as its
    cache happens to hold them, so the others are compared as a set)."""
    kde = run([os.path.join(plugin_build, "KdeOffers"), MIME], env).split()
    return {
        "xdg-mime": run(["xdg-mime", "query", "default", MIME], env, check=False).strip(),
        "gio": run(["gio", "mime", MIME], env, check=False),
        "kde first": kde[:1],
        "kde all": sorted(kde),
    }


def own_entries(root):
    return glob.glob(os.path.join(root, "**", "*tagrove*"), recursive=True)


def kde_cache_knows_ours(env):
    """KDE's service cache holds desktop entry names as UTF-16 strings."""
    name = "tagrove-properties.desktop"
    for path in glob.glob(os.path.join(env["XDG_CACHE_HOME"], "ksycoca[56]_*")):
        with open(path, "rb") as cache:
            content = cache.read()
        if name.encode("utf-16-be") in content or name.encode() in content:
            return True
    return False


def isolated_environment(work, plugin_build, programs, installed, language):
    home = os.path.join(work, "home")
    system = os.path.join(work, "system")
    os.makedirs(os.path.join(system, "applications"))
    # A viewer installed for everybody, indexed as its package's install does.
    with open(os.path.join(system, "applications", "example-viewer.desktop"), "w") as entry:
        entry.write(VIEWER_ENTRY)
    subprocess.run(["update-desktop-database", os.path.join(system, "applications")], check=True, timeout=TIMEOUT)
    # The desktop's own settings: its default for photos (Frameworks 6 reads no InitialPreference) and
    # the applications menu, without which Frameworks 6 lists no application outside Plasma.
    config = os.path.join(work, "xdg")
    os.makedirs(os.path.join(config, "menus"))
    with open(os.path.join(config, "mimeapps.list"), "w") as defaults:
        defaults.write(f"[Default Applications]\n{MIME}=example-viewer.desktop;\n")
    with open(os.path.join(config, "menus", "applications.menu"), "w") as menu:
        menu.write(APPLICATIONS_MENU)
    tools = os.path.join(work, "tools")
    os.makedirs(tools)
    cli, desktop = programs
    # The tool, through a wrapper that records how the file manager runs it.
    with open(os.path.join(tools, "tagrove"), "w") as wrapper:
        wrapper.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{tools}/tagrove.log'\n"
                      f"exec '{cli}' \"$@\"\n")
    os.chmod(os.path.join(tools, "tagrove"), 0o755)
    os.symlink(desktop, os.path.join(tools, "tagrove-desktop"))
    env = dict(in_language(os.environ, language), HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_DIRS=system + ":/usr/local/share:/usr/share", XDG_CONFIG_DIRS=config + ":/etc/xdg",
               TAGROVE_BINDIR=tools)
    # Else the plugin installed below a prefix of its own, laid out as the package lays it out.
    prefix = "/usr" if installed else os.path.join(work, "usr")
    if not installed:
        subprocess.run(["cmake", "--install", plugin_build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=TIMEOUT)
    plugin = glob.glob(os.path.join(prefix, "lib", "*", "qt[56]", "plugins", "kf[56]", "propertiesdialog",
                                    "tagrove_properties.so"))
    assert len(plugin) == 1, f"plugin not installed under {prefix}"
    if not installed:
        env["QT_PLUGIN_PATH"] = os.path.dirname(os.path.dirname(os.path.dirname(plugin[0])))
    for variable in ("QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_MENU_PREFIX"):
        env.pop(variable, None)
    os.makedirs(env["XDG_CONFIG_HOME"])
    return env


def file_manager1_owner_pid(env):
    out = run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
               "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.FileManager1"],
              env, check=False)
    return int(out.strip("()\n, ").split()[-1]) if out.startswith("(uint32") else None


def show_properties(dolphin, photo, env, language):
    wait_for("Dolphin on org.freedesktop.FileManager1", lambda: file_manager1_owner_pid(env) == dolphin.pid,
             DOLPHIN_TIMEOUT)
    # Dolphin answers only when the dialog closes: the call is sent without waiting for the reply.
    run(["dbus-send", "--session", "--type=method_call", "--dest=org.freedesktop.FileManager1",
         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItemProperties",
         f"array:string:file://{photo}", "string:"], env)
    title = DIALOG_TITLES[language].format(os.path.basename(photo))
    window = subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$"], check=True, capture_output=True,
                            text=True, timeout=DOLPHIN_TIMEOUT).stdout.split()[0]
    return window


def check_dolphin_page(photo, screenshot, env, language):
    display = start_display()
    env = dict(env, DISPLAY=os.environ["DISPLAY"])
    dolphin = subprocess.Popen(["dolphin", "--new-window", os.path.dirname(photo)], env=env,
                               stderr=subprocess.DEVNULL)
    try:
        window = show_properties(dolphin, photo, env, language)
        log = os.path.join(env["TAGROVE_BINDIR"], "tagrove.log")
        wait_for("the page reading the photo", lambda: f"show --json -- {photo}\n" in open(log).read(), DOLPHIN_TIMEOUT)
        # Alt+T, the shortcut KDE gives the "Tagrove Free" tab, to the dialog (there is no window manager).
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "alt+t"], check=True, timeout=TIMEOUT)
        time.sleep(2)
        subprocess.run(["import", "-window", window, screenshot], check=True, timeout=TIMEOUT)
        print(f"ok: Dolphin's dialog read the photo through the page; picture in {screenshot}")
    except Exception:
        subprocess.run(["import", "-window", "root", screenshot + ".failed.png"], timeout=TIMEOUT)
        raise
    finally:
        dolphin.kill()
        dolphin.wait()
        stop(display)


def main():
    parser = argparse.ArgumentParser()
    for name in ("plugin_build", "cli", "desktop", "sample", "screenshot"):
        parser.add_argument(name)
    parser.add_argument("--installed", action="store_true")
    parser.add_argument("--language", choices=sorted(DIALOG_TITLES), default="en")
    parser.add_argument("--locale-dir", default="/usr/share/locale")
    args = parser.parse_args()
    plugin_build, installed = args.plugin_build, args.installed
    programs = [os.path.abspath(args.cli), os.path.abspath(args.desktop)]
    sample, screenshot = os.path.abspath(args.sample), os.path.abspath(args.screenshot)
    catalogue = None
    if args.language != "en":
        if not writable(args.locale_dir):
            raise SystemExit(f"{args.locale_dir} cannot be written, so the page cannot read the build's catalogue")
        catalogue = Catalogue(args.cli, args.language, args.locale_dir)
    work = tempfile.mkdtemp(prefix="tagrove-dolphin-e2e-")
    try:
        if catalogue:
            catalogue.place()
        env = isolated_environment(work, plugin_build, programs, installed, args.language)
        photo = os.path.join(work, "photos", os.path.basename(sample))
        os.makedirs(os.path.dirname(photo))
        shutil.copyfile(sample, photo)

        before = openers(plugin_build, env)
        assert before["kde first"] == ["example-viewer.desktop"], before
        desktop = os.path.join(env["TAGROVE_BINDIR"], "tagrove-desktop")
        run([desktop, "register"], env)
        assert own_entries(env["XDG_DATA_HOME"]), "register installed nothing"
        registered = openers(plugin_build, env)
        assert registered == before, f"registration changed what opens photos:\n{before}\n{registered}"
        # An installed package's own entry has the name of the user's: the cache knows it either way.
        assert installed or kde_cache_knows_ours(env), "KDE's service cache was not rebuilt after registering"

        check_dolphin_page(photo, screenshot, env, args.language)

        run([desktop, "unregister"], env)
        assert not own_entries(env["XDG_DATA_HOME"]), own_entries(env["XDG_DATA_HOME"])
        assert installed or not kde_cache_knows_ours(env), "KDE's service cache still knows an entry of ours"
        after = openers(plugin_build, env)
        assert after == before, f"unregistering changed what opens photos:\n{before}\n{after}"
        print(f"ok: what opens {MIME} stayed {before['kde first']} (KDE) and {before['xdg-mime']!r} (xdg-mime, GIO)")
    finally:
        if catalogue:
            catalogue.remove()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
