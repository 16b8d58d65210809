// The page's packed blocks: what the build packs (gzip, then base64) comes
// back byte for byte, by the browser's gzip stream and by the decoder in
// script alike; a block that is not gzip, or is cut short, is refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { gzipSync } from 'node:zlib';
import { base64Bytes } from '../../src/host/bytes.js';
import { unpack } from '../../src/host/packed.js';

const pack = (bytes) => gzipSync(bytes, { level: 9 }).toString('base64');
const WAYS = [['the gzip stream', DecompressionStream], ['the decoder in script', null]];

test('packed blocks come back byte for byte, either way, with the white space around a block left out', async () => {
  const samples = [new Uint8Array(0), new TextEncoder().encode('é</script>\n'.repeat(1000)), randomBytes(70000)];
  for (const [way, Decompression] of WAYS) {
    for (const bytes of samples) {
      assert.deepEqual(await unpack(`\n  ${pack(bytes)}\n`, Decompression), new Uint8Array(bytes), `${way}, ${bytes.length} bytes`);
    }
  }
});

test('a block that is not gzip, or is cut short, is refused either way', async () => {
  const whole = pack(randomBytes(5000));
  const cut = Buffer.from(base64Bytes(whole)).subarray(0, 2000).toString('base64');
  for (const [way, Decompression] of WAYS) {
    for (const text of [Buffer.from('not gzip at all').toString('base64'), cut]) {
      await assert.rejects(async () => unpack(text, Decompression), `${way}`);
    }
  }
});
