/** Numbers in [0, 1), the same ones for the same seed on every run. */
export function seeded(seed: number): () => number;
