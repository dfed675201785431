// The small pop-up menu of the workspace area: opened by a right click on the canvas or by the context
// button, it offers the actions on the selected shapes (or Select All on the background).

import { useRef } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { actionLabel, type ActionId } from '../actions/editorActions';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { contextMenuHeading, contextMenuItems } from './contextMenuItems';
import { usePressOutside } from './usePressOutside';

export interface ContextMenuProps {
  /** CSS px added to the stored position (the pointer's window coordinates) to place it in the area. */
  offsetX: number;
  offsetY: number;
  onAction: (action: ActionId) => void;
}

const CLOSED = { shapes: [], selected: [], revision: 0 };

export default function ContextMenu({ offsetX, offsetY, onAction }: ContextMenuProps) {
  const { visible, position } = useEditorUiStore(
    useShallow((s) => ({ visible: s.isContextMenuVisible, position: s.contextMenuPosition })),
  );
  // Nothing is followed while closed, so a drag never redraws the menu; lock flags change in place,
  // and the revision makes the label follow them.
  const { shapes, selected } = useDesignStore(
    useShallow((s) => (visible ? { shapes: s.shapes, selected: s.selectedShapes, revision: s.revision } : CLOSED)),
  );
  const ref = useRef<HTMLDivElement>(null);

  // While shown, a press or a wheel turn anywhere outside it closes it.
  usePressOutside(ref, visible, () => useEditorUiStore.getState().closeContextMenu(), { wheel: true });

  if (!visible) return null;
  return (
    <div
      ref={ref}
      role="menu"
      className="absolute z-50 min-w-[160px] rounded-lg border border-gray-200 bg-white py-1 text-sm shadow-lg"
      style={{ left: position.x + offsetX, top: position.y + offsetY }}
      onContextMenu={(event) => event.preventDefault()}
    >
      <div className="px-3 py-1.5 text-xs font-medium text-gray-500">{contextMenuHeading(shapes, selected)}</div>
      {contextMenuItems(shapes, selected).map(({ action, icon, separatorBefore }) => {
        const label = actionLabel(action);
        const Icon = icon(label);
        return (
          <div key={action}>
            {separatorBefore && <div className="my-1 h-px bg-gray-200" role="separator" />}
            <button
              type="button"
              role="menuitem"
              className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-gray-800 hover:bg-gray-100"
              onClick={() => {
                onAction(action);
                useEditorUiStore.getState().closeContextMenu();
              }}
            >
              <Icon size={16} />
              {label}
            </button>
          </div>
        );
      })}
    </div>
  );
}
