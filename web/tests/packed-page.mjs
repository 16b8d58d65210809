// The panels' markup of a built page, which travels packed (gzip, then
// base64) in a data block after the script: read, or changed and packed
// again for a page made from it.
import { gunzipSync, gzipSync } from 'node:zlib';

const BLOCK = /(<script type="text\/plain" id="bocal-panels-markup">)([^<]*)(<\/script>)/;

export function panelsMarkup(html) {
  const found = BLOCK.exec(html);
  if (!found) throw new Error('the page has no packed panels\' markup');
  return gunzipSync(Buffer.from(found[2], 'base64')).toString('utf8');
}

// The page with its panels' markup changed by edit(markup).
export function withPanelsMarkup(html, edit) {
  const markup = edit(panelsMarkup(html));
  return html.replace(BLOCK, (_, open, __, close) => `${open}${gzipSync(markup, { level: 9 }).toString('base64')}${close}`);
}
