"""Barcodes and QR codes read back from a picture with zbarimg."""

import base64
import subprocess


def read_codes(path, data=None):
    """The codes zbarimg finds in the picture at `path`, as sorted "TYPE:value" texts. With `data` (the
    picture's bytes, or a data: URL of them) the picture is written there first."""
    if data is not None:
        if isinstance(data, str):
            data = base64.b64decode(data.split(",", 1)[1])
        with open(path, "wb") as f:
            f.write(data)
    out = subprocess.run(["zbarimg", "-q", path], capture_output=True, text=True, timeout=30)
    return sorted(out.stdout.split())
