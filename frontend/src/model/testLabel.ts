// For unit tests: sets the label globals that new-shape sizes read, and clears them after each test.
import { afterEach } from 'vitest';

export function setTestLabel(widthMm: number, heightMm: number): void {
  window.labelWidth = widthMm;
  window.labelHeight = heightMm;
  window.pixelsPerMm = 3.779528;
}

/** Registers the clean-up in the calling test file. */
export function clearTestLabelAfterEach(): void {
  afterEach(() => {
    delete window.labelWidth;
    delete window.labelHeight;
    delete window.pixelsPerMm;
  });
}
