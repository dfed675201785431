// Encoding the image processing dialog's bitmap as PNG, in Debian's chromium: the canvas's own encoding
// (putImageData, then toDataURL), the bitmap's RGBA bytes encoded directly, and bitmapPngDataUrl (one bit
// per pixel over two colours), at the sizes the dialog makes. Prints figures and never fails.
//
//   node bench/bitmap-png.mjs            BENCH_RUNS (default 5) runs per case; the median is printed
//
// The bitmap's longer side is 5 × the label's shorter side in design px: 3779 px on a 200 × 200 mm label,
// 189 px on a 200 × 10 mm one, 566 px on the default 60 × 30 mm one. Two contents: a drawing (text and
// shapes, mostly clear) and noise (every pixel black or clear at random, the worst case for compression).
import { build } from 'esbuild';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const runs = Number(process.env.BENCH_RUNS) || 5;

const CASES = [
  ['200 × 200 mm label, square picture', 3779, 3779],
  ['200 × 200 mm label, 2:1 picture', 3779, 1889],
  ['60 × 30 mm label, 2:1 picture', 566, 283],
  ['200 × 10 mm label, square picture', 189, 189],
];

const bundle = await build({
  stdin: {
    contents: [
      "export { bitmapPngDataUrl } from './src/dialogs/imageProcessing/bitmapPng';",
      "export { encode } from 'fast-png';",
      "export { dataUrl } from './src/model/dataUrl';",
    ].join('\n'),
    resolveDir: resolve(here, '..'),
    loader: 'ts',
  },
  bundle: true,
  format: 'iife',
  globalName: 'bench',
  write: false,
});

const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setContent('<!doctype html><title>bench</title>');
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  console.log(`median of ${runs} runs, ms; output size in kB of data URL text`);
  console.log(`${'case'.padEnd(47)} ${'content'.padEnd(8)} ${'canvas toDataURL'.padEnd(18)} ${'RGBA bytes'.padEnd(18)} bitmapPngDataUrl`);
  for (const [name, width, height] of CASES) {
    for (const content of ['drawing', 'noise']) {
      const r = await page.evaluate(
        ({ width, height, content, runs }) => {
          // The bitmap as the dialog leaves it: black (0, 0, 0, 255) or transparent white (255, 255, 255, 0).
          const source = document.createElement('canvas');
          source.width = width;
          source.height = height;
          const c = source.getContext('2d');
          c.fillStyle = '#000';
          if (content === 'drawing') {
            c.font = `bold ${Math.round(height / 8)}px sans-serif`;
            for (let row = 1; row <= 5; row++) c.fillText('Shelf 12 · 4006381333931', width * 0.05, (row * height) / 6);
            c.lineWidth = Math.max(1, width / 100);
            c.strokeRect(width * 0.02, height * 0.02, width * 0.96, height * 0.96);
          }
          const drawn = c.getImageData(0, 0, width, height).data;
          const data = new Uint8ClampedArray(width * height * 4);
          for (let i = 0; i < data.length; i += 4) {
            const black = content === 'noise' ? Math.random() < 0.5 : drawn[i + 3] > 127;
            data.set(black ? [0, 0, 0, 255] : [255, 255, 255, 0], i);
          }
          const bitmap = { data, width, height };
          const median = (f) => {
            const times = [];
            let out = '';
            for (let k = 0; k < runs; k++) {
              const t0 = performance.now();
              out = f();
              times.push(performance.now() - t0);
            }
            times.sort((a, b) => a - b);
            return { ms: times[Math.floor(runs / 2)], kB: out.length / 1024 };
          };
          const canvas = median(() => {
            const out = document.createElement('canvas');
            out.width = width;
            out.height = height;
            out.getContext('2d').putImageData(new ImageData(data, width, height), 0, 0);
            return out.toDataURL('image/png');
          });
          const { encode, dataUrl, bitmapPngDataUrl } = window.bench;
          const rgba = median(() => dataUrl('image/png', encode({ data, width, height, depth: 8, channels: 4 })));
          const direct = median(() => bitmapPngDataUrl(bitmap));
          return { canvas, rgba, direct };
        },
        { width, height, content, runs },
      );
      const cell = ({ ms, kB }) => `${ms.toFixed(0).padStart(6)} (${kB.toFixed(0).padStart(5)} kB)`;
      console.log(`${`${name}, ${width} × ${height}`.padEnd(47)} ${content.padEnd(8)} ${cell(r.canvas)}  ${cell(r.rgba)}  ${cell(r.direct)}`);
    }
  }
} finally {
  await browser.close();
}
