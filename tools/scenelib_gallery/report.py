"""What a gallery leaves behind: the contact sheet (gallery.png), the page
(gallery.html) and the figures for scripts (gallery.json)."""
import html
import json
import math

from PIL import Image, ImageDraw, ImageFont

from . import compare

SHEET_BACKGROUND = (32, 32, 36)
LABEL_COLOUR = (230, 230, 230)
NOTE_COLOUR = (170, 170, 175)
FAILED_COLOUR = (90, 24, 24)
# Debian's fonts-dejavu-core; Pillow's own small font where it is not installed.
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def label_font(size):
    try:
        return ImageFont.truetype(FONT_FILE, size)
    except OSError:
        return ImageFont.load_default()


def fitted(text, font, width):
    """text, cut short with "..." where it is wider than width pixels."""
    if font.getlength(text) <= width:
        return text
    while text and font.getlength(text + "...") > width:
        text = text[:-1]
    return text + "..."


def tile_size(size):
    """The pictures on the sheet are at most 320 pixels wide."""
    w, h = size
    if w <= 320:
        return w, h
    return 320, max(1, round(h * 320 / w))


def contact_sheet(title, tiles, tile, columns=3):
    """tiles: (picture or None, first label line, second label line), in order."""
    tw, th = tile
    font = label_font(14 if tw >= 200 else 10)
    line = font.size + 6 if hasattr(font, "size") else 16
    gap = 8
    columns = max(1, min(columns, len(tiles)))
    rows = max(1, math.ceil(len(tiles) / columns))
    head = line + 2 * gap
    cell_w, cell_h = tw + gap, th + 2 * line + gap
    sheet = Image.new("RGB", (gap + columns * cell_w, head + rows * cell_h), SHEET_BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    draw.text((gap, gap), fitted(title, font, sheet.width - 2 * gap), LABEL_COLOUR, font)
    for k, (picture, first, second) in enumerate(tiles):
        x = gap + (k % columns) * cell_w
        y = head + (k // columns) * cell_h
        if picture is None:
            draw.rectangle((x, y, x + tw - 1, y + th - 1), FAILED_COLOUR)
        else:
            sheet.paste(Image.fromarray(picture).resize((tw, th), Image.BOX), (x, y))
        draw.text((x, y + th + 3), fitted(first, font, tw), LABEL_COLOUR, font)
        draw.text((x, y + th + 3 + line), fitted(second, font, tw), NOTE_COLOUR, font)
    return sheet


def times_of(job):
    return "failed: " + job.error if job.error else f"{job.wall:.2f} s, CPU {job.cpu:.2f} s"


def save_contact_sheet(gallery, path):
    tiles = [(job.picture, f"{job.format} - {job.reader.label}", times_of(job))
             for job in gallery.jobs]
    sheet = contact_sheet(f"{gallery.title}, {gallery.size[0]}x{gallery.size[1]}", tiles,
                          tile_size(gallery.size))
    sheet.save(path)


def gallery_records(gallery):
    """One record per picture, for gallery.json."""
    return [{"format": job.format, "reader": job.reader.key, "label": job.reader.label,
             "picture": job.png_name if job.picture is not None else None,
             "error": job.error, "wall": job.wall, "cpu": job.cpu,
             "mirrored": job.mirrored, "figures": job.figures or {},
             "agrees": None if job.figures is None else compare.agrees(job.figures)}
            for job in gallery.jobs]


def save_records(gallery, path):
    path.write_text(json.dumps(gallery_records(gallery), indent=2) + "\n", encoding="utf-8")


STYLE = """
  body { font: 15px/1.4 sans-serif; margin: 1.5em; background: #fafafa; color: #222; }
  .pictures { display: flex; flex-wrap: wrap; gap: 1em; }
  figure { margin: 0; }
  figcaption { font-size: 13px; }
  .failed { color: #a01010; }
  table { border-collapse: collapse; margin: 0.5em 0 1em; }
  th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; }
  td.number { text-align: right; font-variant-numeric: tabular-nums; }
"""


def cell(value, number=False):
    if number:
        return f"<td class=\"number\">{value}</td>"
    return f"<td>{html.escape(str(value))}</td>"


def table(ident, headings, rows):
    return ([f"<table id=\"{ident}\">",
             "<tr>" + "".join(f"<th>{h}</th>" for h in headings) + "</tr>"] +
            ["<tr>" + "".join(row) + "</tr>" for row in rows] + ["</table>"])


def pictures_section(gallery):
    e = html.escape
    w, h = gallery.size
    out = ["<h2>Pictures</h2>", "<div class=\"pictures\">"]
    for job in gallery.jobs:
        caption = f"{e(job.format)} &middot; {e(job.reader.label)}<br>"
        if job.error:
            caption += f"<span class=\"failed\">failed: {e(job.error)}</span>"
        else:
            caption += e(times_of(job))
        image = (f"<img src=\"{e(job.png_name)}\" width=\"{w}\" height=\"{h}\" "
                 f"alt=\"{e(job.name)}\">" if job.picture is not None else "")
        out.append(f"<figure>{image}<figcaption>{caption}</figcaption></figure>")
    return out + ["</div>"]


def times_section(gallery):
    rows = [[cell(job.format), cell(job.reader.label), cell(job.program),
             cell(job.threads, True), cell(f"{job.wall:.2f}", True),
             cell(f"{job.cpu:.2f}", True),
             cell(f"failed: {job.error}" if job.error else "drawn")] for job in gallery.jobs]
    t = gallery.times
    scene_wall, scene_cpu = t.get("scenes", (0.0, 0.0))
    serial = sum(j.wall or 0.0 for j in gallery.jobs)
    return (["<h2>Times</h2>",
             "<p>Each reader's wall time, and the CPU time of its program and of the children "
             "it waited for; for a browser, from its start until the page had posted its "
             "picture, and the CPU time of its processes by then.</p>"] +
            table("times", ["Format", "Reader", "Program", "Threads", "Wall (s)", "CPU (s)",
                            "Result"], rows) +
            ["<p id=\"overhead\">Apart from the readers: writing the scenes took "
             f"{scene_wall:.2f} s (CPU {scene_cpu:.2f} s); the readers side by side "
             f"{t.get('readers', 0.0):.2f} s, where one after the other would have taken "
             f"{serial:.2f} s; the gallery's own work (the page server, the comparisons, the "
             f"PNG files and the contact sheet) CPU {t.get('own_cpu', 0.0):.2f} s, of which "
             f"{t.get('pictures', 0.0):.2f} s after the readers; in all "
             f"{t.get('total', 0.0):.2f} s.</p>"])


def agreement_section(gallery):
    e = html.escape
    out = ["<h2>Agreement with POV-Ray</h2>"]
    if gallery.reference is None:
        return out + ["<p>No picture from POV-Ray to hold the others against.</p>"]
    w, h = gallery.size
    low, high = compare.BRIGHTNESS_BOUNDS
    out += [f"<p>Each picture held against {e(gallery.reference.png_name)}, by three "
            "figures; a picture agrees where all three are within their bounds.</p>",
            "<ul id=\"figures\">",
            "<li>Agreement: the share of pixels where both pictures agree on whether an "
            "object is seen. A pixel shows an object where it differs from the picture's "
            "background, the colour most common along its border (in a browser's picture by "
            f"more than {compare.BROWSER_TOLERANCE} in some channel, as its colour conversion "
            "may move the sky by a step). It sees outlines only: a floor that fills the frame "
            f"fills the mask. Agrees from {compare.MASK_THRESHOLD}.</li>",
            "<li>Brightness: the picture's luminance against POV-Ray's where both show an "
            f"object, by the one scale that fits best (1 is as bright). Agrees from {low} to "
            f"{high}.</li>",
            "<li>Colour: the share of pixels that agree in the worst square of an eighth of "
            "the picture's smaller side: both show the background, or both an object of the same "
            "hue (a shadow drawn or not keeps the floor's hue; a missing, moved or mirrored "
            f"object does not). Agrees from {compare.COLOUR_THRESHOLD}.</li>",
            "</ul>",
            "<p>POV-Ray's camera is left-handed, as are Polyray's and pbrt's; where a "
            "format's readers show the scene as in a mirror, its pictures are read from the "
            "right.</p>"]
    rows = []
    for job in gallery.jobs:
        if job is gallery.reference or job.figures is None:
            continue
        agree, here, there = job.mask_counts
        f = job.figures
        rows.append([cell(job.format), cell(job.reader.label), cell(f"{f['mask']:.4f}", True),
                     cell(f"{agree} of {w * h}", True), cell(here, True), cell(there, True),
                     cell(job.orientation), cell(f"{f['brightness']:.3f}", True),
                     cell(f"{f['colour']:.3f}", True),
                     cell("yes" if compare.agrees(f) else "no")])
    return out + table("agreement", ["Format", "Reader", "Agreement", "Pixels agreeing",
                                     "Object pixels", "POV-Ray's object pixels", "Read",
                                     "Brightness", "Colour", "Agrees"], rows)


def gallery_html(gallery):
    e = html.escape
    w, h = gallery.size
    out = ["<!DOCTYPE html>", "<html>", "<head>", "<meta charset=\"utf-8\">",
           f"<title>scenelib gallery: {e(gallery.title)}</title>", f"<style>{STYLE}</style>",
           "</head>", "<body>", f"<h1>{e(gallery.title)}, {w} by {h} pixels</h1>",
           f"<p>Every format that scenelib writes and a reader at hand draws, side by side on "
           f"{gallery.cores} cores. <a href=\"gallery.png\">The contact sheet</a>; the "
           "figures for scripts in <a href=\"gallery.json\">gallery.json</a>.</p>"]
    out += pictures_section(gallery) + times_section(gallery) + agreement_section(gallery)
    if "povray1" in {j.format for j in gallery.jobs}:
        out.append("<p>POV-Ray 3.7 reads the 1.0 syntax after a line \"#version 1.0;\", which "
                   "the gallery puts before the povray1 scene.</p>")
    if gallery.missing or gallery.unread_formats:
        out += ["<h2>Not found</h2>", "<ul id=\"missing\">"]
        out += [f"<li>{e(m.line)}</li>" for m in gallery.missing]
        out += [f"<li>{e(f)}: no reader known to the gallery</li>"
                for f in gallery.unread_formats]
        out.append("</ul>")
    out += ["</body>", "</html>", ""]
    return "\n".join(out)
