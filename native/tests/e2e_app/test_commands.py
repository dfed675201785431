"""End-to-end cases of native commands called from main's page in the real program (run under Xvfb):
record answers reach the page with their keys in field order, and printer commands against a hung
print server wait off the UI thread.

    test_commands.py --program PATH CASE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.print_servers import PrivateCups, SilentServer  # noqa: E402
from e2e_support.program import start_main  # noqa: E402
from e2e_support.runner import main  # noqa: E402

STORED_LABEL_KEYS = ["id", "name", "description", "key", "width", "height", "shape_type", "margin", "json",
                     "thumbnail_base64", "created_at", "updated_at"]
PRINTER_RECORD_KEYS = ["name", "driver_name", "port_name", "printer_type", "is_default", "status", "shared",
                       "local", "network"]


def case_answer_key_order(run):
    """Record answers reach the page with their keys in field order: a stored label and a printer."""
    cups = PrivateCups(run.box.root)
    run.box.stoppers.append(cups.stop)
    cups.add_raw_queue("Shelf_Label_Printer")
    run.box.env.update(cups.env())
    d = start_main(run)
    saved = d.call("save_label", {"args": {
        "name": "Order", "description": "keys", "key": "KEYORDER01", "width": 50, "height": 30,
        "shape_type": "rectangle", "margin": 1, "json": "{}", "thumbnail_base64": "data:,"}}, timeout=60)
    check("ok" in saved, f"save_label: {saved}")
    # Every call of a fresh value: an order that varies shows up within a few.
    for _ in range(5):
        equal(d.call("get_label_by_key", {"key": "KEYORDER01"}, then="return Object.keys(value);", timeout=60),
              {"ok": STORED_LABEL_KEYS}, "the keys of a stored label")
        equal(d.call("get_printer_details_command", {}, then="return value.map((r) => Object.keys(r));", timeout=60),
              {"ok": [PRINTER_RECORD_KEYS]}, "the keys of a printer record")
    equal(d.call("get_printer_details_command", {}, then="return value[0].name;", timeout=60),
          {"ok": "Shelf_Label_Printer"}, "the printer")


def case_hung_print_server(run):
    """With a print server that takes connections and never answers, printer commands wait off the UI
    thread: the window answers at once meanwhile, and the printer command ends with its failure text."""
    silent = SilentServer()
    run.box.stoppers.append(silent.stop)
    run.box.env.update(silent.env())
    d = start_main(run)
    d.script("window.__e2ePrinters = null;"
             "window.__TIKLON_BRIDGE__.post({cmd: 'list_printers', payload: {}})"
             "  .then((v) => { window.__e2ePrinters = {ok: v}; }, (e) => { window.__e2ePrinters = {err: String(e)}; });"
             "window.__TIKLON_BRIDGE__.post({cmd: 'get_printer_dpi', payload: {printerName: 'Any'}})"
             "  .then((v) => { window.__e2eDpi = {ok: v}; }, (e) => { window.__e2eDpi = {err: String(e)}; });"
             "return true;")
    time.sleep(0.5)  # both are now waiting for the server
    answered = d.script_async("const done = arguments[arguments.length - 1];"
                              "const start = performance.now();"
                              "window.__TIKLON_BRIDGE__.post({cmd: 'get_platform_info', payload: {}})"
                              "  .then((v) => done({value: v, ms: performance.now() - start,"
                              "                     printers: window.__e2ePrinters}));")
    equal(answered["value"], "linux", "get_platform_info")
    check(answered["printers"] is None, f"list_printers had already answered: {answered['printers']}")
    check(answered["ms"] < 1000, f"get_platform_info took {answered['ms']:.0f} ms while list_printers waited")
    print(f"get_platform_info answered in {answered['ms']:.1f} ms while list_printers waited")
    printers = d.wait_for("return window.__e2ePrinters", 60)
    check(printers.get("err", "").startswith("WMI Error: "), f"list_printers answered {printers}")
    equal(d.wait_for("return window.__e2eDpi", 30), {"ok": None}, "get_printer_dpi")


CASES = {"answer_key_order": case_answer_key_order, "hung_print_server": case_hung_print_server}

if __name__ == "__main__":
    sys.exit(main(CASES))
