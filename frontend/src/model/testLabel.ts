// For unit tests: sets the label globals that new-shape sizes read, and clears them after each test.
import { afterEach } from 'vitest';
import { forgetDesignGlobals, setDesignGlobals } from './labelSettings';

export function setTestLabel(widthMm: number, heightMm: number): void {
  setDesignGlobals({ labelWidth: widthMm, labelHeight: heightMm, pixelsPerMm: 3.779528 });
}

/** Registers the clean-up in the calling test file. */
export function clearTestLabelAfterEach(): void {
  afterEach(() => {
    forgetDesignGlobals('labelWidth', 'labelHeight', 'pixelsPerMm');
  });
}
