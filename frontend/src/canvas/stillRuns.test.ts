import { describe, expect, it } from 'vitest';
import { MAX_RUNS, MIN_RUN, stillRuns } from './stillRuns';

/** Children written as a text: "." still, "L" live. */
const runsOf = (layout: string) => stillRuns([...layout], (c) => c === 'L');
const still = (n: number) => '.'.repeat(n);

describe('stillRuns', () => {
  it.each<[string, string, { start: number; length: number }[]]>([
    ['one dragged shape amid the design', still(40) + 'L' + still(30) + 'L', [{ start: 0, length: 40 }, { start: 41, length: 30 }]],
    ['runs too short for a bitmap', still(MIN_RUN - 1) + 'L' + still(MIN_RUN), [{ start: MIN_RUN, length: MIN_RUN }]],
    ['everything moving', 'LLLL', []],
    ['nothing moving', still(20), [{ start: 0, length: 20 }]],
    ['a design too small to gain', still(5) + 'L' + still(5), []],
  ])('%s', (_case, layout, expected) => {
    expect(runsOf(layout)).toEqual(expected);
  });

  it(`keeps the ${MAX_RUNS} longest runs, in layer order`, () => {
    const lengths = [20, 50, 17, 30, 40, 25];
    const layout = lengths.map(still).join('L');
    const runs = runsOf(layout);
    expect(runs.map((run) => run.length)).toEqual([50, 30, 40, 25]);
    expect(runs.map((run) => layout.slice(run.start, run.start + run.length))).toEqual(runs.map((run) => still(run.length)));
  });
});
