// Explosion sounds. Off by default, and while off no file is ever fetched.
import type { Environment } from "./environment";
import type { FireworksOptions } from "./options";
import { randomBetween, randomIntInclusive } from "./utils";

export class SoundPlayer {
  /** Decoded sounds, in the order their decoding finished. */
  readonly buffers: AudioBuffer[] = [];
  audioContext: AudioContext | undefined;
  onInit = false;

  constructor(
    private readonly options: FireworksOptions,
    private readonly env: Pick<Environment, "random" | "createAudioContext" | "fetch">,
  ) {
    this.init();
  }

  /** Begins loading once, and only when sound is on. */
  init(): void {
    if (this.onInit || !this.options.sound.enabled) return;
    this.onInit = true;
    const audioContext = this.env.createAudioContext();
    this.audioContext = audioContext;
    // A failed fetch ends the loading; the failure is left to surface as an
    // unhandled rejection, and playback simply stays silent.
    void this.load(audioContext, [...this.options.sound.files]);
  }

  /** One random sound at a low random volume; while none is ready, tries to set up instead. */
  play(): void {
    const { enabled, volume } = this.options.sound;
    const audioContext = this.audioContext;
    if (!enabled || this.buffers.length === 0 || !audioContext) {
      this.init();
      return;
    }
    const random = this.env.random;
    const source = audioContext.createBufferSource();
    source.buffer = this.buffers[randomIntInclusive(0, this.buffers.length - 1, random)] ?? null;
    const gain = audioContext.createGain();
    gain.gain.value = randomBetween(volume.min / 100, volume.max / 100, random);
    gain.connect(audioContext.destination);
    source.connect(gain);
    source.start(0);
  }

  // Fetches one after another; decodings overlap and land as they finish.
  private async load(audioContext: AudioContext, files: string[]): Promise<void> {
    const decodings: Promise<void>[] = [];
    for (const file of files) {
      const response = await this.env.fetch(file);
      const bytes = await response.arrayBuffer();
      decodings.push(audioContext.decodeAudioData(bytes).then((buffer) => void this.buffers.push(buffer)));
    }
    await Promise.all(decodings);
  }
}
