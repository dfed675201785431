import type Konva from 'konva';
import type { KonvaEventObject } from 'konva/lib/Node';
import { useEffect, useRef } from 'react';
import { KonvaRenderer, Transformer } from 'react-konva';
import { useShallow } from 'zustand/react/shallow';
import { MIN_SHAPE_SIZE, type Shape } from '../model/shapes';
import { useDesignStore, type DesignState } from '../store/designStore';
import { useEditorUiStore } from '../store/editorUiStore';
import { normalizeRotation, shapeNodesById, shapesLayer } from './nodes';
import { byId } from '../store/history';
import { movableInPickOrder, selectedInPickOrder } from '../store/selectedShapes';
import { canvasGesture, redrawAroundChanges } from './regionRedraw';
import { inTransformerBatch, measureAfterBatches } from './transformerBatch';
import { watchGestureDesign, type GestureDesign } from './gestureDesign';

const ALL_ANCHORS = [
  'top-left',
  'top-center',
  'top-right',
  'middle-left',
  'middle-right',
  'bottom-left',
  'bottom-center',
  'bottom-right',
];
/** Lines only change their length. */
const LINE_ANCHORS = ['middle-left', 'middle-right'];
const ROTATION_SNAPS = [0, 45, 90, 135, 180, 225, 270, 315];
const ACCENT = '#0096ff';

/**
 * The shapes the transformer is attached to: the unlocked selected ones, which its handles move. A
 * selection of locked shapes only gets the box around them, without handles.
 */
function attachedRecords(state: DesignState): Shape[] {
  const movable = movableInPickOrder(state);
  return movable.length ? movable : selectedInPickOrder(state);
}

/** Konva names the anchor of the other side once the pointer crosses the fixed edge: the box would flip. */
function crossedOver(startAnchor: string | null, anchor: string | null): boolean {
  if (!startAnchor || !anchor) return false;
  const side = (name: string, a: string, b: string) => (name.includes(a) ? a : name.includes(b) ? b : '');
  return (
    side(startAnchor, 'left', 'right') !== side(anchor, 'left', 'right') ||
    side(startAnchor, 'top', 'bottom') !== side(anchor, 'top', 'bottom')
  );
}

/** Where the context button stands beside the transformer's box, in container px. */
function showContextButtonBeside(transformer: Konva.Transformer) {
  const ui = useEditorUiStore.getState();
  if (transformer.nodes().length === 0) {
    if (ui.isContextButtonVisible) ui.hideContextButton();
    return;
  }
  const box = transformer.getClientRect();
  const x = box.x + box.width + 20;
  const y = box.y + 25;
  const shown = ui.contextButtonPosition;
  if (!ui.isContextButtonVisible || shown.x !== x || shown.y !== y) ui.showContextButton({ x, y });
}

/** The attached shapes' ids, and their records' revisions, which step with every in-place change. */
function attachedRevisions(state: DesignState): { ids: string; revisions: string } {
  const records = attachedRecords(state);
  return {
    ids: records.map((shape) => shape.id).join(),
    revisions: records.map((shape) => state.revisionOf(shape)).join(),
  };
}

/**
 * The frame as attaching the same nodes again sets it (a lone shape's angle, else none) and measured
 * anew, without taking its listeners off every node and putting them on again: for thousands of
 * attached shapes that cost more than the write it followed.
 */
function standUpright(transformer: Konva.Transformer) {
  const nodes = transformer.nodes();
  transformer.rotation(nodes.length === 1 && transformer.useSingleNodeRotation() ? nodes[0].getAbsoluteRotation() : 0);
  transformer.forceUpdate();
}

const sameNodes = (a: readonly Konva.Node[], b: readonly Konva.Node[]) =>
  a.length === b.length && a.every((node, i) => node === b[i]);

/**
 * Writes each attached node's position, size and rotation into its shape and sets the node's scale back
 * to 1 and its skew to 0 at once, so that nodes never keep either: a record holds neither. A turned shape
 * in a box stretched across its axes comes out of Konva skewed; a node that kept the skew would draw what
 * the design does not hold, and keep it through an undo. Without it the node shows its record, as a
 * reload draws it. The store update is rendered before Konva measures the nodes again, so that each step
 * starts from the size just stored: the nodes follow their records inside the canvas's own renderer,
 * which the page's flushSync does not reach. All of it is one batch, after which the transformer
 * measures its box once.
 */
function writeBack(nodes: readonly Konva.Node[]) {
  inTransformerBatch(() => {
    const { shapes, updateShapes } = useDesignStore.getState();
    const byId = new Map(shapes.map((shape) => [shape.id, shape]));
    const changes = nodes.flatMap((node) => {
      const shape = byId.get(node.id());
      if (!shape) return [];
      const props = {
        x: node.x(),
        y: node.y(),
        width: shape.width * node.scaleX(),
        height: shape.height * node.scaleY(),
        rotation: normalizeRotation(node.rotation()),
      };
      node.setAttrs({ scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 });
      return [{ id: shape.id, props }];
    });
    if (changes.length) KonvaRenderer.flushSyncFromReconciler(() => updateShapes(changes));
  });
}

/**
 * Another design was opened during the transform (its gesture dropped with the old one): the transform
 * ends now, writing nothing. Its nodes go back to their records, as the canvas last drew them, so that
 * one kept for a shape of the same id in the new design is drawn as that shape's record.
 */
function cutTransform(transformer: Konva.Transformer, records: readonly Shape[]) {
  transformer.stopTransform();
  const recordOf = byId(records);
  inTransformerBatch(() => {
    for (const node of transformer.nodes()) {
      const shape = recordOf.get(node.id());
      if (shape) node.setAttrs({ x: shape.x, y: shape.y, rotation: shape.rotation, scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 });
    }
  });
}

export interface SelectionTransformerProps {
  zoom: number;
}

/**
 * The resize and rotate handles around the selected shapes. It follows the selection and the locks
 * itself, and renders with the stage whenever the drawn shapes change, so it never waits on a drag.
 */
export function SelectionTransformer({ zoom }: SelectionTransformerProps) {
  const ref = useRef<Konva.Transformer>(null);
  const attached = useDesignStore(useShallow(attachedRecords));
  const handles = useDesignStore((s) => movableInPickOrder(s).length > 0);
  const allLines = attached.every((shape) => shape.type === 'line');
  const startAnchor = useRef<string | null>(null);
  /** Ends the redrawing around the transformed shapes. */
  const stopRedraw = useRef<(() => void) | null>(null);
  /** The design the transform under way began in. */
  const transformDesign = useRef<GestureDesign | null>(null);
  useEffect(
    () => () => {
      stopRedraw.current?.();
      transformDesign.current?.stop();
    },
    [],
  );
  useEffect(() => (ref.current ? measureAfterBatches(ref.current) : undefined), []);

  // Attach to the shapes' nodes after every render (selection, locks, additions, removals, hiding);
  // a shape without a node yet is tried again after the layer's next redraw.
  useEffect(() => {
    const transformer = ref.current;
    const layer = shapesLayer(transformer?.getStage());
    if (!transformer || !layer) return;
    const attach = () => {
      const byId = shapeNodesById(layer);
      const nodes = attached.flatMap((shape) => byId.get(shape.id) ?? []);
      if (!sameNodes(transformer.nodes(), nodes)) transformer.nodes(nodes);
      return nodes.length < attached.length;
    };
    if (!attach()) return;
    layer.on('draw.attach', attach);
    return () => {
      layer.off('draw.attach');
    };
  });

  // Konva keeps the frame of several shapes at the angle its rotate handle last turned it to, and fits
  // the box to the shapes in that frame: once they change from outside a gesture (undo, redo, the
  // panels, the arrow keys) the frame would stand tilted and oversized around shapes that no longer
  // follow it. Set upright, it stands as a fresh selection of the same shapes draws it. (A change of
  // which shapes are attached is the attachment's own work, after the render.)
  const transforming = useRef(false);
  useEffect(() => {
    let seen = attachedRevisions(useDesignStore.getState());
    return useDesignStore.subscribe((state) => {
      const now = attachedRevisions(state);
      const sameShapes = now.ids === seen.ids;
      if (sameShapes && now.revisions === seen.revisions) return;
      seen = now;
      const transformer = ref.current;
      if (!transformer || !sameShapes || transforming.current || canvasGesture.getState().running) return;
      standUpright(transformer);
    });
  }, []);

  // The box moves with its shapes' layer and with its own.
  useEffect(() => {
    const transformer = ref.current;
    const layers = [shapesLayer(transformer?.getStage()), transformer?.getLayer()];
    if (!transformer) return;
    const update = () => showContextButtonBeside(transformer);
    for (const layer of layers) layer?.on('draw.contextButton', update);
    return () => {
      for (const layer of layers) layer?.off('draw.contextButton');
    };
  }, []);

  // Konva reports each step once per attached node, all of them already moved: write them together once.
  // A transform of several shapes is written at its end only, as one update: a write renders each of
  // them again at its size (a code makes its picture anew), more than a frame for a wide selection, and
  // meanwhile Konva's scaled nodes show the box. A lone shape is written at every step, so that it is
  // laid out afresh at each size as the handle moves.
  const onTransform = (e: KonvaEventObject<Event>) => {
    const transformer = ref.current;
    if (!transformer || e.target !== transformer.nodes()[0] || transformDesign.current?.replaced()) return;
    const nodes = transformer.nodes();
    if (e.type === 'transform' && nodes.length >= 2) return;
    writeBack(nodes);
    showContextButtonBeside(transformer);
  };

  return (
    <Transformer
      ref={ref}
      enabledAnchors={!handles ? [] : allLines ? LINE_ANCHORS : ALL_ANCHORS}
      anchorFill="#ffffff"
      anchorStroke={ACCENT}
      anchorStrokeWidth={1}
      anchorCornerRadius={5}
      borderStroke={ACCENT}
      borderStrokeWidth={1}
      rotateEnabled={handles}
      rotateAnchorOffset={25}
      rotateAnchorCursor="grab"
      rotationSnaps={ROTATION_SNAPS}
      keepRatio
      shiftBehavior="inverted"
      centeredScaling={false}
      // Refuses a box flipped through the fixed edge (kept until the pointer comes back) and, unless
      // every shape is a line, boxes below the minimum size in design px.
      boundBoxFunc={(oldBox, newBox) => {
        if (crossedOver(startAnchor.current, ref.current?.getActiveAnchor() ?? null)) return oldBox;
        return allLines || Math.min(newBox.width, newBox.height) / zoom >= MIN_SHAPE_SIZE ? newBox : oldBox;
      }}
      onTransformStart={() => {
        const transformer = ref.current;
        const stage = transformer?.getStage();
        if (!transformer || !stage) return;
        transforming.current = true;
        useDesignStore.getState().beginGesture();
        // The records of the nodes as the transform begins, which they are drawn from.
        const records = attachedRecords(useDesignStore.getState());
        startAnchor.current = transformer.getActiveAnchor();
        const live = new Set<Konva.Node>(transformer.nodes());
        stopRedraw.current = redrawAroundChanges(stage.getLayers(), (node) => live.has(node) || node === transformer);
        transformDesign.current = watchGestureDesign(() => cutTransform(transformer, records));
      }}
      onTransform={onTransform}
      onTransformEnd={(e) => {
        const replaced = transformDesign.current?.replaced() ?? false;
        transformDesign.current?.stop();
        transformDesign.current = null;
        if (!replaced) {
          onTransform(e);
          useDesignStore.getState().endGesture();
        }
        transforming.current = false;
        stopRedraw.current?.();
        stopRedraw.current = null;
      }}
      onDragMove={() => ref.current && showContextButtonBeside(ref.current)}
    />
  );
}
