// Writes JCAMP-DX files with convert-to-jcamp, a writer we did not write,
// for velkora_read_jcamp to read back:
//   node write_jcamp.mjs JOBS.json
// JOBS.json holds an array of jobs, each written to job.file:
//   {writer: 'xy', file, encoding, dataType, xUnits, sf, x, y}
//     one table (JCAMP-DX 4.24): ##XYDATA= (X++(Y..Y)) in the encoding
//     ('FIX' is AFFN; 'SQZ', 'DIF', 'DIFDUP' are ASDF), or '' for
//     ##PEAK TABLE= (XY..XY)
//   {writer: 'ntuples', file, isFid, xUnits, sf, x, re, im}
//     NTUPLES NMR FID (x in seconds) or NMR SPECTRUM (x in ppm; the
//     writer turns it into Hz from the first point, with ##$OFFSET the
//     first point's ppm), JCAMP-DX 6.00, DIFDUP
import { readFileSync, writeFileSync } from 'node:fs';
import { fromJSON, from1DNMRVariables } from 'convert-to-jcamp';

const jobs = JSON.parse(readFileSync(process.argv[2], 'utf8'));
for (const job of jobs) {
  let text;
  if (job.writer === 'xy') {
    text = fromJSON({ x: job.x, y: job.y }, {
      xyEncoding: job.encoding,
      info: {
        title: 'written by convert-to-jcamp',
        dataType: job.dataType,
        xUnits: job.xUnits,
        yUnits: 'ARBITRARY UNITS',
        '.OBSERVE FREQUENCY': job.sf,
      },
    });
  } else {
    const variables = {
      x: { data: job.x, label: 'x', units: job.xUnits, symbol: 'X', isDependent: false },
      r: { data: job.re, label: 'real', symbol: 'R', isDependent: true },
      i: { data: job.im, label: 'imaginary', symbol: 'I', isDependent: true },
    };
    text = from1DNMRVariables(variables, {
      xyEncoding: 'DIFDUP',
      nmrInfo: {
        title: 'written by convert-to-jcamp',
        dataType: job.isFid ? 'NMR FID' : 'NMR SPECTRUM',
        isFid: job.isFid,
        baseFrequency: job.sf,
        originFrequency: job.sf,
        nucleus: '1H',
      },
    });
  }
  writeFileSync(job.file, text);
}
