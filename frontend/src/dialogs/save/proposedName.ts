// The name the save prompt offers a new design. It starts as the design's name when the save component is
import { designGlobal, setDesignGlobals } from '../../model/labelSettings';
// first drawn (the start-up's default name, rectangle_60x30) and then is the name last confirmed in the
// prompt or given by the header's rename; it carries over to the next new design. When the prompt opens, a
// proposal that says nothing of the design, or that is only the design's current name (a default name made
// before the label's size changed), gives way to the default name of the label as it is now, which the
// design then bears too. A name the user gave by renaming is theirs: it is offered as it stands, even though
// it is also the design's current name.

/** The name a save uses when the design has none. */
export const FALLBACK_SAVE_NAME = 'New Label';

export interface ProposedName {
  text: string;
  /** Given by a rename of the design, not confirmed in the prompt nor made from the label. */
  renamed: boolean;
}

/** Names that say nothing of the design: the prompt offers the default name in their place. */
const PLACEHOLDER_NAMES = new Set(['', FALLBACK_SAVE_NAME, 'New Design']);

export interface Offer {
  /** The proposal from now on; its text is what the prompt offers. */
  proposed: ProposedName;
  /** The name the design takes now, or undefined to keep its own. */
  labelName?: string;
}

/** What the prompt offers for a design named `labelName`; `defaultName` makes the label's default name. */
export function offerSaveName(proposed: ProposedName, labelName: unknown, defaultName: () => string): Offer {
  const text = proposed.text.trim();
  const current = typeof labelName === 'string' ? labelName.trim() : '';
  if (PLACEHOLDER_NAMES.has(text) || (!proposed.renamed && text === current)) {
    const name = defaultName();
    return { proposed: { text: name, renamed: false }, labelName: name };
  }
  return { proposed };
}

let proposal: ProposedName = { text: '', renamed: false };

/** The proposal as the save component starts: the design's name when it is first drawn. */
export function startProposal(text: string): void {
  proposal = { text, renamed: false };
}

/** A name confirmed in the prompt, or given by a rename, becomes the proposal. */
export function propose(text: string, { renamed }: { renamed: boolean }): void {
  proposal = { text, renamed };
}

/** The proposal as the prompt opens (see `offerSaveName`); renames the design when it says so. */
export function openingProposal(defaultName: () => string): string {
  const offer = offerSaveName(proposal, designGlobal('labelName'), defaultName);
  proposal = offer.proposed;
  if (offer.labelName !== undefined) setDesignGlobals({ labelName: offer.labelName });
  return proposal.text;
}
