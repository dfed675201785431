// Debian's chromium through playwright-core, set up the way every browser run here uses it (never a
// downloaded browser).
import { chromium } from 'playwright-core';

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/**
 * A headless chromium with a fresh temporary profile, removed when it is closed. Headless, it draws no
 * scroll bars and gives them no room; `scrollbars` lays them out as a desktop window does.
 */
export function launchChromium({ scrollbars = false } = {}) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    ignoreDefaultArgs: scrollbars ? ['--hide-scrollbars'] : [],
  });
}
