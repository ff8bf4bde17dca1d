#!/usr/bin/python3
"""Types a caption and two keywords on the editor's "Description" page, over the accessibility bus
and with real keystrokes, then reads the saved photo with ExifTool: its MWG reading, and the IPTC
and XMP forms each.

It starts its own Xvfb and needs a session bus:
    dbus-run-session -- /usr/bin/python3 description_e2e.py TAGROVE_DESKTOP PHOTO_WITH_IPTC_AND_XMP
"""
import json
import subprocess
import sys

from e2e_support import TIMEOUT, find, press, properties_window, top_window, type_into, wait_for

CAPTION = "Calanque at dusk"
KEYWORDS = ["beach", "Zoë"]


def exiftool(photo, *tags):
    """ExifTool's reading of the tags, each as a list of its items."""
    result = subprocess.run(["exiftool", "-j", "-G1", *tags, photo], capture_output=True, text=True,
                            timeout=TIMEOUT, check=True)
    read = json.loads(result.stdout)[0]
    return {tag: value if isinstance(value, list) else [str(value)] for tag, value in read.items()}


def mwg_reading(photo):
    result = subprocess.run(["exiftool", "-use", "MWG", "-s3", "-sep", "|", "-Description", "-Keywords", photo],
                            capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout.splitlines()


def main():
    desktop_program, sample = sys.argv[1], sys.argv[2]
    with properties_window(desktop_program, sample, ["Edit Properties"]) as session:
        photo = session.photo
        sheet = wait_for(f'the window "{session.title}"', lambda: top_window(session.title))
        press(wait_for('"Edit Exif/Iptc"', lambda: find(sheet, "push button", "Edit Exif/Iptc")))
        editor = wait_for('the window "Edit Properties"', lambda: top_window("Edit Properties"))
        press(wait_for('the tab "Description"', lambda: find(editor, "page tab", "Description")))
        caption = wait_for('the field "Description"', lambda: find(editor, "text", "Description"))
        type_into("Edit Properties", caption, CAPTION)
        # One keyword per line, with the Return key between them (xdotool types a line feed Qt ignores).
        type_into("Edit Properties", find(editor, "text", "Keywords"), KEYWORDS[0])
        for keyword in KEYWORDS[1:]:
            subprocess.run(["xdotool", "key", "Return"], check=True, timeout=TIMEOUT)
            subprocess.run(["xdotool", "type", "--delay", "15", keyword], check=True, timeout=TIMEOUT)
        press(find(editor, "push button", "OK"))

        expected = [CAPTION, "|".join(KEYWORDS)]
        wait_for("the caption and keywords in the file", lambda: mwg_reading(photo) == expected)
        forms = exiftool(photo, "-IPTC:Caption-Abstract", "-IPTC:Keywords", "-XMP-dc:Description", "-XMP-dc:Subject")
        for tag, items in (("IPTC:Caption-Abstract", [CAPTION]), ("IPTC:Keywords", KEYWORDS),
                           ("XMP-dc:Description", [CAPTION]), ("XMP-dc:Subject", KEYWORDS)):
            assert forms.get(tag) == items, f"{tag} is {forms.get(tag)!r}, not {items!r}"
        press(find(sheet, "push button", "OK"))
        status = session.viewer.wait(timeout=TIMEOUT)
        assert status == 0, f"tagrove-desktop exited with {status}"
        print(f"ok: {photo} reads {expected!r} through MWG, and its IPTC and XMP forms agree")


if __name__ == "__main__":
    main()
