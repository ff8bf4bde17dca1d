#!/usr/bin/python3
"""Runs a real file manager (Thunar, Nemo or Nautilus) with our extension module under Xvfb and
drives it over the accessibility bus: the photo's Properties dialog shows the "Tagrove Free" page,
which opens on the summary naming the camera and the exposure as exiv2 and ExifTool read them
(Nautilus: the summary's items come first); in Thunar and Nemo the filter hides the rows it does
not match, Ctrl+C and the context menu copy, "Show on map" hands the map to the desktop's handler
for web addresses, and the family chosen last is the one the next page opens on; "Edit Exif/Iptc"
saves an edit the page then shows; the context menu of two selected photos lists our entries in
our order (not sorted), and its Export > XML writes both files; a damaged photo's page says why it
could not be read while the file manager lives on; a HEIC photo's page shows the Model that
ExifTool reads; a Canon CR3's page says why it cannot be edited, with Edit turned off; nested XMP
items show under the rows that hold them.

With --language de all of it runs as a user whose LANG is de_DE.UTF-8 meets it: the page, the menus
and the editor in German (the file managers' own texts as their catalogues have them), and the
pictures are named NAME-de.png.

The file managers load extensions only from their system folders, so the module is copied there
for the run and removed afterwards; without the right to do that the test is skipped (77). A module
that is already there (the package's) is used as it is and stays. The same holds for the build's
catalogue of the language, which the module reads from the installed catalogues' folder.
    dbus-run-session -- /usr/bin/python3 file_manager_e2e.py thunar|nemo|nautilus MODULE EXTENSION_DIR
        TAGROVE TAGROVE_DESKTOP SAMPLES SCREENSHOT_DIR [--language de --locale-dir /usr/share/locale]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

from e2e_support import (LOCALES, TIMEOUT, Catalogue, accessible_name, dump, find, in_language, locale_generated, press,
                          role, start_display, stop, type_into, wait_for, walk, writable)

ARTIST = "Ann Example"
PAGE = "Tagrove Free"

# What our page, menus and editor say in each language of the runs. The engine's labels of tags
# (Model, Artist, Derived From) and the families' tabs (Exif, Xmp) are the same in every language.
TEXTS = {
    "en": {
        # Our entries in the order of the shell's menu table (the file managers must not sort them).
        "menu": ["Export Exif/Iptc Info", "Import Exif/Iptc Info", "Clear Exif/Iptc/Xmp Info"],
        "summary": "Summary", "camera": "Camera", "exposure": "Exposure", "location": "Location",
        "filter": "Filter", "families": "Metadata families", "copy all": "Copy All", "map": "Show on map",
        "edit": "Edit Exif/Iptc", "editor": "Edit Properties", "artist field": "Artist",
        "unreadable": "The metadata of {} could not be read: ",
        # Why the damaged photo cannot be read, as the reader says it.
        "damaged": "the file is damaged or does not follow its format",
        "read only": "The metadata of {} can be read but not edited: ",
    },
    "de": {
        "menu": ["Exif/Iptc-Info exportieren", "Exif/Iptc-Info importieren", "Exif/Iptc/Xmp-Info entfernen"],
        "summary": "Übersicht", "camera": "Kamera", "exposure": "Belichtung", "location": "Ort",
        "filter": "Filter", "families": "Metadatenfamilien", "copy all": "Alles kopieren", "map": "Auf Karte zeigen",
        "edit": "Exif/Iptc bearbeiten", "editor": "Eigenschaften bearbeiten", "artist field": "Urheber",
        "unreadable": "Die Metadaten von {} konnten nicht gelesen werden: ",
        "damaged": "die Datei ist beschädigt oder entspricht nicht ihrem Format",
        "read only": "Die Metadaten von {} können gelesen, aber nicht bearbeitet werden: ",
    },
}
# The file managers' own words, in every language their catalogues here have: Nemo's are English
# whatever the language (the system has no German ones of Nemo's).
PROPERTIES = ("Properties", "Eigenschaften")
CLOSE = ("Close", "Schließen")
MENU_ROLES = ("menu", "menu item")

# The role of a file in each file manager's view on the accessibility bus.
PHOTO_ROLES = {"thunar": None, "nemo": "icon", "nautilus": "table cell"}

# Where a node is: GTK 4.18 puts every node at the desktop's origin (GTK 4.8 gives both kinds alike);
# without a window manager each window sits at the screen's origin, so its coordinates are the screen's.
COORDINATES = {"thunar": pyatspi.DESKTOP_COORDS, "nemo": pyatspi.DESKTOP_COORDS, "nautilus": pyatspi.WINDOW_COORDS}

# How each file manager is started, and the name it has on the accessibility bus.
FILE_MANAGERS = {
    "thunar": (["thunar"], {}, "thunar"),
    "nemo": (["nemo", "--no-desktop"], {}, "nemo"),
    "nautilus": (["nautilus", "--new-window"], {"GSK_RENDERER": "cairo", "GIO_USE_VOLUME_MONITOR": "unix"},
                 "org.gnome.Nautilus"),
}


# The stand-in for the desktop's web browser: a desktop entry for web addresses that notes the
# address it is given.
BROWSER_ENTRY = """[Desktop Entry]
Type=Application
Name=Noting Browser
Exec={script} %u
MimeType=x-scheme-handler/https;x-scheme-handler/http;
"""


def exiv2_value(photo, key):
    result = subprocess.run(["exiv2", "-q", "-K", key, "-Pv", photo], capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout.strip()


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def file_manager_owner_pid():
    """The process that owns org.freedesktop.FileManager1, or None; asks without activating anyone."""
    owner = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                            "org.freedesktop.FileManager1"], capture_output=True, text=True, timeout=TIMEOUT)
    return int(owner.stdout.strip("(),\n u").split()[-1]) if owner.returncode == 0 else None


def show_properties(path):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                    "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItemProperties",
                    f"['file://{path}']", ""], check=True, timeout=TIMEOUT, stdout=subprocess.DEVNULL)


def select_tab(tab):
    """Selects a page tab through its tab list, as a click on it does."""
    parent = tab.parent
    parent.querySelection().selectChild(tab.getIndexInParent())


def cell_after(root, name):
    """The text of the table cell (or label) that follows the one named name: a row's value."""
    nodes = [node for node in walk(root) if role(node) in ("table cell", "label") and node.name]
    for index, node in enumerate(nodes[:-1]):
        if node.name == name:
            return nodes[index + 1].name
    return None


def exiftool_value(photo, tag):
    return subprocess.run(["exiftool", "-s3", f"-{tag}", photo], capture_output=True, text=True,
                          timeout=TIMEOUT).stdout.strip()


def clipboard():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout if result.returncode == 0 else None


def cell_names(table):
    return [node.name for node in walk(table) if role(node) == "table cell"]


def selected_tab(run, dialog):
    """The name of the page's selected family tab."""
    tabs = find(dialog, "page tab list", run.texts["families"])
    for tab in tabs or []:
        if tab is not None and tab.getState().contains(pyatspi.STATE_SELECTED):
            return tab.name
    return None


def focus_window(title):
    """Gives a window the X focus for the keys that follow (there is no window manager)."""
    subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$", "windowfocus", "--sync"], check=True,
                   timeout=TIMEOUT)


def screenshot(run, name):
    """A picture of the screen as SCREENSHOT_DIR/MANAGER-NAME.png, with the language after the name where
    it is not English."""
    folder = run.shots
    name = f"{run.manager}-{name}" + ("" if run.language == "en" else f"-{run.language}") + ".png"
    os.makedirs(folder, exist_ok=True)
    time.sleep(1)  # Nemo slides its pages in: the picture waits for the slide to end
    # Without a window manager the rest of the screen is black: the picture keeps only the windows.
    subprocess.run(["import", "-window", "root", "-trim", "+repage", os.path.join(folder, name)],
                   check=True, timeout=TIMEOUT)


def properties_dialog(app, path):
    """The newest Properties window of path: "NAME - Properties" (Thunar), "NAME Properties" (Nemo), or
    Nautilus's "Properties" that names it."""
    name = os.path.basename(path)
    titles = [title for word in PROPERTIES for title in (f"{name} - {word}", f"{name} {word}")]
    found = None
    for window in app:
        if window is not None and (window.name in titles or
                                   (window.name in PROPERTIES and find(window, "label", name))):
            found = window
    return found


def click(node, coordinates):
    """A left click in the middle of node, where a person would click."""
    extents = node.queryComponent().getExtents(coordinates)
    subprocess.run(["xdotool", "mousemove", "--sync", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True, timeout=TIMEOUT)


def page_switch(dialog):
    """What shows the "Tagrove Free" page: a tab (Thunar), a switcher button (Nemo), a row (Nautilus)."""
    for node in walk(dialog):
        if node.name == PAGE and role(node) in ("page tab", "radio button", "push button", "list item", "label"):
            return node
    return None


def find_text(root, prefix):
    for node in walk(root):
        if role(node) == "label" and node.name.startswith(prefix):
            return node.name
    return None


class Run:
    def __init__(self, manager, module, extension_dir, cli, desktop, samples, shots, language):
        self.manager, self.shots = manager, shots
        self.language, self.texts = language, TEXTS[language]
        self.work = tempfile.mkdtemp(prefix=f"tagrove-{manager}-e2e-")
        self.photos = os.path.join(self.work, "photos")
        self.damaged_folder = os.path.join(self.work, "damaged")
        os.makedirs(self.photos)
        os.makedirs(self.damaged_folder)
        self.photo = os.path.join(self.photos, "a photo.jpg")
        shutil.copyfile(os.path.join(samples, "cameras/gps_DSCN0010.jpg"), self.photo)
        shutil.copyfile(os.path.join(samples, "cameras/Nikon_D70.jpg"), os.path.join(self.photos, "b.jpg"))
        # A phone's format, in a folder of its own: the engine of neither release reads its items.
        self.heic = os.path.join(self.damaged_folder, "phone.heic")
        shutil.copyfile(os.path.join(samples, "../bmff/photo.heic"), self.heic)
        self.nested = os.path.join(self.damaged_folder, "nested.jpg")
        shutil.copyfile(os.path.join(samples, "xmp-iptc/BlueSquare.jpg"), self.nested)
        self.read_only = os.path.join(self.damaged_folder, "read only.cr3")
        shutil.copyfile(os.path.join(samples, "../bmff/tiny.cr3"), self.read_only)
        self.damaged = os.path.join(self.damaged_folder, "damaged.crw")
        shutil.copyfile(os.path.join(samples, "bad/issue_1097_poc.crw"), self.damaged)
        # Nemo's folder exists only once a package puts a module there.
        self.created_dir = not os.path.isdir(extension_dir)
        os.makedirs(extension_dir, exist_ok=True)
        self.extension_dir = extension_dir
        self.installed = os.path.join(extension_dir, os.path.basename(module))
        self.copied = not (os.path.exists(self.installed) and os.path.samefile(module, self.installed))
        if self.copied:
            # Into place in one rename: a file manager that has the module loaded keeps its copy.
            shutil.copyfile(module, self.installed + ".new")
            os.replace(self.installed + ".new", self.installed)
        command, extra, self.bus_name = FILE_MANAGERS[manager]
        home = os.path.join(self.work, "home")
        self.config = os.path.join(home, ".config")
        self.opened = os.path.join(self.work, "opened-addresses")
        self.install_browser(os.path.join(home, ".local/share"))
        self.env = in_language(os.environ, language)
        self.env.update(HOME=home, XDG_CONFIG_HOME=self.config,
                        XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        TAGROVE_CLI=cli, TAGROVE_DESKTOP=desktop, GTK_A11Y="atspi",
                        NO_AT_BRIDGE="0",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", **extra)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.command = command
        self.process = None
        self.app = None

    def install_browser(self, data_home):
        script = os.path.join(self.work, "browser")
        with open(script, "w") as browser:
            browser.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.opened}'\n")
        os.chmod(script, 0o755)
        os.makedirs(os.path.join(data_home, "applications"))
        with open(os.path.join(data_home, "applications", "noting-browser.desktop"), "w") as entry:
            entry.write(BROWSER_ENTRY.format(script=script))
        os.makedirs(self.config)
        with open(os.path.join(self.config, "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\nx-scheme-handler/https=noting-browser.desktop\n"
                           "x-scheme-handler/http=noting-browser.desktop\n")

    def settings(self):
        path = os.path.join(self.config, "tagrove", "tagrove.conf")
        return open(path).read() if os.path.exists(path) else ""

    def start(self):
        self.process = subprocess.Popen(self.command + [self.photos], env=self.env, cwd=self.work)
        return wait_for(f"{self.bus_name} on the accessibility bus", lambda: self.living() and application(self.bus_name))

    def living(self):
        """True while the file manager runs; stops every wait at once when it has ended."""
        if not self.alive():
            raise SystemExit(f"{self.manager} ended with status {self.process.returncode}")
        return True

    def alive(self):
        return self.process.poll() is None

    def on_screen(self, node):
        """Menus leave hidden copies behind. GTK 4 reports no "showing" state: there a hidden submenu
        page has no size."""
        if self.manager != "nautilus":
            return node.getState().contains(pyatspi.STATE_SHOWING)
        extents = node.queryComponent().getExtents(COORDINATES[self.manager])
        return extents.width > 0 and extents.height > 0

    def menu_order(self):
        """Our entries as the menu lists them; Nemo 5 shows extensions' submenus flat."""
        menu = self.texts["menu"]
        if self.manager != "nemo":
            return menu
        return [f"{menu[0]}: XML", f"{menu[0]}: CSV", f"{menu[1]}: XML", f"{menu[1]}: CSV", menu[2]]

    def showing(self, app, name):
        """Our menu entry named name that is on the screen, or None."""
        for node in walk(app):
            if role(node) in MENU_ROLES and accessible_name(node) == name and self.on_screen(node):
                return node
        return None

    def choose(self, entry):
        """Clicks a menu entry. GTK 4.8 places a popover's entries relative to the window, not to the
        popover, so there the entry's own click action stands in for the mouse."""
        if self.manager == "nautilus":
            press(entry)
        else:
            click(entry, COORDINATES[self.manager])

    def open_page(self, app, path):
        # Called before the file manager owns the name, D-Bus would start another one that has it.
        wait_for(f"{self.manager} to own org.freedesktop.FileManager1",
                 lambda: self.living() and file_manager_owner_pid() == self.process.pid)
        opened = time.monotonic()
        show_properties(path)
        dialog = wait_for(f"the Properties dialog of {os.path.basename(path)}",
                          lambda: self.living() and properties_dialog(app, path))
        print(f"{self.manager}: dialog on the accessibility bus {1000 * (time.monotonic() - opened):.0f} ms after the"
              " D-Bus call")
        tab = wait_for(f'the "{PAGE}" page', lambda: self.living() and page_switch(dialog))
        if role(tab) == "page tab":
            select_tab(tab)
        elif role(tab) == "radio button":
            press(tab)
        else:
            click(tab, COORDINATES[self.manager])
        return dialog, opened

    def read_make_and_model(self, dialog):
        if self.manager != "nautilus":  # Nautilus lists every family in one section
            select_tab(wait_for("the Exif tab", lambda: find(dialog, "page tab", "Exif")))
        root = dialog
        make = wait_for("the Make row", lambda: cell_after(root, "Manufacturer"))
        model = wait_for("the Model row", lambda: cell_after(root, "Model"))
        return make, model

    def close_own_children(self):
        """Ends the programs the menu started (their boxes wait for OK), found by their arguments."""
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    arguments = cmdline.read().split(b"\0")
            except OSError:
                continue
            if any(self.work.encode() in argument for argument in arguments) and int(pid) != self.process.pid:
                if arguments[0].endswith(b"tagrove-desktop"):
                    os.kill(int(pid), signal.SIGTERM)

    def cleanup(self):
        if self.process is not None:
            stop(self.process)
        if self.copied:
            os.remove(self.installed)
        if self.created_dir:
            os.rmdir(self.extension_dir)


def expected_summary(photo):
    """What the summary must say of the photo: the model, and the exposure time and f-number."""
    return exiv2_value(photo, "Exif.Image.Model"), exiftool_value(photo, "ExposureTime"), exiftool_value(photo, "FNumber")


def check_summary(run, app):
    dialog, opened = run.open_page(app, run.photo)
    model, exposure_time, f_number = expected_summary(run.photo)
    texts = run.texts
    if run.manager == "nautilus":
        # One flat list: the summary's items come before those of the families.
        camera = wait_for("the Camera item", lambda: cell_after(dialog, texts["camera"]))
        labels = [node.name for node in walk(dialog) if role(node) == "label"]
        assert labels.index(texts["camera"]) < labels.index("Model"), f"the summary is not first: {labels}"
    else:
        wait_for("the Summary tab, selected", lambda: selected_tab(run, dialog) == texts["summary"])
        camera = wait_for("the Camera row", lambda: cell_after(find(dialog, "tree table", texts["summary"]),
                                                               texts["camera"]))
    exposure = cell_after(dialog, texts["exposure"])
    print(f"{run.manager}: page data shown {1000 * (time.monotonic() - opened):.0f} ms after the D-Bus call")
    assert model in camera, f"Camera {camera!r}, the model is {model!r}"
    # The locale's decimal mark: a comma in German.
    decimal = "," if run.language == "de" else "."
    assert exposure_time in exposure and f"f/{f_number.replace('.', decimal)}" in exposure, f"Exposure {exposure!r}"
    location = cell_after(dialog, texts["location"])
    assert location and location.startswith(f"43{decimal}46"), f"Location {location!r}"
    screenshot(run, "page")
    print(f"ok: {run.manager}'s page opens on the summary: Camera {camera!r}, Exposure {exposure!r}")
    return dialog


def check_filter(run, dialog):
    """Typing into the filter leaves the rows that match, in every tab; emptying it brings all back."""
    texts = run.texts
    summary = find(dialog, "tree table", texts["summary"])
    field = wait_for("the Filter field", lambda: find(dialog, "text", texts["filter"]))
    type_into(dialog.name, field, "iso")
    wait_for("the filter to hide the Camera row", lambda: texts["camera"] not in cell_names(summary))
    assert texts["exposure"] in cell_names(summary), cell_names(summary)
    select_tab(find(dialog, "page tab", "Exif"))
    exif = find(dialog, "tree table", "Exif")
    model = exiv2_value(run.photo, "Exif.Image.Model")
    wait_for("the Exif rows the filter leaves", lambda: exiv2_value(run.photo, "Exif.Photo.ISOSpeedRatings")
             in cell_names(exif))
    assert model not in cell_names(exif), f"the filter left the Model row: {cell_names(exif)}"
    screenshot(run, "filter")
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True, timeout=TIMEOUT)
    wait_for("every row back", lambda: model in cell_names(exif))
    select_tab(find(dialog, "page tab", texts["summary"]))
    print(f"ok: {run.manager}'s filter \"iso\" hides the rows it does not match")


def check_copy(run, dialog):
    """Ctrl+C on a row copies its value; the context menu's Copy All copies every row, tab-separated."""
    texts = run.texts
    summary = find(dialog, "tree table", texts["summary"])
    camera = next(node for node in walk(summary) if role(node) == "table cell" and node.name == texts["camera"])
    value = cell_after(summary, texts["camera"])
    focus_window(dialog.name)
    click(camera, COORDINATES[run.manager])
    subprocess.run(["xdotool", "key", "ctrl+c"], check=True, timeout=TIMEOUT)
    wait_for("the Camera value on the clipboard", lambda: clipboard() == value)
    subprocess.run(["xdotool", "click", "3"], check=True, timeout=TIMEOUT)
    copy_all = wait_for('"Copy All" in the context menu', lambda: run.showing(run.app, texts["copy all"]))
    click(copy_all, COORDINATES[run.manager])
    wait_for("every row on the clipboard", lambda: (clipboard() or "").startswith(
        f"{texts['camera']}\t{value}\n{texts['exposure']}\t"))
    print(f"ok: {run.manager}'s Ctrl+C copies {value!r}, Copy All every row as tab-separated lines")


def check_map(run, dialog):
    """"Show on map" hands the Location's map to the desktop's handler for web addresses."""
    shown = run.texts["map"]
    press(wait_for('"Show on map"', lambda: find(dialog, "link", shown) or find(dialog, "push button", shown)))
    wait_for("the map's address at the browser", lambda: os.path.exists(run.opened))
    with open(run.opened) as opened:
        address = opened.read().strip()
    assert address.startswith("https://www.openstreetmap.org/?mlat=43.46"), address
    print(f"ok: {run.manager}'s \"Show on map\" opened {address}")


def check_remembered(run, dialog):
    """Choosing a tab writes the family to the settings file, which the next page opens on."""
    select_tab(find(dialog, "page tab", "Exif"))
    wait_for("the family in the settings file", lambda: "[Page]\nFamily=Exif\n" in run.settings())
    print(f"ok: {run.manager}'s page remembers the family chosen: {run.settings()!r}")


def check_edit(run, dialog):
    texts = run.texts
    press(wait_for('"Edit Exif/Iptc"', lambda: find(dialog, "push button", texts["edit"])))
    editor = wait_for('the window "Edit Properties"', lambda: application_window(texts["editor"]))
    artist = wait_for('the field "Artist"', lambda: find(editor, "text", texts["artist field"]))
    type_into(texts["editor"], artist, ARTIST)
    press(find(editor, "push button", "OK"))
    wait_for("the artist in the file", lambda: exiv2_value(run.photo, "Exif.Image.Artist") == ARTIST)
    exif = wait_for("the Exif tab after the reload", lambda: find(dialog, "page tab", "Exif"))
    select_tab(exif)
    wait_for("the edited artist on the page", lambda: cell_after(dialog, "Artist") == ARTIST)
    print(f"ok: {run.manager}'s page shows the artist saved through the editor")


def application_window(title):
    for app in pyatspi.Registry.getDesktop(0):
        for window in app or []:
            if window is not None and window.name == title:
                return window
    return None


def open_context_menu(run, app):
    """Selects both photos and opens their context menu with the keyboard, once the view lists them
    (Thunar lists its files on no accessibility bus) and has the focus: in Nautilus a click on a photo
    gives it, elsewhere the window's focus does."""
    photo_role = PHOTO_ROLES[run.manager]
    photo = photo_role and wait_for("the photo in the view", lambda: find(app, photo_role, os.path.basename(run.photo)))
    if run.manager == "nautilus":
        click(photo, COORDINATES[run.manager])
    else:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "photos", "windowfocus", "--sync"],
                       check=True, timeout=TIMEOUT)
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True, timeout=TIMEOUT)
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "shift+F10"], check=True, timeout=TIMEOUT)


def our_entries(run, app):
    """Our entries in the open context menu, top to bottom."""
    names = ((node, accessible_name(node)) for node in walk(app) if role(node) in MENU_ROLES)
    return [name for node, name in names if name.startswith(tuple(run.texts["menu"])) and run.on_screen(node)]


def check_export(run, app):
    open_context_menu(run, app)
    expected = run.menu_order()
    wait_for(f'"{expected[-1]}" in the context menu', lambda: run.showing(app, expected[-1]))
    shown = our_entries(run, app)
    assert shown == expected, f"the context menu lists {shown}"
    screenshot(run, "menu")
    print(f"ok: {run.manager}'s context menu lists our entries in our order: {shown}")
    if run.manager == "nemo":  # Nemo 5 shows no submenus of extensions: the entries are flat
        xml = run.showing(app, expected[0])
    else:
        run.choose(run.showing(app, run.texts["menu"][0]))
        xml = wait_for('"XML"', lambda: run.showing(app, "XML"))
    run.choose(xml)
    expected = [os.path.join(run.photos, name + ".xml") for name in ("a photo.jpg", "b.jpg")]
    wait_for("both XML files", lambda: all(os.path.exists(path) for path in expected))
    print(f"ok: {run.manager}'s Export > XML wrote {', '.join(os.path.basename(p) for p in expected)}")


def close_dialog(app, dialog):
    """Closes a Properties dialog with its Close button, so the next one is seen alone."""
    # Waited for: the tree may still hold rows the page's reload took away.
    press(wait_for("the Close button", lambda: next(filter(None, (find(dialog, "push button", name) for name in CLOSE)),
                                                    None)))
    wait_for("the dialog to close", lambda: all(window != dialog for window in app))


def check_damaged(run, app):
    dialog, _ = run.open_page(app, run.damaged)
    text = wait_for("the failure text",
                    lambda: run.living() and find_text(dialog, run.texts["unreadable"].format("damaged.crw")))
    assert run.alive(), f"{run.manager} ended on the damaged photo"
    assert text.endswith(": " + run.texts["damaged"]), f"the page says {text!r}"
    screenshot(run, "damaged")
    print(f"ok: {run.manager} lives on and the page says: {text}")


def check_heic(run, app):
    dialog, _ = run.open_page(app, run.heic)
    if run.manager != "nautilus":
        wait_for("the page on the family chosen last", lambda: selected_tab(run, dialog) == "Exif")
    _, model = run.read_make_and_model(dialog)
    expected = subprocess.run(["exiftool", "-s3", "-Model", run.heic], capture_output=True, text=True).stdout.strip()
    assert model == expected, f"Model {model!r}, ExifTool reads {expected!r}"
    print(f"ok: {run.manager} shows the HEIC photo's Model {model!r} as ExifTool reads it")
    return dialog


def check_read_only(run, app):
    """A file that can be read but not saved: the page says why, and its Edit button is off."""
    dialog, _ = run.open_page(app, run.read_only)
    text = wait_for("the read-only line",
                    lambda: find_text(dialog, run.texts["read only"].format("read only.cr3")))
    if run.manager != "nautilus":
        edit = find(dialog, "push button", run.texts["edit"])
        assert not edit.getState().contains(pyatspi.STATE_SENSITIVE), "Edit Exif/Iptc is on"
    print(f"ok: {run.manager}'s page says: {text}")


def check_nested(run, app):
    """Nested XMP items hang under the row holding them (Nautilus: indented under it)."""
    dialog, _ = run.open_page(app, run.nested)
    if run.manager == "nautilus":
        wait_for("a nested item, indented", lambda: find_text(dialog, "\u21b3 "))
    else:
        select_tab(wait_for("the Xmp tab", lambda: find(dialog, "page tab", "Xmp")))
        xmp = find(dialog, "tree table", "Xmp")
        derived = wait_for('the row "Derived From"', lambda: next(
            (node for node in walk(xmp) if role(node) == "table cell" and node.name == "Derived From"), None))
        assert derived.getState().contains(pyatspi.STATE_EXPANDABLE), "the row holds no items"
        screenshot(run, "xmp")
    print(f"ok: {run.manager}'s page shows the nested XMP items")


def main():
    parser = argparse.ArgumentParser()
    for name in ("manager", "module", "extension_dir", "cli", "desktop", "samples", "shots"):
        parser.add_argument(name)
    parser.add_argument("--language", choices=sorted(TEXTS), default="en")
    parser.add_argument("--locale-dir", default="/usr/share/locale")
    args = parser.parse_args()
    manager = args.manager
    if not writable(args.extension_dir):
        print(f"skipped: {args.extension_dir} cannot be written, so {manager} cannot load the module")
        return 77
    catalogue = None
    if args.language != "en":
        if not locale_generated(args.language):
            print(f"skipped: the locale {LOCALES[args.language]} is not generated (tools/install-deps.sh makes it)")
            return 77
        if not writable(args.locale_dir):
            print(f"skipped: {args.locale_dir} cannot be written, so the module cannot read the build's catalogue")
            return 77
        catalogue = Catalogue(args.cli, args.language, args.locale_dir)
    display = start_display()
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1)
    run = Run(manager, args.module, args.extension_dir, args.cli, args.desktop, args.samples, args.shots, args.language)
    app = None
    try:
        if catalogue:
            catalogue.place()
        app = run.app = run.start()
        # The menu first, while no Properties dialog covers the photos (without a window manager
        # every window opens at the same spot).
        check_export(run, app)
        run.close_own_children()
        dialog = check_summary(run, app)
        if manager != "nautilus":
            check_filter(run, dialog)
            check_copy(run, dialog)
            check_map(run, dialog)
            check_remembered(run, dialog)
            check_edit(run, dialog)
        close_dialog(app, dialog)
        check_damaged(run, app)
        check_heic(run, app)
        check_read_only(run, app)
        check_nested(run, app)
        return 0
    except Exception:
        if app is not None:
            dump(app)
        screenshot(run, "failure")
        raise
    finally:
        run.close_own_children()
        run.cleanup()
        if catalogue:
            catalogue.remove()
        stop(bus)
        stop(display)
        shutil.rmtree(run.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
