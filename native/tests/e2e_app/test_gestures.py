"""End-to-end cases of the canvas's gestures while the design changes under them, in the real window
with the X pointer and keyboard (under Xvfb): a drag held while the library opens the stored design of
the same shapes writes nothing into it, and a Delete during a drag is undone by the first Ctrl+Z.

    test_gestures.py --program PATH CASE
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import equal  # noqa: E402
from e2e_support.editor import load_design, start_editor  # noqa: E402
from e2e_support.page import ENTER, click, press_keys, settle, type_into, wait_alert, wait_alerts_gone  # noqa: E402
from e2e_support.program import main_window  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screenshot  # noqa: E402
from e2e_support.xinput import drag, press_chord  # noqa: E402

ROWS = [{"type": "rectangle", "id": f"r{i}", "x": 30 + (i % 10) * 16, "y": 20 + (i // 10) * 16, "width": 10,
         "height": 10, "fill": "#60a5fa", "strokeWidth": 1} for i in range(50)]
# The design as the store holds it, its undo steps and unsaved mark, the shape nodes that stand elsewhere
# than their records, and the page point of the first shape's middle.
STATE = """
const {design, document} = window.__tiklonStores;
const d = design.getState();
const records = new Map(d.shapes.map((s) => [s.id, s]));
const stage = Konva.stages[0];
const stray = stage.getLayers()[0].getChildren().filter((n) => records.has(n.id())).filter((n) => {
  const s = records.get(n.id());
  return n.x() !== s.x || n.y() !== s.y || n.scaleX() !== 1 || n.scaleY() !== 1;
}).map((n) => n.id());
const page = stage.container().getBoundingClientRect();
const box = stage.findOne('#r0')?.getClientRect();
return {records: JSON.stringify(d.shapes), steps: d.history.past.items.map((e) => e.command),
        unsaved: document.getState().hasUnsavedChanges, stray,
        grip: box && [page.left + box.x + box.width / 2, page.top + box.y + box.height / 2]};
"""
FOCUS = "document.querySelector(arguments[0]).focus(); return true;"


def case_drag_held_while_design_changes(run):
    """50 shapes selected and a drag held on one of them; with the keyboard, the header's Open and the
    tile of the stored design of the same shapes opened with Return; the button released: the opened
    design is as stored, not marked unsaved, without an undo step, its nodes where its records put them.
    A lone shape the same, dragged long enough to be written at the panels' pace. Then a Delete during a
    drag of a lone shape: one undo step, and the first Ctrl+Z brings the shape back."""
    d = start_editor(run)
    window = main_window()
    screen = lambda p: (window["x"] + round(p[0]), window["y"] + round(p[1]))  # noqa: E731
    load_design(d, ROWS, "the 50 shapes loaded")
    click(d, 'button[title="Save"]')
    type_into(d, "#nameInput", "other")
    press_keys(d, ENTER)
    wait_alert(d, 'Design "other" saved successfully!')
    wait_alerts_gone(d)
    tile = f'[data-design-tile="{d.script("return window.designKey")}"] > button'

    def open_stored():
        """The header's Open and the stored design's tile, each focused and pressed with Return."""
        d.script(FOCUS, 'button[title="Open"]')
        press_chord("Return", button_held=True)
        d.wait_for(f"return !!document.querySelector('{tile}')", 20)
        d.script(FOCUS, tile)
        press_chord("Return", button_held=True)
        wait_alert(d, 'Successfully loaded "other"', wait=20)

    # The stored design as the library opens it (the save completes each record with its kind's fields).
    open_stored()
    settle(d, 3)
    stored = d.script(STATE)
    for selected in (50, 1):
        # Ctrl+A for all of them; a press alone selects the lone shape, the opened design having none.
        if selected == 50:
            press_chord("ctrl+a")
            d.wait_for("return window.__tiklonStores.design.getState().selectedShapes.length === 50", 20)
        settle(d, 3)
        x, y = screen(d.script(STATE)["grip"])
        drag((x, y), (x + 40, y + 30), open_stored, (x + 60, y + 40), at_point=0.6)
        settle(d, 3)
        after = d.script(STATE)
        screenshot(run.box, f"released-{selected}", d, area=window)
        equal([after["records"] == stored["records"], after["steps"], after["unsaved"], after["stray"]],
              [True, [], False, []], f"a drag of {selected} cut by the open: the design as stored, undo steps, "
              "unsaved mark, nodes apart from their records")

    x, y = screen(d.script(STATE)["grip"])
    drag((x, y), (x + 40, y + 30), lambda: press_chord("Delete", button_held=True), (x + 60, y + 40), at_point=0.6)
    settle(d, 3)
    equal(d.script(STATE)["steps"], ["delete"], "undo steps after a Delete during the drag")
    press_chord("ctrl+z")
    d.wait_for("return window.__tiklonStores.design.getState().shapes.length === 50", 10)


CASES = {"drag_held_while_design_changes": case_drag_held_while_design_changes}

if __name__ == "__main__":
    sys.exit(main(CASES))
