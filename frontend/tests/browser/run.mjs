// Runs every tests/browser/*.test.mjs against the production build in Debian's chromium.
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const files = readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort();
let passed = 0;
let failed = 0;
for (const f of files) {
  const mod = await import(join(here, f));
  for (const [name, fn] of Object.entries(mod.tests ?? {})) {
    try {
      await fn();
      passed++;
      console.log(`ok   ${f} › ${name}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${f} › ${name}\n${e?.stack ?? e}`);
    }
  }
}
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
