"""End-to-end case of the print dialog in main (run under Xvfb): a label laid out from the sidebar
printed through a private print server in each printer language and through the page path, what
arrived read back with zbarimg, and a printer that went away between listing and printing.

    test_printing.py --program PATH CASE
"""

import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.codes import read_codes  # noqa: E402
from e2e_support.editor import start_editor  # noqa: E402
from e2e_support.page import click, find, type_into, wait_alerts_gone  # noqa: E402
from e2e_support.print_servers import LoopbackPrinter, PrivateCups  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screenshot  # noqa: E402
from e2e_support.stream_pictures import write_pbm  # noqa: E402

LABEL_QUEUE = "Shelf_Label_Printer"
PAGE_QUEUE = "Office_Page_Printer"
BARCODE_VALUE = "20261216"
QR_VALUE = "https://tiklon.app/print"
EXPECTED = sorted([f"CODE-128:{BARCODE_VALUE}", f"QR-Code:{QR_VALUE}"])
DIALOG = "//div[@role='dialog'][.//h3[normalize-space(.)='Print Label']]"

# Places the sidebar's three shapes apart on the 60 × 30 mm label and names the text, then waits
# until both codes show their loaded pictures.
ARRANGE = """
const done = arguments[arguments.length - 1];
const store = window.__tiklonStores.design;
const byType = (t) => store.getState().shapes.find((s) => s.type === t).id;
const [text, barcode, qr] = [byType('text'), byType('barcode'), byType('qrcode')];
store.getState().updateShapes([
  {id: text, props: {x: 62, y: 14, text: 'Shelf 12'}},
  {id: barcode, props: {x: 62, y: 68, width: 110, height: 60}},
  {id: qr, props: {x: 178, y: 56, width: 80, height: 80}},
]);
store.getState().clearSelection();
const shown = () => [barcode, qr].every((id) => {
  const image = Konva.stages[0].findOne('#' + id)?.image();
  return image && image.complete && image.naturalWidth > 0;
});
const wait = () => shown() ? requestAnimationFrame(() => done(true)) : setTimeout(wait, 20);
setTimeout(wait, 50);
"""


def button(label):
    return f"//button[@aria-label='{label}']"


def field(name):
    return f"{DIALOG}//button[substring(@id, string-length(@id) - {len(name)})='-{name}']"


def choose(d, name, option):
    click(d, field(name))
    click(d, f"//*[@role='option'][normalize-space(.)='{option}']")
    d.wait_for(f"return document.evaluate(\"{field(name)}\", document, null, 9, null)"
               f".singleNodeValue?.textContent === {option!r}", 10)


def chosen(d, name):
    return d.script(f"const b = document.evaluate(\"{field(name)}\", document, null, 9, null).singleNodeValue;"
                    "return b && [b.textContent, b.disabled];")


def dpi_shown(d, text, locked):
    """Waits until the DPI choice reads `text`, locked or free as asked (its printer's answer may be on its way)."""
    d.wait_for(f"const b = document.evaluate(\"{field('dpi')}\", document, null, 9, null).singleNodeValue;"
               f"return b && b.textContent === {text!r} && b.disabled === {'true' if locked else 'false'};", 10)


def open_dialog(d):
    click(d, button("Print"))
    find(d, DIALOG)
    # The preview stands for the image Print sends.
    find(d, f"{DIALOG}//img[@alt='preview']", 30)


def print_and_wait(d):
    """Presses Print; answers ("sent", None) once the toast shows and the dialog closed, or
    ("failed", text) for the error alert."""
    click(d, f"{DIALOG}//button[normalize-space(.)='Print']")
    outcome = d.wait_for(
        "const toast = document.querySelector('.swal2-toast .swal2-title');"
        "if (toast) return ['sent', toast.textContent];"
        "const alert = document.querySelector('.swal2-popup:not(.swal2-toast)');"
        "return alert && [alert.querySelector('.swal2-title').textContent,"
        "  alert.querySelector('.swal2-html-container').textContent];", 60)
    if outcome[0] == "sent":
        equal(outcome[1], "Print job sent successfully", "the toast")
        d.wait_for(f"return !document.evaluate(\"{DIALOG}\", document, null, 9, null).singleNodeValue", 10)
        # The toast goes by itself; the next showing starts without it.
        wait_alerts_gone(d)
        return "sent", None
    return outcome[0], outcome[1]


def png_size(data):
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"the page is no PNG: {data[:16]!r}")
    return struct.unpack(">II", data[16:24])


def case_print_in_main(run):
    box = run.box
    cups = PrivateCups(box.root)
    label_printer, page_printer = LoopbackPrinter(), LoopbackPrinter()
    box.stoppers += [cups.stop, label_printer.stop, page_printer.stop]
    cups.add_raw_queue(LABEL_QUEUE, label_printer.uri)
    cups.add_png_page_queue(PAGE_QUEUE, page_printer.uri)
    box.env.update(cups.env())
    d = start_editor(run)

    # Each new shape is the selection: a code's value is typed into the quick toolbar's field.
    click(d, button("Add Text"))
    for kind, value in (("Add Barcode", BARCODE_VALUE), ("Add QR Code", QR_VALUE)):
        click(d, button(kind))
        type_into(d, "//input[@title='Value']", value)
        d.wait_for("const s = window.__tiklonStores.design.getState();"
                   f"return s.shapes.find((x) => x.id === s.selectedShapes[0])?.text === {value!r}", 10)
    equal(d.script_async(ARRANGE), True, "the label laid out")

    # Each printer language at 203 dpi on the raw queue, the image decoded from what arrived.
    for n, language in enumerate(("ZPL", "TSPL", "EPL", "CPCL"), start=1):
        open_dialog(d)
        if n == 1:
            screenshot(box, "print-dialog", d)
            choose(d, "printer", LABEL_QUEUE)
        choose(d, "protocol", f"{language} Protocol")
        # A raw queue reports no resolution: 203 stands, free to change.
        dpi_shown(d, "203", locked=False)
        equal(print_and_wait(d), ("sent", None), f"the {language} print")
        stream = label_printer.wait_for_documents(n)[n - 1:]
        check(len(stream) == 1, f"no {language} job reached the printer")
        picture = box.path(f"print-{language}.pbm")
        x, y, width, rows = write_pbm(language, stream[0], picture)
        # 479 × 239 image pixels, each row padded to whole bytes.
        equal((x, y, width, rows), (0, 0, 480, 239), f"the {language} graphic's place and size")
        equal(read_codes(picture), EXPECTED, f"the codes read back from the {language} stream")
        if language == "ZPL":
            kept = shutil.copy(picture, box.shot_path("print-zpl.pbm"))
            print(f"the ZPL stream as it would print: {kept}")

    # The page path: the printer's own 203 dpi locks the choice, and the page is the label at it.
    open_dialog(d)
    choose(d, "printer", PAGE_QUEUE)
    choose(d, "protocol", "Windows Printing (GDI)")
    dpi_shown(d, "203", locked=True)
    equal(print_and_wait(d), ("sent", None), "the page print")
    page = page_printer.wait_for_documents(1)
    check(len(page) == 1, "no page reached the page printer")
    equal(png_size(page[0]), (480, 240), "the page: 60 × 30 mm at 203 dpi")
    equal(read_codes(box.path("page.png"), page[0]), EXPECTED, "the codes read back from the page")

    # A printer that went away after the list was read: the native text, and the dialog goes on.
    open_dialog(d)
    choose(d, "printer", LABEL_QUEUE)
    choose(d, "protocol", "ZPL Protocol")
    cups.remove_queue(LABEL_QUEUE)
    equal(print_and_wait(d), ("Print Failed", f"Failed to open printer '{LABEL_QUEUE}' (Error code: 0x406)"),
          "the print on a printer that went away")
    click(d, "//button[contains(@class, 'swal2-confirm')]")
    wait_alerts_gone(d)
    find(d, DIALOG)
    equal(chosen(d, "protocol"), ["ZPL Protocol", False], "the dialog keeps its settings")
    cups.add_raw_queue(LABEL_QUEUE, label_printer.uri)
    equal(print_and_wait(d), ("sent", None), "the print once the printer is back")
    check(len(label_printer.wait_for_documents(5)) == 5, "the print once the printer is back did not arrive")


CASES = {"print_in_main": case_print_in_main}

if __name__ == "__main__":
    sys.exit(main(CASES))
