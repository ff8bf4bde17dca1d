#!/usr/bin/python3
"""Drives `tagrove-desktop properties` as assistive tools and people do: over the accessibility
bus and with real keystrokes, then checks the rewritten photo through Exiv2.

It starts its own Xvfb, on a display number the server picks itself (so runs at the same time
never race for one), and needs a session bus:
    dbus-run-session -- /usr/bin/python3 properties_e2e.py TAGROVE_DESKTOP PHOTO
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_support import TIMEOUT, dump, find, press, start_display, top_window, type_into, wait_for

ARTIST = "Ann Example"


def exif_artist(photo):
    result = subprocess.run(["exiv2", "-q", "-K", "Exif.Image.Artist", "-Pv", photo],
                            capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout.strip()


def main():
    desktop_program, sample = sys.argv[1], sys.argv[2]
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
    sheet_title = f"{os.path.basename(photo)} Properties"
    sheet = None
    try:
        sheet = wait_for(f'the window "{sheet_title}"', lambda: top_window(sheet_title))
        press(wait_for('"Edit Exif/Iptc"', lambda: find(sheet, "push button", "Edit Exif/Iptc")))
        editor = wait_for('the window "Edit Properties"', lambda: top_window("Edit Properties"))
        artist = wait_for('the field "Artist"', lambda: find(editor, "text", "Artist"))
        type_into("Edit Properties", artist, ARTIST)
        press(find(editor, "push button", "OK"))
        wait_for("the artist in the file", lambda: exif_artist(photo) == ARTIST)
        press(find(sheet, "push button", "OK"))
        status = viewer.wait(timeout=TIMEOUT)
        assert status == 0, f"tagrove-desktop exited with {status}"
        print(f"ok: {photo} has Exif.Image.Artist = {exif_artist(photo)!r}")
    except Exception:
        if sheet is not None:
            for title in (sheet_title, "Edit Properties"):
                window = top_window(title)
                if window is not None:
                    dump(window)
        raise
    finally:
        if viewer.poll() is None:
            viewer.kill()
        bus.terminate()
        display.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
