// @vitest-environment jsdom
// Which pointer moves a running drag keeps to itself. It stops its own
// pointer's moves at the window, before any view hears them; a second
// pointer's moves, and every move once the drag is over, go on as usual.
import { expect, test, vi } from "vitest";
import { createDeck } from "../engine";
import { DragController } from "./DragController";

test("a drag keeps its own pointer's moves from the page, and only while it runs", () => {
  const actions = { setDraggingIds: vi.fn(), clearDraggingIds: vi.fn(), moveCards: vi.fn() };
  const controller = new DragController({ getState: () => actions });
  const card = document.createElement("div");
  document.body.appendChild(card);
  // jsdom lays nothing out: the release finds no zone, so the cards go back.
  document.elementFromPoint = () => null;
  const heard: number[] = [];
  document.body.addEventListener("pointermove", (event) => heard.push(event.pointerId));
  const send = (type: string, pointerId: number) =>
    card.dispatchEvent(new PointerEvent(type, { pointerId, bubbles: true, clientX: 40, clientY: 60 }));

  controller.startDrag(
    { clientX: 10, clientY: 10, currentTarget: card, pointerId: 1, preventDefault: () => {} },
    { cards: createDeck().slice(0, 1), source: { type: "tableau", column: 0 } },
  );
  send("pointermove", 1);
  send("pointermove", 2);
  send("pointerup", 1);
  expect(controller.active).toBe(false);
  send("pointermove", 1);

  expect(heard).toEqual([2, 1]);
});
