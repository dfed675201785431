// Frame times of the canvas in Debian's chromium against the production build (run `npm run build`
// first): a shape dragged with the mouse over a crowded design, wheel zoom, and typing into a text in
// place. Prints figures and never fails. native/bench/canvas_frames.py runs it beside the same
// gestures in the application's own window.
//
//   node bench/canvas-drag.mjs [shape counts ...]        default: 200 1000
//   BENCH_DRAG_MS (default 3000) per run, BENCH_RUNS (default 3) runs per count, BENCH_DIST another
//   build to measure (e.g. one of an earlier commit), BENCH_GESTURES (default drag; any of
//   drag,zoom,type), BENCH_JSON=1 to end with one line of JSON holding every summary
//
// The pointer is driven through the browser's own input path (page.mouse), one move at a time as
// fast as the page takes them, so the browser coalesces them to at most one per frame as it does for
// a real mouse. Frame times are the gaps between animation frames during the gesture.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';
import { nextFrames, toScreen } from '../tests/browser/editorPage.mjs';
import { startServer } from '../tests/browser/server.mjs';
import { crowd, DRAGGED_ID, dragPoint, LABEL_CENTRE, TYPED_ID, ZOOM_STEPS } from './designs.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(process.env.BENCH_DIST || resolve(here, '../dist'));
const counts = process.argv.slice(2).map(Number).filter((n) => Number.isInteger(n) && n >= 0);
const dragMs = Number(process.env.BENCH_DRAG_MS) || 3000;
const runs = Number(process.env.BENCH_RUNS) || 3;
const gestures = (process.env.BENCH_GESTURES || 'drag').split(',');
const asJson = process.env.BENCH_JSON === '1';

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

/** Starts counting animation frames in the page; `stopFrames` answers the gaps between them in ms. */
function startFrames(page) {
  return page.evaluate(() => {
    window.__frameTimes = [];
    const tick = (t) => {
      if (!window.__frameTimes) return;
      window.__frameTimes.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

async function stopFrames(page) {
  const times = await page.evaluate(() => {
    const t = window.__frameTimes;
    window.__frameTimes = null;
    return t;
  });
  return times.slice(1).map((t, i) => t - times[i]);
}

/** Runs `gesture` (which drives the page for `ms`) while counting frames and the main thread's time. */
async function measured(page, cdp, gesture) {
  await startFrames(page);
  const busyBefore = await busyTime(cdp);
  await gesture();
  const gaps = await stopFrames(page);
  const busyAfter = await busyTime(cdp);
  return {
    gaps,
    cpu: busyAfter.cpu - busyBefore.cpu,
    task: busyAfter.task - busyBefore.task,
    script: busyAfter.script - busyBefore.script,
  };
}

/** The label's zoom and place as the canvas fitted it, so that every run starts from the same view. */
const restoreView = (page) =>
  page.evaluate(() => {
    window.dispatchEvent(new Event('labelSizeChanged'));
  });

/** One drag of `ms` along `dragPoint`'s path from the dragged shape's centre. */
async function dragOnce(page, cdp, ms) {
  await page.evaluate(
    ({ id, x, y }) => window.__tiklonStores.design.getState().updateShapes([{ id, props: { x, y } }], false),
    { id: DRAGGED_ID, ...LABEL_CENTRE },
  );
  await nextFrames(page);
  const centre = await toScreen(page, LABEL_CENTRE);
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  await nextFrames(page);
  const result = await measured(page, cdp, async () => {
    const start = Date.now();
    for (let elapsed = 0; elapsed < ms; elapsed = Date.now() - start) {
      const p = dragPoint(centre, elapsed);
      await page.mouse.move(p.x, p.y);
    }
  });
  await page.mouse.up();
  await nextFrames(page);
  return result;
}

/** Wheel steps over the label's centre for `ms`, `ZOOM_STEPS` in and as many out, one a 60 Hz frame at most. */
async function zoomOnce(page, cdp, ms) {
  await restoreView(page);
  await nextFrames(page);
  const centre = await toScreen(page, LABEL_CENTRE);
  await page.mouse.move(centre.x, centre.y);
  const result = await measured(page, cdp, async () => {
    const start = Date.now();
    for (let step = 0; Date.now() - start < ms; step++) {
      const due = start + step * (1000 / 60);
      if (Date.now() < due) await new Promise((r) => setTimeout(r, due - Date.now()));
      const inwards = Math.floor(step / ZOOM_STEPS) % 2 === 0;
      await page.mouse.wheel(0, inwards ? -100 : 100);
    }
  });
  await restoreView(page);
  return result;
}

/** Letters typed into the text, in place, for `ms` at 20 a second. */
async function typeOnce(page, cdp, ms) {
  await restoreView(page);
  await page.evaluate((id) => window.__tiklonStores.design.getState().updateShapes([{ id, props: { text: 'Typed' } }], false), TYPED_ID);
  await nextFrames(page);
  const box = await page.evaluate((id) => {
    const stage = window.Konva.stages[0];
    const node = stage.findOne('#' + id);
    const rect = node.getClientRect();
    const container = stage.container().getBoundingClientRect();
    return { x: container.left + rect.x + rect.width / 2, y: container.top + rect.y + rect.height / 2 };
  }, TYPED_ID);
  await page.mouse.dblclick(box.x, box.y);
  await page.waitForSelector('textarea');
  await page.keyboard.press('End');
  const result = await measured(page, cdp, async () => {
    const start = Date.now();
    for (let i = 0; Date.now() - start < ms; i++) {
      const due = start + i * 50;
      if (Date.now() < due) await new Promise((r) => setTimeout(r, due - Date.now()));
      await page.keyboard.type(i % 12 === 11 ? ' ' : String.fromCharCode(97 + (i % 26)));
    }
  });
  await page.keyboard.press('Escape');
  await nextFrames(page);
  return result;
}

const GESTURES = { drag: dragOnce, zoom: zoomOnce, type: typeOnce };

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

/** The shape counts of each gesture by default: the drag over several, zoom and typing over 200. */
const DEFAULT_COUNTS = { drag: [200, 1000], zoom: [200], type: [200] };

async function main() {
  if (!existsSync(join(dist, 'index.html'))) {
    console.log(`canvas-drag: no build in ${dist}; run npm run build first`);
    return;
  }
  const server = await startServer(dist);
  const browser = await launchChromium();
  const results = {};
  try {
    console.log(`canvas-drag: ${runs} runs of ${dragMs} ms per count, chromium ${browser.version()}`);
    for (const gesture of gestures) {
      const once = GESTURES[gesture];
      if (!once) {
        console.log(`canvas-drag: no gesture ${gesture}`);
        continue;
      }
      results[gesture] = {};
      for (const count of counts.length ? counts : DEFAULT_COUNTS[gesture]) {
        const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
        try {
          const page = await openDesign(context, server.url, crowd(count));
          const cdp = await context.newCDPSession(page);
          await cdp.send('Performance.enable');
          await once(page, cdp, 1500); // warm-up: the first gestures run before the page is compiled hot
          const all = { gaps: [], cpu: 0, task: 0, script: 0 };
          const each = [];
          for (let run = 1; run <= runs; run++) {
            const result = await once(page, cdp, dragMs);
            all.gaps.push(...result.gaps);
            all.cpu += result.cpu;
            all.task += result.task;
            all.script += result.script;
            each.push(summary(result));
            console.log(`  ${gesture} ${String(count).padStart(5)} shapes, run ${run}: ${fmt(each[each.length - 1])}`);
          }
          results[gesture][count] = { ...summary(all), runs: each };
          console.log(`${gesture} ${String(count).padStart(7)} shapes, all runs: ${fmt(summary(all))}`);
        } finally {
          await context.close();
        }
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  if (asJson) console.log(`canvas-drag json: ${JSON.stringify(results)}`);
}

await main().catch((e) => console.log(`canvas-drag: ${e?.stack ?? e}`));
