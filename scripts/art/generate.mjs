// Regenerates every image of the game from code: `node scripts/art/generate.mjs`.
// The outputs are committed, so a build never runs this. Pass `--out DIR` to
// write the same tree somewhere else (the asset test compares the two).
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { encodeIco, encodeRgbaPng } from "./png.mjs";
import { deckIcon } from "./icons.mjs";
import { cardFace, ranks, suits } from "./cards.mjs";
import { cardBack } from "./back.mjs";
import { rasterise } from "./rasterise.mjs";
import { felt } from "./felt.mjs";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

function outputRoot(argv) {
  const i = argv.indexOf("--out");
  if (i === -1) return repoRoot;
  const dir = argv[i + 1];
  if (!dir) throw new Error("--out needs a directory");
  return resolve(dir);
}

function makeWriter(root) {
  return (path, bytes) => {
    const full = join(root, path);
    mkdirSync(dirname(full), { recursive: true });
    writeFileSync(full, bytes);
  };
}

function iconFiles(write) {
  const appSizes = [16, 24, 32, 48, 64, 256];
  const pngs = new Map(appSizes.map((s) => [s, encodeRgbaPng(s, s, deckIcon(s))]));
  for (const [s, png] of pngs) write(`host/icons/${s}x${s}.png`, png);
  write("host/icons/solitaire.ico", encodeIco(appSizes.map((size) => ({ size, png: pngs.get(size) }))));
  // The window icon is compiled into the program as raw RGBA, rows from the top.
  write("host/icons/window-icon-32.rgba", Buffer.from(deckIcon(32)));
  write("web/assets/favicon.ico", encodeIco([16, 32, 48].map((size) => ({ size, png: pngs.get(size) }))));
}

function cardFiles(write) {
  for (const suit of suits) for (const rank of ranks) write(`web/assets/cards/${rank}${suit}.svg`, cardFace(rank, suit));
  const back = rasterise(cardBack());
  write("web/assets/cards/FDC.png", encodeRgbaPng(back.width, back.height, back.rgba));
}

const write = makeWriter(outputRoot(process.argv.slice(2)));
iconFiles(write);
cardFiles(write);
write("web/assets/paper.png", felt());
