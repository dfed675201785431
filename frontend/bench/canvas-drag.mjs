// Frame times of a shape dragged with the mouse over a crowded design, in Debian's chromium against
// the production build (run `npm run build` first). Prints figures and never fails.
//
//   node bench/canvas-drag.mjs [shape counts ...]        default: 200 1000
//   BENCH_DRAG_MS (default 3000) per run, BENCH_RUNS (default 3) runs per count, BENCH_DIST another
//   build to measure (e.g. one of an earlier commit)
//
// The pointer is driven through the browser's own input path (page.mouse), one move at a time as
// fast as the page takes them, so the browser coalesces them to at most one per frame as it does for
// a real mouse. Frame times are the gaps between animation frames during the drag.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';
import { nextFrames, toScreen } from '../tests/browser/editorPage.mjs';
import { startServer } from '../tests/browser/server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(process.env.BENCH_DIST || resolve(here, '../dist'));
const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const dragMs = Number(process.env.BENCH_DRAG_MS) || 3000;
const runs = Number(process.env.BENCH_RUNS) || 3;

/** Label of 60 × 30 mm in design px. */
const LABEL = { width: 226.77168, height: 113.38584 };
const KINDS = ['rectangle', 'circle', 'polygon', 'line', 'geometry', 'text', 'path-text', 'barcode', 'qrcode'];
const OUTLINE = [0, 0, 40, 0, 40, 40, 0, 40];

/** `count` small shapes of every drawn kind in a grid over the label and a little beyond, then the dragged one on top. */
function crowd(count) {
  const columns = Math.ceil(Math.sqrt(count * 2));
  const rows = Math.ceil(count / columns);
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
    });
  }
  shapes.push({ id: 'dragged', type: 'rectangle', name: 'dragged', x: LABEL.width / 2, y: LABEL.height / 2, width: 20, height: 14, fill: '#60a5fa' });
  return shapes;
}

async function openDesign(context, baseUrl, shapes) {
  const page = await context.newPage();
  await page.addInitScript((labelContent) => {
    window.__labelDefaults = { labelContent };
  }, shapes);
  await page.goto(`${baseUrl}/?tiklon-test-hooks`);
  await page.waitForFunction(
    (count) => window.Konva?.stages?.length > 0 && window.__tiklonStores?.design.getState().shapes.length === count,
    shapes.length,
    { timeout: 60_000 },
  );
  return page;
}

/**
 * The page's main thread so far, in ms: the processor time it used (which a busy machine does not
 * inflate), the time its tasks took, and the script part of them.
 */
async function busyTime(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const value = (name) => (metrics.find((m) => m.name === name)?.value ?? 0) * 1000;
  return { cpu: value('ThreadTime'), task: value('TaskDuration'), script: value('ScriptDuration') };
}

/**
 * One drag of `ms` along a circle around the label's centre; answers the frame gaps in ms and the
 * main thread's busy time over the drag.
 */
async function dragOnce(page, cdp, ms) {
  await page.evaluate(
    ({ x, y }) => window.__tiklonStores.design.getState().updateShapes([{ id: 'dragged', props: { x, y } }], false),
    { x: LABEL.width / 2, y: LABEL.height / 2 },
  );
  await nextFrames(page);
  const centre = await toScreen(page, { x: LABEL.width / 2, y: LABEL.height / 2 });
  const radius = 90;
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  await nextFrames(page);
  await page.evaluate(() => {
    window.__frameTimes = [];
    const tick = (t) => {
      if (!window.__frameTimes) return;
      window.__frameTimes.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const busyBefore = await busyTime(cdp);
  const start = Date.now();
  for (let elapsed = 0; elapsed < ms; elapsed = Date.now() - start) {
    // One turn a second, starting at the centre and spiralling out to the circle.
    const angle = (elapsed / 1000) * 2 * Math.PI;
    const r = radius * Math.min(1, elapsed / 300);
    await page.mouse.move(centre.x + r * Math.sin(angle), centre.y - r * (1 - Math.cos(angle)) / 2);
  }
  const times = await page.evaluate(() => {
    const t = window.__frameTimes;
    window.__frameTimes = null;
    return t;
  });
  const busyAfter = await busyTime(cdp);
  await page.mouse.up();
  await nextFrames(page);
  return {
    gaps: times.slice(1).map((t, i) => t - times[i]),
    cpu: busyAfter.cpu - busyBefore.cpu,
    task: busyAfter.task - busyBefore.task,
    script: busyAfter.script - busyBefore.script,
  };
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];

function summary({ gaps, cpu, task, script }) {
  const sorted = [...gaps].sort((a, b) => a - b);
  const total = gaps.reduce((a, b) => a + b, 0);
  return {
    fps: (gaps.length / total) * 1000,
    median: percentile(sorted, 50),
    p95: percentile(sorted, 95),
    max: sorted[sorted.length - 1],
    // frames that took longer than one and a half 60 Hz frames: at least one frame was missed
    late: gaps.filter((g) => g > 25).length,
    frames: gaps.length,
    cpuPerFrame: cpu / gaps.length,
    taskPerFrame: task / gaps.length,
    scriptPerFrame: script / gaps.length,
  };
}

const fmt = (s) =>
  `${s.fps.toFixed(1).padStart(5)} fps  frame ms median ${s.median.toFixed(1).padStart(5)}  p95 ${s.p95
    .toFixed(1)
    .padStart(5)}  max ${s.max.toFixed(1).padStart(6)}  late ${String(s.late).padStart(3)}/${String(s.frames).padEnd(4)}  main thread ms/frame: cpu ${s.cpuPerFrame
    .toFixed(1)
    .padStart(5)} tasks ${s.taskPerFrame.toFixed(1).padStart(5)} script ${s.scriptPerFrame.toFixed(1).padStart(5)}`;

async function main() {
  if (!existsSync(join(dist, 'index.html'))) {
    console.log(`canvas-drag: no build in ${dist}; run npm run build first`);
    return;
  }
  const server = await startServer(dist);
  const browser = await launchChromium();
  try {
    console.log(`canvas-drag: ${runs} runs of ${dragMs} ms per count, chromium ${browser.version()}`);
    for (const count of counts.length ? counts : [200, 1000]) {
      const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
      try {
        const page = await openDesign(context, server.url, crowd(count));
        const cdp = await context.newCDPSession(page);
        await cdp.send('Performance.enable');
        await dragOnce(page, cdp, 1500); // warm-up: the first drags run before the page is compiled hot
        const all = { gaps: [], cpu: 0, task: 0, script: 0 };
        for (let run = 1; run <= runs; run++) {
          const result = await dragOnce(page, cdp, dragMs);
          all.gaps.push(...result.gaps);
          all.cpu += result.cpu;
          all.task += result.task;
          all.script += result.script;
          console.log(`  ${String(count).padStart(5)} shapes, run ${run}: ${fmt(summary(result))}`);
        }
        console.log(`${String(count).padStart(7)} shapes, all runs: ${fmt(summary(all))}`);
      } finally {
        await context.close();
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

await main().catch((e) => console.log(`canvas-drag: ${e?.stack ?? e}`));
