"""The graphic of a printer-language stream read back as a printer would lay it out, written as a
one-bit picture that zbarimg reads: ZPL ^GF (hex, dark bits set, in bands), TSPL BITMAP and EPL GW
(raw bytes, set bits light), CPCL BITMAP (hex, dark bits set)."""

import re


class StreamError(Exception):
    pass


def _hex(text):
    try:
        return bytes.fromhex(text)
    except ValueError as e:
        raise StreamError(f"graphic data is not hex: {e}") from None


def graphic(language, stream):
    """(x, y, bytes_per_row, rows, data, set_is_dark) of the one graphic in `stream`."""
    if language == "ZPL":
        bands = re.findall(rb"\^FO(\d+),(\d+)\r\n\^GFA,(\d+),(\d+),(\d+),([0-9A-F]*)", stream)
        if not bands:
            raise StreamError("no ^FO … ^GFA field")
        x, y, bpr = int(bands[0][0]), int(bands[0][1]), int(bands[0][4])
        data = b""
        for bx, by, total, same, row_bytes, hexdata in bands:
            if int(bx) != x or int(by) != y + len(data) // bpr or int(row_bytes) != bpr or total != same:
                raise StreamError("a band that does not follow the one before")
            band = _hex(hexdata.decode())
            if len(band) != int(total):
                raise StreamError(f"band of {len(band)} bytes where ^GF says {int(total)}")
            data += band
        return x, y, bpr, len(data) // bpr, data, True
    if language in ("TSPL", "EPL"):
        head = rb"BITMAP (\d+),(\d+),(\d+),(\d+),0," if language == "TSPL" else rb"GW(\d+),(\d+),(\d+),(\d+),"
        m = re.search(head, stream)
        if not m:
            raise StreamError(f"no {head.decode()} command")
        x, y, bpr, rows = map(int, m.groups())
        data = stream[m.end():m.end() + bpr * rows]
        if len(data) != bpr * rows:
            raise StreamError("the bitmap is cut short")
        return x, y, bpr, rows, data, False
    if language == "CPCL":
        m = re.search(rb"BITMAP (\d+) (\d+) (\d+) (\d+) ([0-9A-F]*)", stream)
        if not m:
            raise StreamError("no BITMAP command")
        x, y, width, rows = map(int, m.groups()[:4])
        if width % 8:
            raise StreamError("a width that is not whole bytes")
        data = _hex(m.group(5).decode())
        if len(data) != width // 8 * rows:
            raise StreamError("the bitmap is cut short")
        return x, y, width // 8, rows, data, True
    raise StreamError(f"unknown language {language}")


def write_pbm(language, stream, path, border=16):
    """Writes the graphic at its place on the label, with a white border, as a binary PBM (1 = dark).
    Answers (x, y, width in dots, rows)."""
    x, y, bpr, rows, data, set_is_dark = graphic(language, stream)
    left, top = x + border, y + border
    width, height = left + bpr * 8 + border, top + rows + border
    out_bpr = (width + 7) // 8
    picture = bytearray(out_bpr * height)
    for r in range(rows):
        row = data[r * bpr:(r + 1) * bpr]
        for c in range(bpr * 8):
            if bool(row[c >> 3] & (0x80 >> (c & 7))) == set_is_dark:
                px, py = left + c, top + r
                picture[py * out_bpr + (px >> 3)] |= 0x80 >> (px & 7)
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (width, height) + bytes(picture))
    return x, y, bpr * 8, rows
