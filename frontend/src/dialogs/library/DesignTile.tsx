// One tile of the library grid: the design's thumbnail and name, with Duplicate and Delete in its
// corner (drawn while the pointer is over the tile, but there and clickable at all times).

import { Copy, Plus, Trash2, type LucideIcon } from 'lucide-react';
import { dataUrlPictureSize } from '../../model/pictureSize';
import type { LibraryItem } from './libraryStore';

/**
 * 1,000,000 pixels: the save makes a thumbnail 200 px wide in the label's proportions, at most
 * 200 × 4,000 px. A page of the library shows up to 32, each decoded whole.
 */
export const MAX_THUMBNAIL_PIXELS = 1_000_000;

/**
 * Only pictures the save made (PNG data URLs) are shown: a stored text never sends the page anywhere,
 * and a picture of a size unread or past a thumbnail's is never decoded.
 */
export function thumbnailSource(thumbnail: string): string | undefined {
  if (!/^data:image\/png;base64,/.test(thumbnail)) return undefined;
  const size = dataUrlPictureSize(thumbnail);
  return size && size.width * size.height <= MAX_THUMBNAIL_PIXELS ? thumbnail : undefined;
}

/** The tile's date line: when the design was first saved, in the user's locale. */
export function savedAtText(createdAt: string): string {
  const time = new Date(createdAt);
  if (Number.isNaN(time.getTime())) return '';
  return time.toLocaleString(undefined, { year: 'numeric', month: 'numeric', day: 'numeric', hour: '2-digit', minute: '2-digit' });
}

function CornerButton({ label, icon: Icon, className, onClick }: { label: string; icon: LucideIcon; className: string; onClick: () => void }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      className={`flex h-7 w-7 items-center justify-center rounded-md text-white shadow ${className}`}
      onClick={onClick}
    >
      <Icon size={14} />
    </button>
  );
}

const PICTURE = 'flex h-[150px] w-full items-center justify-center overflow-hidden rounded-md';

export function DesignTile({
  item,
  onOpen,
  onDuplicate,
  onDelete,
}: {
  item: LibraryItem;
  onOpen: () => void;
  onDuplicate: () => void;
  onDelete: () => void;
}) {
  const title = item.name || item.key;
  const picture = thumbnailSource(item.thumbnail_base64);
  const savedAt = savedAtText(item.created_at);
  return (
    <div className="group relative" data-design-tile={item.key}>
      <button
        type="button"
        className="flex w-full flex-col gap-2 rounded-lg border border-gray-200 bg-white p-2 text-left hover:border-[#0a84ff] hover:shadow-md"
        onClick={onOpen}
      >
        <div className={`${PICTURE} bg-[repeating-conic-gradient(#f3f4f6_0%_25%,#ffffff_0%_50%)] bg-[length:16px_16px]`}>
          {picture && <img src={picture} alt={item.name} className="max-h-full max-w-full object-contain" />}
        </div>
        <div className="min-w-0 px-1">
          <div className="truncate text-sm font-medium text-gray-900" title={title}>
            {title}
          </div>
          {savedAt && <div className="truncate text-xs text-gray-500">Created: {savedAt}</div>}
        </div>
      </button>
      <div className="absolute right-3 top-3 flex gap-1 opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100">
        <CornerButton label="Duplicate" icon={Copy} className="bg-[#0a84ff] hover:bg-[#0077ed]" onClick={onDuplicate} />
        <CornerButton label="Delete" icon={Trash2} className="bg-red-500 hover:bg-red-600" onClick={onDelete} />
      </div>
    </div>
  );
}

export function NewDesignTile({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      className="flex w-full flex-col gap-2 rounded-lg border-2 border-dashed border-gray-300 bg-white p-2 text-gray-500 hover:border-[#0a84ff] hover:text-[#0a84ff]"
      onClick={onClick}
    >
      <div className={`${PICTURE} flex-col gap-2`}>
        <Plus size={48} className="text-gray-400" />
        <span className="text-sm font-medium">New Design</span>
      </div>
    </button>
  );
}
