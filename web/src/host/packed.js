// What the page carries packed: the program's module and the panels' code,
// each gzipped, then written in base64 inside a data block of the page.
//
// The browser draws its first frame only once it has read the whole page,
// these blocks too, although neither is needed before the first prompt:
// packed, they are a third of their size, and the prompt comes sooner.
// They are unpacked by the browser's own gzip stream where it has one (every
// current browser), else by the same format's decoder in script. That
// decoder is bundled with the page's first script but evaluated only where
// it is needed: it builds its tables as it is evaluated, and that is work
// (and memory) the first prompt would otherwise wait for.
import { base64Bytes } from './bytes.js';

// The bytes packed in `text`. Decompression: the browser's gzip stream
// class (DecompressionStream), or none to use the decoder in script. A
// block that is not gzip, or cut short, is refused either way.
export async function unpack(text, Decompression = globalThis.DecompressionStream) {
  const packed = base64Bytes(text);
  if (typeof Decompression !== 'function') {
    const { gunzipSync } = await import('fflate');
    return gunzipSync(packed);
  }
  const stream = new Blob([packed]).stream().pipeThrough(new Decompression('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
