// The designs and gestures the canvas benchmarks measure, written once for chromium
// (bench/canvas-drag.mjs) and the application's own window (native/bench/canvas_frames.py, which runs
// `node bench/designs.mjs COUNT` to get the same design as JSON).

/** Label of 60 × 30 mm in design px. */
export const LABEL = { width: 226.77168, height: 113.38584 };
export const LABEL_CENTRE = { x: LABEL.width / 2, y: LABEL.height / 2 };
/** Every kind of shape the editor draws. */
const KINDS = ['rectangle', 'circle', 'polygon', 'line', 'geometry', 'text', 'path-text', 'barcode', 'qrcode', 'image'];
const OUTLINE = [0, 0, 40, 0, 40, 40, 0, 40];
/** An 8 × 8 black and white chequer. */
const PICTURE =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAAAAADhZOFXAAAAE0lEQVR4nGP4zwCBDAz/0SBJIgB8BB/hqRvM5AAAAABJRU5ErkJggg==';
/** Id of the shape every drag moves, on top of the others. */
export const DRAGGED_ID = 'dragged';
/** Id of the text typed into in place. */
export const TYPED_ID = 'typed';

/**
 * `count` small shapes of every kind in a grid over the label and a little beyond, then a text to type
 * into and the dragged rectangle on top.
 */
export function crowd(count) {
  const columns = Math.max(1, Math.ceil(Math.sqrt(count * 2)));
  const rows = Math.max(1, Math.ceil(count / columns));
  const shapes = [];
  for (let i = 0; i < count; i++) {
    const type = KINDS[i % KINDS.length];
    const column = i % columns;
    const row = Math.floor(i / columns);
    shapes.push({
      id: `s${i}`,
      type,
      name: `${type} ${i}`,
      x: -20 + ((LABEL.width + 40) * (column + 0.5)) / columns,
      y: -20 + ((LABEL.height + 40) * (row + 0.5)) / rows,
      width: 8,
      height: type === 'line' ? 1 : 6,
      rotation: (i * 7) % 360,
      ...(type === 'geometry' ? { points: OUTLINE } : {}),
      ...(type === 'image' ? { src: PICTURE } : {}),
      ...(type === 'text' || type === 'path-text' ? { text: `text ${i}`, fontSize: 3 } : {}),
    });
  }
  shapes.push({
    id: TYPED_ID, type: 'text', name: 'typed', x: LABEL.width / 4, y: LABEL.height / 4, width: 40, height: 12,
    text: 'Typed', fontSize: 9, wrap: 'none',
  });
  shapes.push({ id: DRAGGED_ID, type: 'rectangle', name: 'dragged', x: LABEL_CENTRE.x, y: LABEL_CENTRE.y, width: 20, height: 14, fill: '#60a5fa' });
  return shapes;
}

/** Screen radius of the drag's circle, in CSS px. */
export const DRAG_RADIUS = 90;

/**
 * Where the pointer is `elapsed` ms into a drag that starts at `centre`: one turn a second, spiralling
 * out to the circle in the first 300 ms.
 */
export function dragPoint(centre, elapsed) {
  const angle = (elapsed / 1000) * 2 * Math.PI;
  const r = DRAG_RADIUS * Math.min(1, elapsed / 300);
  return { x: centre.x + r * Math.sin(angle), y: centre.y - (r * (1 - Math.cos(angle))) / 2 };
}

/** Wheel zoom: this many wheel steps in, then as many out, again and again. */
export const ZOOM_STEPS = 8;

if (import.meta.url === `file://${process.argv[1]}`) {
  console.log(JSON.stringify(crowd(Number(process.argv[2]) || 0)));
}
