// The "Select Shape" dialog behind the sidebar's Add Shape entry: the catalogue's tiles section by
// section; a click adds the tile's shape at the label's centre, selected, and closes the dialog.
// The backdrop does nothing; the close button adds nothing.

import { useDesignStore } from '../../store/designStore';
import { Dialog, DialogContent, DialogHeader, DialogTitle } from '../frame/Dialog';
import { GALLERY_SECTIONS, previewPath, tileShape, type GalleryTile } from './catalogue';

export interface ShapeGalleryDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

function TilePicture({ tile }: { tile: GalleryTile }) {
  const { preview } = tile;
  return (
    <svg width={40} height={40} viewBox="0 0 40 40" overflow="visible" aria-hidden="true">
      {'ellipse' in preview ? (
        <ellipse cx={20} cy={20} rx={preview.ellipse.rx} ry={preview.ellipse.ry} fill="none" stroke="black" strokeWidth={2} />
      ) : (
        <path d={previewPath(preview.points)} fill="none" stroke="black" strokeWidth={2} />
      )}
    </svg>
  );
}

export default function ShapeGalleryDialog({ isOpen, onClose }: ShapeGalleryDialogProps) {
  const add = (tile: GalleryTile) => {
    const { type, fields } = tileShape(tile);
    useDesignStore.getState().addShape(type, fields);
    onClose();
  };

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="w-[800px] max-w-[90vw]" onClose={onClose}>
        <div className="flex max-h-[calc(90vh-3rem)] flex-col">
          <DialogHeader className="shrink-0 pb-4 pr-8">
            <DialogTitle>Select Shape</DialogTitle>
          </DialogHeader>
          <div className="min-h-0 flex-1 space-y-6 overflow-y-auto pr-1">
            {GALLERY_SECTIONS.map((section) => (
              <section key={section.title} aria-label={section.title}>
                <h4 className="mb-3 text-sm font-medium text-gray-700">{section.title}</h4>
                <div className="grid grid-cols-5 gap-3">
                  {section.tiles.map((tile) => (
                    <button
                      key={tile.label}
                      type="button"
                      title={tile.label}
                      aria-label={tile.label}
                      className="flex h-20 items-center justify-center rounded-lg border border-gray-200 bg-white hover:bg-gray-100"
                      onClick={() => add(tile)}
                    >
                      <TilePicture tile={tile} />
                    </button>
                  ))}
                </div>
              </section>
            ))}
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
