// Reads JCAMP-DX files with jcampconverter, an independent reader, and
// prints what it found as one JSON object per file, one file a line:
//   node read_jcamp.mjs FILE...
// For each file: the data type, the observe frequency, the labels and
// every page's x and y values as the reader gives them (an x axis in HZ
// comes out in ppm, divided by the observe frequency).
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

for (const file of process.argv.slice(2)) {
  const text = readFileSync(file, 'latin1');
  const result = convert(text, { keepRecordsRegExp: /.*/ });
  const entry = result.flatten[0];
  const pages = entry.spectra.map((page) => ({
    xUnits: page.xUnits,
    yUnits: page.yUnits,
    x: Array.from(page.data.x),
    y: Array.from(page.data.y),
  }));
  console.log(JSON.stringify({
    file,
    dataType: entry.dataType,
    dataClass: entry.dataClass,
    info: entry.info,
    meta: entry.meta,
    pages,
  }));
}
