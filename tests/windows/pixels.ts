// A screenshot of the relay's page read back as pixels, decoded by the same
// browser (an image element drawn on a canvas), for the checks of
// ../webkit/windowPixels.ts.
import type { Browser } from "playwright-core";
import type { Shot } from "../webkit/windowPixels";

export async function decodePng(browser: Browser, png: Buffer): Promise<Shot> {
  const page = await browser.newPage();
  try {
    const { rgb, width } = await page.evaluate(async (source) => {
      const image = new Image();
      image.src = `data:image/png;base64,${source}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let text = "";
      for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i]!, rgba[i + 1]!, rgba[i + 2]!);
      return { rgb: btoa(text), width: canvas.width };
    }, png.toString("base64"));
    return { rgb: new Uint8Array(Buffer.from(rgb, "base64")), width };
  } finally {
    await page.close();
  }
}
