#!/usr/bin/env python3
"""How long an import of a JSON design file holds up main's page, in the real program: each case
starts the program on a private Xvfb, opens the label library, makes the design file in the page,
hands it to the library's own file input as the file chooser would, and measures until the page is
quiet again. Prints, per case and build, the longest time the page did not answer (the gap between
two ticks of a 10 ms timer), the time until the import's alert, the total of gaps over 50 ms, the
web process's peak resident memory, the alert's title and the shapes the editor then holds. Never
fails; a case that does not settle within the limit says so.

Run: native/bench/import_stall.py BUILD [OTHER-BUILD ...] [--case KIND:COUNT[:TEXT[:FIELDS]] ...]
                                  [--file DESIGN.json ...] [--then STEP,STEP...] [--runs N]
  several builds take turns, case by case, so that they meet the same load (say, before and after)
  --case   KIND is a shape kind (rectangle, text, barcode, qrcode, path-text, image, geometry, ...),
           COUNT the number of shapes, TEXT the length of each one's text (default: a short text), of
           an image's picture data or the number of a geometry's points; KIND "label" is an empty
           design on a label COUNT mm a side. FIELDS sets fields of every shape, comma-separated
           NAME=VALUE: a number, true or false, a list of numbers as 1/2/3, else a text
           (polygon:1:0:sides=1000000, path-text:1:0:pathStyle=wave,width=1000000). The default
           cases are a few within the import's bounds (at them), a few beyond them, and outsized
           numbers that the import takes within their ranges or refuses
  --file   a design file to import as it stands (bench_designs.py writes some), a case of its own
  --then   steps to time after the import, one after another on the imported design: click, type,
           selectall, drag, rotate, resize, undo, layers, arrows, undos, redos, save, export, print
           (after_import.py), and reopen: the program closed and started again, and the design a save
           stored opened from its library tile; each prints a line with its longest stall, the time from
           the end of its input until the page's last long gap (for reopen, until its alert), and the web
           process's resident memory after it (the repeated keys also until when the shapes moved; they
           and the gestures where the shapes stand, as sums of their places, sizes and turns)
  --limit  seconds to wait for one import or step to settle (default 120)
"""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from e2e_support.checks import Failure  # noqa: E402
from e2e_support.display import bench_display  # noqa: E402
from e2e_support.processes import web_memory_mb  # noqa: E402
from e2e_support.program import Run, close_main, start_main  # noqa: E402
from e2e_support.webdriver import WebDriverError  # noqa: E402
from after_import import STEPS, time_steps  # noqa: E402

REOPEN = "reopen"

# Within the import's bounds (each at one of them), then beyond them.
DEFAULT_CASES = ["rectangle:2000", "text:2000", "barcode:2000", "qrcode:2000", "path-text:2000", "text:5:10000",
                 "barcode:1:1000", "geometry:1:4000", "image:1:16000000",
                 # The outlines' corners at their bound in all: gallery wavy circles, wave path texts.
                 "geometry:694:720", "path-text:2000:0:pathStyle=wave,width=31",
                 "path-text:15:0:pathStyle=wave,width=4000", "polygon:2000:0:sides=20",
                 # Numbers that set drawing work, large, on many shapes.
                 "text:5:10000:fontSize=500,lineHeight=3,letterSpacing=20,wrap=word,width=4000,height=4000",
                 "rectangle:2000:0:width=4000,height=4000,strokeWidth=20,hasStrokeDash=true,strokeDash=1/1",
                 "barcode:2000:0:width=4000,height=4000,fontSize=500,textMargin=30",
                 "label:20000", "rectangle:10000", "text:1:100000000", "geometry:700:720",
                 # Outsized numbers: taken within their ranges, or refused for the corners in all.
                 "polygon:1:0:sides=1000000", "polygon:1:0:sides=1000000000", "polygon:2000:0:sides=10000",
                 "path-text:1:0:pathStyle=wave,width=1000000", "path-text:1:0:pathStyle=wave,width=100000000",
                 "text:1:0:lineHeight=1000000000", "text:1:0:fontSize=1000000000",
                 "rectangle:1:0:hasStrokeDash=true,strokeDash=0.001/0.001,width=1000000,height=1000000"]

# A 10 ms timer whose gaps tell how long the page did not answer, answering once an alert is up and the
# page has been quiet for a second and a half (or at the limit), with what `extra` adds.
WATCH = """
const watch = (limitMs, done, extra) => {
  let last = performance.now(), longest = 0, over50 = 0, alertAt = null, quietSince = last;
  const start = last;
  const timer = setInterval(() => {
    const now = performance.now();
    const gap = now - last;
    last = now;
    if (gap > longest) longest = gap;
    if (gap > 50) { over50 += gap; quietSince = now; }
    const title = document.querySelector('.swal2-title');
    if (alertAt === null && title) alertAt = {ms: now - start, title: title.textContent};
    if ((alertAt !== null && now - quietSince > 1500) || now - start > limitMs) {
      clearInterval(timer);
      done({longest, over50, alertAt, settled: now - start <= limitMs, ...extra()});
    }
  }, 10);
};
"""

# Builds the file in the page (a large one would not go through the driver), starts the watch, hands the
# file to the library's input.
IMPORT = WATCH + """
const [kind, count, textLength, limitMs, fields, given] = arguments;
const done = arguments[arguments.length - 1];
const children = [];
// Long texts and pictures go into the file as bytes, not as one string of the page's: a string of
// 100 MB left behind would cost the page a collection in the middle of the measurement.
const LONG = '@@long@@';
const long = textLength > 100000;
const text = textLength > 0 ? (long ? LONG : 'x'.repeat(textLength)) : null;
const side = kind === 'label' ? count : 60;
for (let i = 0; given === null && kind !== 'label' && i < count; i++) {
  const attrs = {id: `s${i}`, name: `${kind} ${i}`, type: kind, x: 10 + (i % 200), y: 10 + (i % 100),
                 width: 30, height: 20};
  if (['text', 'path-text', 'barcode', 'qrcode'].includes(kind)) attrs.text = text ?? `T${i}`;
  if (kind === 'image') attrs.src = `data:image/png;base64,${long ? LONG : 'A'.repeat(textLength)}`;
  if (kind === 'geometry' && textLength > 0) attrs.points = Array.from({length: textLength}, (_, k) => k % 40);
  Object.assign(attrs, fields);
  children.push({className: ['barcode', 'qrcode', 'image'].includes(kind) ? 'Image' : 'Rect', attrs});
}
const json = JSON.stringify({className: 'Stage', attrs: {width: 226.77168, height: 113.38584},
  children: [{className: 'Layer', attrs: {}, children}],
  labelProperties: {designKey: '', name: 'bench', templateId: 0, labelWidth: side, labelHeight: side / 2, labelType: 'rectangle'}});
const parts = json.split(LONG).flatMap((part, k) =>
  k === 0 ? [part] : [new Uint8Array(textLength).fill(kind === 'image' ? 65 : 120), part]);
const file = new File(given === null ? parts : [given], 'bench.json', {type: 'application/json'});
// WebKit learns the size of a file made in the page only when first asked, and that takes seconds for
// 100 MB; a file from the chooser knows it. Asked here, before the measurement.
void file.size;
const input = document.querySelector('input[type=file][accept=".json"]');
const files = new DataTransfer();
files.items.add(file);
watch(limitMs, done, () => ({bytes: file.size, shapes: Konva.stages[0].find((node) => /^s[0-9]+$/.test(node.id())).length}));
input.files = files.files;
input.dispatchEvent(new Event('change', {bubbles: true}));
"""


def field_value(text):
    if text in ("true", "false"):
        return text == "true"
    try:
        return [float(v) for v in text.split("/")] if "/" in text else float(text)
    except ValueError:
        return text


def parse_case(text):
    if text.startswith("file:"):
        with open(text[5:], encoding="utf-8") as f:
            return ("file", 0, 0, {}, f.read())
    parts = text.split(":")
    fields = dict(pair.split("=", 1) for pair in parts[3].split(",")) if len(parts) > 3 and parts[3] else {}
    return (parts[0], int(parts[1]), int(parts[2]) if len(parts) > 2 and parts[2] else 0,
            {name: field_value(value) for name, value in fields.items()}, None)


def open_library(run):
    """Main started on the run's sandbox, its library open."""
    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 30)
    d.script("document.querySelector('button[title=\"Open\"]').click();")
    d.wait_for("return !!document.getElementById('library-title') && "
               "!!document.querySelector('input[type=file][accept=\".json\"]')", 20)
    return d


# The first stored design opened by its tile, watched as the import is.
OPEN_STORED = WATCH + """
const [limitMs] = arguments;
watch(limitMs, arguments[arguments.length - 1], () => ({}));
document.querySelector('[data-design-tile] > button').click();
"""


def reopen(run, d, limit):
    """The program closed and started again on the same sandbox, the design stored opened from the library."""
    close_main(d)
    d = open_library(run)
    d.wait_for("return !!document.querySelector('[data-design-tile] > button')", 30)
    d.cmd("POST", "/timeouts", {"script": (limit + 30) * 1000})
    r = d.script_async(OPEN_STORED, limit * 1000, timeout=limit + 60)
    rss, peak = web_memory_mb(d.program_pids()[0])
    return {"step": REOPEN, "longest": r["longest"], "over50": r["over50"], "after": (r["alertAt"] or {}).get("ms", 0),
            "settled": r["settled"], "rss": rss, "peak": peak, "shown": (r["alertAt"] or {}).get("title", "(none)")}


def one_case(binary, case, limit, steps=()):
    kind, count, text_length, fields, given = case
    run = Run(binary)
    try:
        d = open_library(run)
        # The driver's own limit on a script (30 s) would end a slow import before the bench's.
        d.cmd("POST", "/timeouts", {"script": (limit + 30) * 1000})
        result = d.script_async(IMPORT, kind, count, text_length, limit * 1000, fields, given,
                                 timeout=limit + 60)
        program = d.program_pids()
        result["peak_mb"] = web_memory_mb(program[0])[1] if program else 0
        # A refused import leaves its alert up and nothing to step through.
        loaded = str((result.get("alertAt") or {}).get("title", "")).startswith("Successfully")
        before = [step for step in steps if step != REOPEN]
        result["steps"] = time_steps(d, program[0], before, limit) if before and program and loaded else []
        if REOPEN in steps and loaded:
            result["steps"].append(reopen(run, d, limit))
        return result
    except (WebDriverError, Failure) as e:
        return {"error": str(e).splitlines()[0][:120]}
    finally:
        run.box.cleanup(keep=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--case", action="append", dest="cases")
    parser.add_argument("--file", action="append", dest="files", default=[])
    parser.add_argument("--then", default="", help=", ".join((*STEPS, REOPEN)))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--limit", type=int, default=120)
    args = parser.parse_args()
    steps = [step for step in args.then.split(",") if step]
    builds = [os.path.abspath(binary) for binary in args.builds]
    cases = (args.cases or ([] if args.files else DEFAULT_CASES)) + [f"file:{os.path.abspath(p)}" for p in args.files]
    # What an export writes lands in the program's working folder: one of the bench's own.
    os.chdir(tempfile.mkdtemp(prefix="tiklon-bench-"))
    with bench_display():
        print(f"{'case':<40} {'build':<28} {'longest':>9} {'alert':>9} {'gaps>50':>9} {'peak':>8} {'shapes':>7}  alert")
        for case_text in cases:
            case = parse_case(case_text)
            label = os.path.basename(case_text) if case_text.startswith("file:") else case_text
            for _ in range(args.runs):
                for binary in builds:
                    r = one_case(binary, case, args.limit, steps)
                    name = binary[-28:]
                    if "error" in r:
                        print(f"{label:<40} {name:<28} error: {r['error']}")
                        continue
                    alert = r["alertAt"] or {"ms": float("nan"), "title": "(none)"}
                    note = "" if r["settled"] else f"  (not settled after {args.limit} s)"
                    print(f"{label:<40} {name:<28} {r['longest']:>7.0f}ms {alert['ms']:>7.0f}ms "
                          f"{r['over50']:>7.0f}ms {r['peak_mb']:>6}MB {r['shapes'] if r['shapes'] is not None else '-':>7}  "
                          f"{alert['title']}{note}", flush=True)
                    for s in r["steps"]:
                        if "error" in s:
                            print(f"  then {s['step']:<34} {name:<28} error: {s['error']}", flush=True)
                            continue
                        late = "" if s["settled"] else f"  (not settled after {args.limit} s)"
                        print(f"  then {s['step']:<34} {name:<28} {s['longest']:>7.0f}ms {s['after']:>7.0f}ms "
                              f"{s['over50']:>7.0f}ms {s['rss']:>6}MB now, {s['peak']} MB peak  {s['shown']}{late}", flush=True)


if __name__ == "__main__":
    main()
