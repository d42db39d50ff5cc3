// The data attributes that make an element a drop zone, written by the pile
// views and read back by the drag controller. The browser tests and the
// WebKit suite select piles by the same attributes, so their names and values
// stay as they are: data-dropzone="tableau" with data-column, "foundation"
// with data-foundation, and "waste" alone.
import { foundationSlots, tableauColumns, type PileRef } from "../engine";

export interface DropZoneAttributes {
  readonly "data-dropzone": PileRef["type"];
  readonly "data-column"?: number;
  readonly "data-foundation"?: number;
}

/** The attributes to spread onto the element that takes drops for `pile`. */
export function dropZoneAttributes(pile: PileRef): DropZoneAttributes {
  switch (pile.type) {
    case "tableau":
      return { "data-dropzone": "tableau", "data-column": pile.column };
    case "foundation":
      return { "data-dropzone": "foundation", "data-foundation": pile.foundation };
    case "waste":
      return { "data-dropzone": "waste" };
  }
}

/**
 * The element under the point that takes drops: the topmost element there or
 * its nearest marked ancestor. Any marked element counts, so the hover mark
 * follows the pointer; `pileOfZone` says which pile, if any, it stands for.
 *
 * One hit test that stops at the topmost element, not the list of every
 * element under the point: a drag asks once a frame, and on the dealt board
 * the list costs about three times as much. The answer is the same as long
 * as nothing outside a zone is drawn over one, which no view of the board does.
 */
export function dropZoneAt(x: number, y: number): Element | null {
  for (let element = document.elementFromPoint(x, y); element !== null; element = element.parentElement) {
    if (element.getAttribute("data-dropzone")) return element;
  }
  return null;
}

/** A whole number in [0, count) written out plainly, or undefined. */
function indexFrom(text: string | null, count: number): number | undefined {
  if (text === null || !/^\d+$/.test(text)) return undefined;
  const index = Number(text);
  return index < count ? index : undefined;
}

/**
 * The pile a drop zone stands for, or undefined when its attributes name no
 * pile of this board: a drop there counts as a drop outside every zone.
 */
export function pileOfZone(zone: Element): PileRef | undefined {
  switch (zone.getAttribute("data-dropzone")) {
    case "tableau": {
      const column = indexFrom(zone.getAttribute("data-column"), tableauColumns);
      return column === undefined ? undefined : { type: "tableau", column };
    }
    case "foundation": {
      const foundation = indexFrom(zone.getAttribute("data-foundation"), foundationSlots);
      return foundation === undefined ? undefined : { type: "foundation", foundation };
    }
    case "waste":
      return { type: "waste" };
    default:
      return undefined;
  }
}
