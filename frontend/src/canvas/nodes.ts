import type Konva from 'konva';

/**
 * The stage's first layer holds the label, its shapes and the decorations drawn with them; the layers
 * over it the snap guides (vertical, then horizontal) and the transformer with the lock marks, so that
 * those redraw without the shapes.
 */
export function shapesLayer(stage: Konva.Stage | null | undefined): Konva.Layer | undefined {
  return stage?.getLayers()[0];
}

/** The node of a shape: a direct child of the layer carrying the shape's id (ids are matched exactly, not as selectors). */
export function findShapeNode(layer: Konva.Layer | null | undefined, id: string): Konva.Node | undefined {
  return layer?.getChildren().find((node) => node.id() === id);
}

/** Rotation stored in 0 to 360. */
export function normalizeRotation(degrees: number): number {
  return ((degrees % 360) + 360) % 360;
}

/** The layer's shape nodes by id, for looking up many at once. */
export function shapeNodesById(layer: Konva.Layer): Map<string, Konva.Node> {
  const byId = new Map<string, Konva.Node>();
  for (const node of layer.getChildren()) {
    const id = node.id();
    if (id && !byId.has(id)) byId.set(id, node);
  }
  return byId;
}
