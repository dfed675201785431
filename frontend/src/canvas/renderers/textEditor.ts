// In-place editing of a text or path text: a text field laid over the shape on the page, and the
// store updates it makes (live ones without history, one recorded step at the end).

import Konva from 'konva';
import type { PathTextShape, ShapeProps, TextShape } from '../../model/shapes';
import { useDesignStore } from '../../store/designStore';
import { redrawAroundChanges } from '../regionRedraw';
import { measureTextBox, resizeKeepingTopLeft, textDecoration, type Size } from './textFit';

type Editable = TextShape | PathTextShape;
/** Answers, for a live change the design refused (past a bound), the text the field goes back to. */
export type TextEditChange = (text: string, size: Size | null, live: boolean) => string | void;

/** Ends the open editor, if any: only one field exists at a time. */
let endOpenEditor: (() => void) | null = null;

export const isEditingText = () => endOpenEditor !== null;

/** Where the field stands and how it looks: over the shape's box at the stage's zoom and pan. */
export function editorFieldStyle(
  shape: Editable,
  stage: { x: number; y: number; zoom: number; left: number; top: number },
): Partial<CSSStyleDeclaration> {
  const z = stage.zoom;
  return {
    position: 'absolute',
    left: `${stage.left + (shape.x - shape.width / 2) * z + stage.x}px`,
    top: `${stage.top + (shape.y - shape.height / 2) * z + stage.y - 2}px`,
    width: `${shape.width * z}px`,
    minHeight: `${shape.height * z}px`,
    margin: '0',
    padding: '0',
    border: 'none',
    outline: 'none',
    resize: 'none',
    overflow: 'hidden',
    zIndex: '1000',
    color: shape.fill,
    fontFamily: shape.fontFamily,
    fontSize: `${shape.fontSize * z}px`,
    // Three times the spacing and not zoomed, as the field has always shown it.
    letterSpacing: `${shape.letterSpacing * 3}px`,
    lineHeight: shape.type === 'text' ? String(shape.lineHeight) : '',
    fontWeight: shape.bold ? 'bold' : 'normal',
    fontStyle: shape.italic ? 'italic' : 'normal',
    textDecoration: textDecoration(shape).trim() || 'none',
    transform: `rotate(${shape.rotation}deg)`,
    transformOrigin: 'center center',
  };
}

function measure(text: string, shape: Editable): Size | null {
  if (shape.type !== 'text') return null;
  try {
    return measureTextBox(text, shape);
  } catch {
    return null;
  }
}

/**
 * Opens a text field over `node`'s shape and hides the node while it is open. `onChange` hears every
 * input (live) and, at the end, once more if the text differs from the shape's (not live);
 * `onUnchanged` hears an end without a change. Escape, losing the focus (any press elsewhere) and the
 * stage's wheel end the editing; Escape keeps what was typed. Enter breaks the line when `newlines`.
 */
export function editTextInPlace(
  node: Konva.Node,
  shape: Editable,
  onChange: TextEditChange,
  newlines = true,
  onUnchanged: () => void = () => {},
): void {
  endOpenEditor?.();
  const stage = node.getStage();
  if (!stage) return;
  const container = stage.container().getBoundingClientRect();
  const startText = String(shape.text ?? '');

  const field = document.createElement('textarea');
  Object.assign(
    field.style,
    editorFieldStyle(shape, {
      x: stage.x(),
      y: stage.y(),
      zoom: stage.scaleX(),
      left: container.left + window.scrollX,
      top: container.top + window.scrollY,
    }),
  );
  field.style.setProperty('background', 'transparent', 'important');
  field.value = startText;
  // While typing, the canvas redraws only around the text and the transformer that follows its box.
  const layer = node.getLayer();
  let edited: Konva.Node = node;
  while (edited.getParent() && edited.getParent() !== layer) edited = edited.getParent() as Konva.Node;
  const stopRedraw = redrawAroundChanges(stage.getLayers(), (child) => child === edited || child instanceof Konva.Transformer);
  node.hide();
  document.body.appendChild(field);
  field.focus();
  field.select();

  // A text that never wraps is typed on one line too, the field widening with it as it deepens.
  const unwrapped = shape.type !== 'text' || shape.wrap === 'none';
  if (unwrapped) field.wrap = 'off';
  const boxWidth = shape.width * stage.scaleX();
  const boxHeight = shape.height * stage.scaleY();
  const onInput = () => {
    if (field.scrollHeight > boxHeight) field.style.height = `${field.scrollHeight + 10}px`;
    if (unwrapped && field.scrollWidth > boxWidth) field.style.width = `${field.scrollWidth + 10}px`;
    const kept = onChange(field.value, measure(field.value, shape), true);
    if (typeof kept === 'string') field.value = kept;
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') end();
    else if (event.key === 'Enter' && !newlines) event.preventDefault();
  };
  // A press the canvas keeps for itself (touch on a shape) still takes the focus from the field.
  const onPressElsewhere = (event: PointerEvent) => {
    if (event.target !== field) field.blur();
  };

  function end() {
    if (endOpenEditor !== end) return;
    endOpenEditor = null;
    document.removeEventListener('pointerdown', onPressElsewhere, true);
    stage?.off('wheel.textEditor');
    const text = field.value;
    if (text !== startText) onChange(text, measure(text, shape), false);
    else onUnchanged();
    field.remove();
    node.show();
    stopRedraw();
  }

  endOpenEditor = end;
  field.addEventListener('input', onInput);
  field.addEventListener('keydown', onKeyDown);
  field.addEventListener('blur', end);
  document.addEventListener('pointerdown', onPressElsewhere, true);
  stage.on('wheel.textEditor', end);
  onInput();
}

type BoxFields = Pick<TextShape, 'text' | 'x' | 'y' | 'width' | 'height'>;

/**
 * Double click or double tap on a text's node: select the shape alone and edit it in place. A text's
 * box follows its text from the top-left corner it had when editing began; a path text keeps its box.
 */
export function startTextEditing(node: Konva.Node, shape: Editable) {
  const design = useDesignStore.getState();
  design.clearSelection();
  design.selectShape(shape.id);
  const record = design.shapes.find((candidate) => candidate.id === shape.id) as Partial<BoxFields> | undefined;
  if (!record) return;
  const isText = shape.type === 'text';
  const edited: (keyof BoxFields)[] = isText ? ['text', 'x', 'y', 'width', 'height'] : ['text'];
  const before: ShapeProps = Object.fromEntries(edited.map((field) => [field, record[field]]));
  const updateShape = (props: ShapeProps, recorded: boolean) =>
    useDesignStore.getState().updateShapes([{ id: shape.id, props }], recorded);
  // Live updates go in without history, so whatever they changed is put back unrecorded before the
  // end: the recorded step's previous values are then those from before the edit, and one undo
  // restores the text and the box.
  const restore = () => updateShape(before, false);

  editTextInPlace(
    node,
    shape,
    (text, size, live) => {
      const props: ShapeProps = isText && size ? { text, ...resizeKeepingTopLeft(shape, size) } : { text };
      if (live) {
        updateShape(props, false);
        // Refused (the design would pass a bound, which the store has said): the field keeps what it took.
        const taken = (useDesignStore.getState().shapes.find((candidate) => candidate.id === shape.id) as Partial<BoxFields> | undefined)?.text;
        return taken === text ? undefined : String(taken ?? '');
      }
      restore();
      updateShape(props, true);
    },
    isText,
    restore,
  );
}
