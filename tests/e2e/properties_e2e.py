#!/usr/bin/python3
"""Drives `tagrove-desktop properties` as assistive tools and people do: over the accessibility
bus and with real keystrokes. The window opens on the photo's summary; the family chosen is
remembered in the settings; an edit is checked in the rewritten photo through Exiv2. Then runs a
menu command on several photos through `tagrove-desktop invoke` and reads its one box.

It starts its own Xvfb, on a display number the server picks itself (so runs at the same time
never race for one), and needs a session bus:
    dbus-run-session -- /usr/bin/python3 properties_e2e.py TAGROVE_DESKTOP PHOTO
"""
import os
import shutil
import subprocess
import sys

import pyatspi

from e2e_support import TIMEOUT, find, press, properties_window, role, top_window, type_into, wait_for, walk

ARTIST = "Ann Example"

# The form every map copies: unsigned numbers are North and East.
PAIR = "48.8566, 2.3522"


def exif_value(photo, key):
    result = subprocess.run(["exiv2", "-q", "-K", key, "-Pv", photo], capture_output=True, text=True,
                            timeout=TIMEOUT)
    return result.stdout.strip()


def exif_artist(photo):
    return exif_value(photo, "Exif.Image.Artist")


def copy_to_clipboard(window_title, field, text):
    """Puts text on the clipboard the way a person does, from a field of the program itself (the
    display has no other clipboard owner), and empties the field again."""
    type_into(window_title, field, text)
    subprocess.run(["xdotool", "key", "ctrl+a", "ctrl+c", "BackSpace"], check=True, timeout=TIMEOUT)


def key_into(window_title, field, key):
    subprocess.run(["xdotool", "search", "--sync", "--name", f"^{window_title}$", "windowfocus", "--sync"],
                   check=True, timeout=TIMEOUT)
    field.queryComponent().grabFocus()
    wait_for("the field's focus", lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", key], check=True, timeout=TIMEOUT)


def paste_pair_into_latitude(editor):
    """On the GPS page: Enter on the read-only latitude opens its dialog (a tool button's action would
    wait for the modal dialog to close before it answers), then Paste and OK."""
    press(wait_for('the tab "Exif GPS"', lambda: find(editor, "page tab", "Exif GPS")))
    latitude = wait_for('the field "Latitude"', lambda: find(editor, "text", "Latitude"))
    key_into("Edit Properties", latitude, "Return")
    coordinates = wait_for('the window "Edit Coordinates"', lambda: top_window("Edit Coordinates"))
    press(find(coordinates, "push button", "Paste"))
    press(find(coordinates, "push button", "OK"))
    wait_for("the coordinate dialog to close", lambda: top_window("Edit Coordinates") is None)


def current_tab(tab_list):
    """The name of the tab a tab list shows: Qt 6.4 marks it focused, later releases selected."""
    marks = (pyatspi.STATE_SELECTED, pyatspi.STATE_FOCUSED)
    return next((tab.name for tab in tab_list if role(tab) == "page tab"
                 and any(tab.getState().contains(mark) for mark in marks)), None)


def shown_rows(window):
    """The label and value of each row the property list shows, read through its table."""
    tree = wait_for("the property list", lambda: next(
        (node for node in walk(window) if node.name == "Properties" and role(node) in ("tree table", "tree")), None))
    table = tree.queryTable()
    return {table.getAccessibleAt(row, 0).name: table.getAccessibleAt(row, 1).name for row in range(table.nRows)}


def check_summary_first(sheet, photo, config):
    """The first window shows the Summary with the camera's model and the exposure; choosing another
    family is remembered for the next window."""
    summary = wait_for('the tab "Summary"', lambda: find(sheet, "page tab", "Summary"))
    assert current_tab(summary.parent) == "Summary", "the window did not open on the Summary"
    rows = wait_for("the summary's rows", lambda: shown_rows(sheet).get("Exposure") and shown_rows(sheet))
    model = exif_value(photo, "Exif.Image.Model")
    assert model and model in rows.get("Camera", ""), rows
    assert rows["Exposure"].startswith("1/160 s · f/7.1"), rows
    press(find(sheet, "page tab", "Exif"))
    settings = os.path.join(config, "tagrove", "tagrove.conf")
    wait_for("the chosen family in the settings",
             lambda: os.path.isfile(settings) and "Family=Exif" in open(settings, encoding="utf-8").read())
    print(f"ok: the window opened on the Summary ({rows['Camera']}, {rows['Exposure']}) and remembers Exif")


def message_text(box):
    return " ".join(node.name for node in walk(box) if role(node) == "label")


def export_several(desktop_program, env, work, sample):
    """A multiple selection handed to the menu command: every photo is exported, one box says so."""
    photos = [os.path.join(work, name) for name in ("first.jpg", "second.jpg")]
    for photo in photos:
        shutil.copyfile(sample, photo)
    command = subprocess.Popen([desktop_program, "invoke", "export-xml", "--", *photos], env=env)
    try:
        box = wait_for('the box "Tagrove Free"', lambda: top_window("Tagrove Free"))
        text = wait_for("the box's text", lambda: message_text(box))
        for photo in photos:
            name = os.path.basename(photo)
            assert f"Exported the metadata of {name} to {name}.xml." in text, text
            assert os.path.isfile(photo + ".xml"), f"{photo}.xml was not written"
        press(find(box, "push button", "OK"))
        status = command.wait(timeout=TIMEOUT)
        assert status == 0, f"tagrove-desktop invoke exited with {status}"
        print(f"ok: one box for {len(photos)} exports: {text!r}")
    finally:
        if command.poll() is None:
            command.kill()


def main():
    desktop_program, sample = sys.argv[1], sys.argv[2]
    with properties_window(desktop_program, sample, ["Edit Properties", "Edit Coordinates", "Tagrove Free"]) as session:
        photo, sheet_title = session.photo, session.title
        sheet = wait_for(f'the window "{sheet_title}"', lambda: top_window(sheet_title))
        check_summary_first(sheet, photo, session.env["XDG_CONFIG_HOME"])
        copy_to_clipboard(sheet_title, wait_for('the field "Filter"', lambda: find(sheet, "text", "Filter")), PAIR)
        press(wait_for('"Edit Exif/Iptc"', lambda: find(sheet, "push button", "Edit Exif/Iptc")))
        editor = wait_for('the window "Edit Properties"', lambda: top_window("Edit Properties"))
        artist = wait_for('the field "Artist"', lambda: find(editor, "text", "Artist"))
        assert artist.getState().contains(pyatspi.STATE_EDITABLE), "Artist is not editable"
        date = find(editor, "text", "Date Time")
        assert date is not None and not date.getState().contains(pyatspi.STATE_EDITABLE), \
            "the read-only Date Time field claims to be editable"
        type_into("Edit Properties", artist, ARTIST)
        paste_pair_into_latitude(editor)
        press(find(editor, "push button", "OK"))
        wait_for("the artist in the file", lambda: exif_artist(photo) == ARTIST)
        position = {key: exif_value(photo, "Exif.GPSInfo." + key)
                    for key in ("GPSLatitudeRef", "GPSLatitude", "GPSLongitudeRef", "GPSLongitude")}
        assert position["GPSLatitudeRef"] == "N" and position["GPSLongitudeRef"] == "E", position
        # Decimal degrees are stored as degrees and decimal minutes: 51.396' and 21.132'.
        assert position["GPSLatitude"] == "48/1 12849/250 0/1" and position["GPSLongitude"] == "2/1 5283/250 0/1", \
            position
        press(find(sheet, "push button", "OK"))
        status = session.viewer.wait(timeout=TIMEOUT)
        assert status == 0, f"tagrove-desktop exited with {status}"
        print(f"ok: {photo} has Exif.Image.Artist = {exif_artist(photo)!r} and the pasted position {position}")
        export_several(desktop_program, session.env, session.work, sample)


if __name__ == "__main__":
    main()
