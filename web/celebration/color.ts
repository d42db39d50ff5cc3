// The one colour format of the display: fully saturated HSL with alpha.

function checkRange(name: string, value: number, min: number, max: number): void {
  if (value > max || value < min) {
    throw new RangeError(`Expected ${name} ${min}-${max} range, got \`${value}\``);
  }
}

/**
 * hsla(hue, 100%, lightness%, alpha). Out-of-range arguments throw; the
 * hue is checked first, then the lightness, then the alpha.
 */
export function hslaColor(hue: number, lightness: number, alpha = 1): string {
  checkRange("hue", hue, 0, 360);
  checkRange("lightness", lightness, 0, 100);
  checkRange("alpha", alpha, 0, 1);
  // String() gives the shortest decimal that reads back as the same number.
  return `hsla(${String(hue)}, 100%, ${String(lightness)}%, ${String(alpha)})`;
}
