// One expression, evaluated in the editor page opened with its test hooks: helpers that draw each closed
// kind at 20 × 20 and 60 × 40 with an outline of half its smaller side, that side less 1, the side, twice
// it and 1e9, and check the canvas and the 203 dpi label image. From the side on, every pixel inside the
// shape (1 px in from its edge) is the outline's colour; below it, the pixels are those of the outline
// stroked about the drawn box (the stored size less the outline's width), drawn here by Konva itself.
// The browser test runs it in chromium, the real window's case in WebKitGTK, whose screen it also reads.
(() => {
  const STROKE = [255, 0, 0];
  const AT = { x: 50, y: 40 };
  const RATIO = 203 / 96;
  const SQUARE = [0, 0, 40, 0, 40, 40, 0, 40];
  const SIDES = 5;
  const cases = [];
  for (const type of ['rectangle', 'circle', 'polygon', 'geometry']) {
    for (const [width, height] of [[20, 20], [60, 40]]) {
      const side = Math.min(width, height);
      for (const strokeWidth of [side / 2, side - 1, side, 2 * side, 1e9]) {
        cases.push({ type, width, height, strokeWidth, covers: strokeWidth >= side });
      }
    }
  }
  const name = (c) => `${c.type} ${c.width} × ${c.height}, outline ${c.strokeWidth}`;
  const stores = () => window.__tiklonStores.design.getState();
  const layer = () => Konva.stages[0].getLayers()[0];
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));

  function record(c, i) {
    return {
      type: c.type, id: `outlined-${i}`, name: `outlined-${i}`, x: AT.x, y: AT.y, width: c.width, height: c.height,
      rotation: 0, opacity: 1, fill: 'transparent', stroke: '#ff0000', strokeWidth: c.strokeWidth,
      hasStrokeDash: false, strokeDash: [5, 5], visible: true, locked: false,
      ...(c.type === 'polygon' ? { sides: SIDES } : {}), ...(c.type === 'geometry' ? { points: SQUARE } : {}),
    };
  }

  const regular = (n) => Array.from({ length: n }, (_, k) => [100 + 100 * Math.sin((k * 2 * Math.PI) / n), 100 - 100 * Math.cos((k * 2 * Math.PI) / n)]).flat();
  const bounds = (points) => {
    const xs = points.filter((_, i) => i % 2 === 0);
    const ys = points.filter((_, i) => i % 2 === 1);
    return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
  };
  const cornersOf = (c) => (c.type === 'polygon' ? regular(SIDES) : SQUARE);

  /** The node of the outline stroked about the drawn box, each point at (p - least + 1) / (inclusive size). */
  function strokedAboutDrawnBox(c) {
    const w = Math.max(0, c.width - c.strokeWidth);
    const h = Math.max(0, c.height - c.strokeWidth);
    const look = { ...AT, stroke: '#ff0000', strokeWidth: c.strokeWidth, fill: 'transparent', listening: false };
    if (c.type === 'rectangle') return new Konva.Rect({ ...look, width: w, height: h, offsetX: w / 2, offsetY: h / 2, cornerRadius: 0 });
    if (c.type === 'circle') return new Konva.Ellipse({ ...look, radiusX: w / 2, radiusY: h / 2 });
    const corners = cornersOf(c);
    const b = bounds(corners);
    const points = corners.map((v, i) => (i % 2 === 0 ? ((v - b.left + 1) / (b.right - b.left + 1)) * w : ((v - b.top + 1) / (b.bottom - b.top + 1)) * h));
    return new Konva.Line({ ...look, points, closed: true, offsetX: w / 2, offsetY: h / 2 });
  }

  /** Whether a design point lies inside the stored shape, at least 1 px in from its edge. */
  function inside(c, x, y) {
    const [dx, dy] = [x - AT.x, y - AT.y];
    const [rx, ry] = [c.width / 2 - 1, c.height / 2 - 1];
    if (c.type === 'rectangle' || c.type === 'geometry') return Math.abs(dx) <= rx && Math.abs(dy) <= ry;
    if (c.type === 'circle') return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1;
    // The polygon's corners spread over the whole box.
    const corners = cornersOf(c);
    const b = bounds(corners);
    const p = [];
    for (let i = 0; i < corners.length; i += 2) {
      p.push([((corners[i] - b.left) / (b.right - b.left) - 0.5) * c.width, ((corners[i + 1] - b.top) / (b.bottom - b.top) - 0.5) * c.height]);
    }
    let within = false;
    for (let i = 0, j = p.length - 1; i < p.length; j = i++) {
      const [[xi, yi], [xj, yj]] = [p[i], p[j]];
      if (yi > dy !== yj > dy && dx < ((xj - xi) * (dy - yi)) / (yj - yi) + xi) within = !within;
      const t = Math.max(0, Math.min(1, ((dx - xi) * (xj - xi) + (dy - yi) * (yj - yi)) / ((xj - xi) ** 2 + (yj - yi) ** 2)));
      if (Math.hypot(dx - xi - t * (xj - xi), dy - yi - t * (yj - yi)) < 1) return false;
    }
    return within;
  }

  let loaded = -1;
  let stand = null;

  /**
   * Shows case `i` on the canvas at zoom 1, drawn by the editor or, with `stroked`, as the outline stroked
   * about the drawn box in its place. Answers the region of the page around its box and the page pixels
   * inside the shape, both in whole CSS px (one device pixel each).
   */
  async function show(i, stroked = false) {
    const c = cases[i];
    if (loaded !== i) {
      stores().setCanvasScale(1);
      stores().loadDesign([record(c, i)]);
      for (let n = 0; n < 100 && !layer().findOne(`#outlined-${i}`); n++) await frames();
      loaded = i;
    }
    await frames();
    stand?.destroy();
    stand = null;
    const node = layer().findOne(`#outlined-${i}`);
    node.visible(!stroked);
    if (stroked) {
      // Under the shape's id, so that the label image draws it in the shape's place.
      stand = strokedAboutDrawnBox(c);
      stand.id(node.id());
      layer().add(stand);
      stand.zIndex(node.zIndex());
    }
    layer().draw();
    const stage = Konva.stages[0];
    const box = stage.container().getBoundingClientRect();
    const zoom = stage.scaleX();
    const toPage = (x, y) => [box.left + stage.x() + x * zoom, box.top + stage.y() + y * zoom];
    const [left, top] = toPage(AT.x - c.width / 2 - 3, AT.y - c.height / 2 - 3).map(Math.floor);
    const [right, bottom] = toPage(AT.x + c.width / 2 + 3, AT.y + c.height / 2 + 3).map(Math.ceil);
    const points = [];
    for (let py = top; py < bottom; py++) {
      for (let px = left; px < right; px++) {
        const x = (px + 0.5 - box.left - stage.x()) / zoom;
        const y = (py + 0.5 - box.top - stage.y()) / zoom;
        if (inside(c, x, y)) points.push([px, py]);
      }
    }
    return { zoom, region: { left, top, width: right - left, height: bottom - top }, inside: points };
  }

  /** The RGBA bytes of a page region as the shapes layer's canvas holds it. */
  function canvasRegion({ left, top, width, height }) {
    const box = Konva.stages[0].container().getBoundingClientRect();
    const canvas = layer().getCanvas();
    const ratio = canvas.getPixelRatio();
    return canvas.getContext().getImageData((left - box.left) * ratio, (top - box.top) * ratio, width * ratio, height * ratio).data;
  }

  async function labelImage() {
    const image = new Image();
    image.src = window.__tiklonLabelImage({ pixelRatio: RATIO });
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, canvas.width, canvas.height);
  }

  const isStroke = (d, i) => d[i] === STROKE[0] && d[i + 1] === STROKE[1] && d[i + 2] === STROKE[2] && d[i + 3] === 255;
  const differing = (a, b) => {
    let off = a.length === b.length ? 0 : Infinity;
    for (let i = 0; i < a.length && off !== Infinity; i += 4) if ([0, 1, 2, 3].some((k) => a[i + k] !== b[i + k])) off++;
    return off;
  };

  /** Checks case `i` on the canvas and in the label image; answers what is wrong, [] when nothing. */
  async function check(i) {
    const c = cases[i];
    const faults = [];
    const drawn = await show(i);
    const canvas = canvasRegion(drawn.region);
    const image = await labelImage();
    if (c.covers) {
      const { left, top, width } = drawn.region;
      const off = drawn.inside.filter(([x, y]) => !isStroke(canvas, ((y - top) * width + (x - left)) * 4)).length;
      if (off) faults.push(`${name(c)}: ${off} of ${drawn.inside.length} pixels inside the shape on the canvas are not its outline's colour`);
      let within = 0;
      let offImage = 0;
      for (let y = 0; y < image.height; y++) {
        for (let x = 0; x < image.width; x++) {
          if (!inside(c, (x + 0.5) / RATIO, (y + 0.5) / RATIO)) continue;
          within++;
          if (!isStroke(image.data, (y * image.width + x) * 4)) offImage++;
        }
      }
      if (offImage || !within) faults.push(`${name(c)}: ${offImage} of ${within} pixels inside the shape in the 203 dpi image are not its outline's colour`);
    } else {
      await show(i, true);
      const offCanvas = differing(canvas, canvasRegion(drawn.region));
      const offImage = differing(image.data, (await labelImage()).data);
      if (offCanvas || offImage) faults.push(`${name(c)}: ${offCanvas} pixels of the canvas and ${offImage} of the 203 dpi image differ from the outline stroked about the drawn box`);
    }
    await show(i);
    const stored = stores().shapes.map(({ width, height, strokeWidth, fill, stroke }) => ({ width, height, strokeWidth, fill, stroke }));
    const { width, height, strokeWidth, fill, stroke } = record(c, i);
    if (JSON.stringify(stored) !== JSON.stringify([{ width, height, strokeWidth, fill, stroke }])) faults.push(`${name(c)}: the design holds ${JSON.stringify(stored)}`);
    return faults;
  }

  async function checkAll() {
    const faults = [];
    for (let i = 0; i < cases.length; i++) faults.push(...(await check(i)));
    return faults;
  }

  return { cases, show, check, checkAll, canvasRegion: (region) => Array.from(canvasRegion(region)) };
})()
