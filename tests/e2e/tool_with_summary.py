#!/usr/bin/python3
"""Stands in for `tagrove` where its `show --json` does not print the summary and the plain labels
yet: it runs the real tool (TAGROVE_REAL_CLI) and adds to its answer what the newer tool prints, in
the same form: a summary (Camera, Exposure, Taken, Dimensions, Location with its map link), each
tag's raw name beside a label for people, nested XMP items that name the row holding them, and the
write restriction of a read-only format. An answer that has a summary passes through untouched,
as does every other command, so the pages' tests run the real tool once it gives all that.
"""
import json
import os
import re
import subprocess
import sys

REAL = os.environ["TAGROVE_REAL_CLI"]


def label(name):
    """"ExposureTime" as "Exposure Time", "ISOSpeedRatings" as "ISO Speed Ratings"."""
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])", " ", name)


def decimal_degrees(dms):
    numbers = [float(part) for part in re.findall(r"[\d.]+", dms)]
    return sum(number / 60 ** power for power, number in enumerate(numbers[:3]))


def summary(tags):
    shown = {tag["path"]: tag["display"] for tag in tags}
    raw = {tag["path"]: tag["text"] for tag in tags}
    lines = []

    def add(key, value, link=None):
        if value:
            lines.append(dict(key=key, label=key, value=value, **({"link": link} if link else {})))

    make, model = shown.get("/Exif/Image/Make", "").strip(), shown.get("/Exif/Image/Model", "").strip()
    add("Camera", model if model.lower().startswith(make.lower()) else f"{make} {model}".strip())
    exposure = [shown.get("/Exif/Photo/ExposureTime", "").replace(" sec", " s"), shown.get("/Exif/Photo/FNumber", ""),
                "ISO " + shown["/Exif/Photo/ISOSpeedRatings"] if "/Exif/Photo/ISOSpeedRatings" in shown else "",
                re.sub(r"\.0+ mm$", " mm", shown.get("/Exif/Photo/FocalLength", ""))]
    add("Exposure", " \u00b7 ".join(part for part in exposure if part))
    add("Taken", shown.get("/Exif/Photo/DateTimeOriginal"))
    width, height = shown.get("/Exif/Photo/PixelXDimension"), shown.get("/Exif/Photo/PixelYDimension")
    if width and height:
        add("Dimensions", f"{width} \u00d7 {height} ({int(width) * int(height) / 1e6:.1f} MP)")
    latitude, longitude = shown.get("/Exif/Gps/Latitude"), shown.get("/Exif/Gps/Longitude")
    if latitude and longitude:
        north, east = raw.get("/Exif/Gps/LatitudeRef", "N"), raw.get("/Exif/Gps/LongitudeRef", "E")
        lat, lon = decimal_degrees(latitude), decimal_degrees(longitude)
        signed_lat, signed_lon = (lat if north == "N" else -lat), (lon if east == "E" else -lon)
        add("Location", f"{lat:.6f}\u00b0 {north}, {lon:.6f}\u00b0 {east}",
            f"https://www.openstreetmap.org/?mlat={signed_lat:.6f}&mlon={signed_lon:.6f}"
            f"#map=15/{signed_lat:.6f}/{signed_lon:.6f}")
    add("Description", shown.get("/Exif/Image/ImageDescription", "").strip())
    return lines


def nested(tags):
    """Items the older tool lists with their parent's path ("DerivedFrom/stRef:documentID") name the
    row holding them instead."""
    rows = []
    for tag in tags:
        name = tag["title"]
        tag = dict(tag, name=name, title=label(name))
        parent_name, _, own = name.rpartition("/")
        if parent_name and tag["family"] == "Xmp":
            for index in range(len(rows) - 1, -1, -1):
                if rows[index]["title"].replace(" ", "") == parent_name and rows[index]["group"] == tag["group"]:
                    tag.update(parent=index, path=own, name=own, title=own)
                    break
        rows.append(tag)
    return rows


def main():
    args = sys.argv[1:]
    if args[:2] != ["show", "--json"]:
        os.execv(REAL, [REAL] + args)
    result = subprocess.run([REAL] + args, capture_output=True, text=True)
    sys.stderr.write(result.stderr)
    if result.returncode != 0:
        return result.returncode
    images = json.loads(result.stdout)
    for image in images:
        if "summary" in image:
            continue
        image["summary"] = summary(image["tags"])
        image["tags"] = nested(image["tags"])
        if image["file"].lower().endswith(".cr3"):
            image["writeRestriction"] = "the engine cannot write Canon CR3 files"
    json.dump(images, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
