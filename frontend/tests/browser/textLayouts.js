// One function expression, evaluated in the editor page opened with its test hooks: it draws a corpus
// of text shapes laid out by the text node's line breaker and by Konva.Text's own layout, and answers
// where they differ: the lines, the canvas, and the label image at 96, 203 and 600 dpi, pixel for pixel.
// The browser test runs it in chromium and the real window's case in WebKitGTK, which measures text
// its own way. Every text is one that Konva lays out quickly.
async () => {
  const TEXTS = [
    'Lot 42 — best before 2026-01-31. Keep dry; store at 5-25 °C. Made for the thermal printer, AVA To Wa.',
    'well-known long-running re-entry -- a dash - spaced  two  blanks   three-- - -x- end-',
    '   leading blanks\n\ntrailing blanks   \n \n  both ends  \nlast',
    'Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww and after it',
    '日本語のテキストを折り返す。漢字と仮名が混ざった文章です。中文也一样。',
    'Ça été déjà vu — naïve façade, crème brûlée; Ærø, Łódź, ğüşiöç; e\u0301 o\u0302\u0323 and \u0301 after a blank.',
    'ok 👍🏽 family 👨\u200d👩\u200d👧 flag 🇩🇪 keycap 1\ufe0f\u20e3 peace ✌\ufe0f fine',
    'fi fl ffi office affine VAVA Toyota WAVE y.  tab\there no\u00a0break 123-456-7890',
  ];
  const FONTS = ['Arial', 'DejaVu Serif', 'DejaVu Sans Mono', 'Z003', 'Nimbus Sans Narrow'];
  const SIZES = [7, 12, 19.5];
  const WRAPS = ['word', 'char', 'none'];
  const SPACINGS = [0, -1.5, 2.5, -4];
  const ALIGNS = ['left', 'center', 'right'];
  const VERTICAL = ['top', 'middle', 'bottom'];

  const corpus = [];
  for (let i = 0; i < 48; i++) {
    const width = [61, 143, 97.5][i % 3];
    corpus.push({
      record: {
        id: `text-${i}`,
        name: `text-${i}`,
        type: 'text',
        text: TEXTS[i % TEXTS.length],
        fontFamily: FONTS[i % FONTS.length],
        fontSize: SIZES[Math.floor(i / 2) % SIZES.length],
        wrap: WRAPS[Math.floor(i / 4) % WRAPS.length],
        letterSpacing: SPACINGS[Math.floor(i / 3) % SPACINGS.length],
        horizontalAlign: ALIGNS[i % ALIGNS.length],
        verticalAlign: VERTICAL[Math.floor(i / 5) % VERTICAL.length],
        lineHeight: [1.2, 1, 1.7][Math.floor(i / 7) % 3],
        bold: i % 5 === 1,
        italic: i % 7 === 2,
        underline: i % 6 === 3,
        strikethrough: i % 8 === 5,
        // Every other box cuts its text off at the bottom.
        width,
        height: i % 2 ? 34 : 104,
        x: width / 2 + 3,
        y: (i % 2 ? 34 : 104) / 2 + 3,
        rotation: i % 9 === 4 ? 30 : 0,
        fill: '#000000',
        stroke: '#ff0000',
        strokeWidth: i % 10 === 7 ? 1 : 0,
        opacity: 1,
        visible: true,
        locked: false,
      },
      // Text shapes never add an ellipsis; the node does where asked, and both layouts must agree there too.
      ellipsis: i % 11 === 6,
    });
  }

  const stores = window.__tiklonStores;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const stage = window.Konva.stages[0];
  const konvaLayout = window.Konva.Text.prototype._setTextData;

  function drawn(node) {
    const layer = node.getLayer();
    layer.draw();
    const canvas = layer.getNativeCanvasElement();
    return {
      lines: JSON.stringify([node.textArr, node.textWidth, node.width(), node.height()]),
      canvas: canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data,
      images: [96, 203, 600].map((dpi) => window.__tiklonLabelImage({ pixelRatio: dpi / 96 })),
    };
  }
  const sameBytes = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);

  const differing = [];
  let lines = 0;
  for (const { record, ellipsis } of corpus) {
    stores.design.getState().loadDesign([record]);
    await frame();
    const node = stage.findOne(`#${record.id}`);
    if (!node) {
      differing.push({ id: record.id, what: 'no node' });
      continue;
    }
    if (ellipsis) node.ellipsis(true);
    const ours = drawn(node);
    node._setTextData = konvaLayout;
    node._setTextData();
    const konvas = drawn(node);
    delete node._setTextData;
    node._setTextData();
    lines += node.textArr.length;
    const what = [
      ours.lines !== konvas.lines && `lines ${ours.lines} against Konva's ${konvas.lines}`,
      !sameBytes(ours.canvas, konvas.canvas) && 'canvas pixels',
      ...[96, 203, 600].map((dpi, k) => ours.images[k] !== konvas.images[k] && `label image at ${dpi} dpi`),
    ].filter(Boolean);
    if (what.length) differing.push({ id: record.id, what });
  }
  return { texts: corpus.length, lines, differing };
};
