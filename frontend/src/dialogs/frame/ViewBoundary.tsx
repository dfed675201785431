// The last line against a fault in one view: without it React unmounts the whole page and the window
// goes blank, the design and every way to save it gone. A view that throws while it draws is left out
// (its fallback stands in its place), the error alert says which view failed and why, and the rest
// of the editor goes on with the design as it was.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useDesignStore } from '../../store/designStore';
import { showErrorAlert } from './alerts';

interface ViewBoundaryProps {
  /** The view as the alert names it: "The canvas", "The layers panel". */
  view: string;
  children: ReactNode;
  /** What stands in the view's place while it cannot be drawn; nothing when absent. */
  fallback?: ReactNode;
  /** The view is tried again when this changes (as it is when the design changes). */
  resetKey?: unknown;
}

interface ViewBoundaryState {
  failed: boolean;
}

/** The text of what was thrown, never running code of the thrown value to make it. */
export function faultText(fault: unknown): string {
  if (fault instanceof Error && typeof fault.message === 'string' && fault.message !== '') return fault.message;
  return typeof fault === 'string' && fault !== '' ? fault : 'Unknown error';
}

export default class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  state: ViewBoundaryState = { failed: false };
  /** Set from a failure until the view draws again, so that a view failing at every edit alerts once. */
  private reported = false;
  private stopWatching: (() => void) | undefined;

  static getDerivedStateFromError(): ViewBoundaryState {
    return { failed: true };
  }

  componentDidCatch(fault: unknown, info: ErrorInfo): void {
    console.error(`${this.props.view} failed:`, fault, info.componentStack);
    if (!this.reported) {
      this.reported = true;
      showErrorAlert(
        'Display Error',
        `${this.props.view} could not be shown: ${faultText(fault)}. The design is kept and can still be saved or exported.`,
      );
    }
    // Any change of the design (an edit, an undo, another design) may have taken the fault away.
    if (!this.stopWatching) {
      const revision = useDesignStore.getState().revision;
      this.stopWatching = useDesignStore.subscribe((state) => {
        if (state.revision !== revision) this.retry();
      });
    }
  }

  componentDidUpdate(previous: ViewBoundaryProps): void {
    if (!this.state.failed) this.reported = false;
    else if (previous.resetKey !== this.props.resetKey) this.retry();
  }

  componentWillUnmount(): void {
    this.stopWatching?.();
  }

  private retry(): void {
    this.stopWatching?.();
    this.stopWatching = undefined;
    this.setState({ failed: false });
  }

  render(): ReactNode {
    return this.state.failed ? (this.props.fallback ?? null) : this.props.children;
  }
}
