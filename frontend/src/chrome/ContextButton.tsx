import { EllipsisVertical } from 'lucide-react';
import { useRef } from 'react';
import { useDesignStore } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { usePressOutside } from './usePressOutside';

/** The round button beside the selection that opens the shape context menu. */
export default function ContextButton() {
  const visible = useEditorUiStore((s) => s.isContextButtonVisible);
  const position = useEditorUiStore((s) => s.contextButtonPosition);
  const hasSelection = useDesignStore((s) => s.selectedShapes.length > 0);
  const ref = useRef<HTMLButtonElement>(null);
  const shown = visible && hasSelection;

  // While shown, a press anywhere else hides it.
  usePressOutside(ref, shown, () => useEditorUiStore.getState().hideContextButton());

  if (!shown) return null;
  return (
    <button
      ref={ref}
      type="button"
      aria-label="Shape menu"
      className="absolute z-10 flex h-8 w-8 items-center justify-center rounded-full border border-[#0096ff] bg-white shadow-md hover:bg-gray-100"
      style={{ left: position.x, top: position.y }}
      onClick={(event) => {
        event.stopPropagation();
        const ui = useEditorUiStore.getState();
        ui.openContextMenu({ x: event.clientX, y: event.clientY });
        ui.hideContextButton();
      }}
    >
      <EllipsisVertical size={16} color="#0096ff" />
    </button>
  );
}
