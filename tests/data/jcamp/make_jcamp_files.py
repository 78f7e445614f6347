#!/usr/bin/env python3
"""Writes the small JCAMP-DX files that velkora_read_jcamp's tests read, each
in a form other programs write, and truths.json: what each holds, from how
it was written (the spectrum's exact values, its axis, its lines).

    python3 make_jcamp_files.py [folder]   (default: this file's folder)

Files:
  compound.jdx     a LINK file of four blocks: a structure (JCAMP-CS), peak
                   assignments (XYA), a peak table (XY..XY) and an NTUPLES
                   NMR SPECTRUM, real and imaginary pages in DIFDUP, stored
                   unphased with ##.PHASE0= and ##.PHASE1=, its x in Hz
                   descending, its imaginary page of the sign opposite to
                   the transform of a forward FID
  hz_offset.jdx    an XYDATA spectrum whose FIRSTX, LASTX (Hz) and observe
                   frequency give 8.975 ... -0.42 ppm, with a private
                   ##$OFFSET= 15.51 that disagrees
  units_*.jdx      the same spectrum without ##$OFFSET, its x in the unit
                   forms writers use: HZ, Hz, x (HZ), PPM; and with a
                   ##.SHIFT REFERENCE= that moves it
  latin1_owner.jdx units_hz.jdx with a Latin-1 byte in ##OWNER=
  one_line.jdx     a table of four points on one line
  infrared.jdx     an infrared spectrum (x in 1/CM)
  binary.jdx       the start of a binary FID (NUL bytes)
"""
import cmath
import json
import math
import os
import sys

FOLDER = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def fid_spectrum(n, sw_hz, centre_hz, lines):
    """The transform of a sampled FID of damped lines (offset Hz, T2 s,
    amplitude), ascending in frequency: the sum over samples in closed form,
    bin k at centre_hz + (k - n/2) sw_hz / n."""
    values = []
    for k in range(n):
        nu = (k - n // 2) * sw_hz / n
        w = cmath.exp(-2j * math.pi * nu / sw_hz)
        total = 0
        for offset_hz, t2_s, amplitude in lines:
            z = cmath.exp((2j * math.pi * (offset_hz - centre_hz) - 1 / t2_s) / sw_hz)
            total += amplitude * (1 - z ** n) / (1 - z * w)
        values.append(total)
    axis = [centre_hz + (k - n // 2) * sw_hz / n for k in range(n)]
    return axis, values


def sqz(value):
    text = str(abs(value))
    if value < 0:
        return 'abcdefghi'[int(text[0]) - 1] + text[1:]
    return '@ABCDEFGHI'[int(text[0])] + text[1:]


def dif(value):
    text = str(abs(value))
    if value < 0:
        return 'jklmnopqr'[int(text[0]) - 1] + text[1:]
    return '%JKLMNOPQR'[int(text[0])] + text[1:]


def dup(count):
    text = str(count)
    return 'STUVWXYZs'[int(text[0]) - 1] + text[1:]


def difdup_lines(x_values, y_values, x_text):
    """(X++(Y..Y)) in DIFDUP: each line its x, the first value in SQZ, the
    others as DIF, a run of equal DIFs as DUP; a line after one ending in
    DIF starts with that last value again (the Y check)."""
    lines = []
    start = 0
    n = len(y_values)
    while start < n:
        line = x_text(x_values[start]) + sqz(y_values[start])
        k = start + 1
        while k < n and len(line) < 66:
            step = y_values[k] - y_values[k - 1]
            run = 1
            while k + run < n and y_values[k + run] - y_values[k + run - 1] == step and run < 8:
                run += 1
            line += dif(step) + (dup(run) if run > 1 else '')
            k += run
        lines.append(line)
        if k >= n:
            break
        start = k - 1        # the Y check: the last value again
        if k - 1 == start and k == n:
            break
    return lines


def number(value, digits=10):
    text = '%.*f' % (digits, value)
    text = text.rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def write(name, lines, encoding='ascii'):
    with open(os.path.join(FOLDER, name), 'wb') as handle:
        handle.write(('\n'.join(lines) + '\n').encode(encoding))


truths = {}

# The compound file. Ethanol's three 1H lines as singlets at 500.13 MHz.
SF = 500.13
n = 512
sw_hz = 2500.0
centre_hz = 2.4 * SF
shifts = [3.69, 2.61, 1.22]
amplitudes = [2000.0, 1000.0, 3000.0]
t2_s = [0.03, 0.04, 0.025]
lines = [(ppm * SF, t2, a) for ppm, t2, a in zip(shifts, t2_s, amplitudes)]
axis, phased = fid_spectrum(n, sw_hz, centre_hz, lines)
# The file holds the spectrum from the highest frequency down; its writer
# takes the imaginary part of the opposite sign, and stores it unphased:
# phase at point k (file order) PHASE0 + PHASE1 (n-1-k)/(n-1), degrees.
phase0, phase1 = 35.0, 60.0
x_file = axis[::-1]
writer_phased = [v.conjugate() for v in phased[::-1]]
raw = []
for k, value in enumerate(writer_phased):
    phi = math.radians(phase0 + phase1 * (n - 1 - k) / (n - 1))
    raw.append(value * cmath.exp(-1j * phi))
y_factor = max(max(abs(v.real), abs(v.imag)) for v in raw) / 2e6
real_counts = [round(v.real / y_factor) for v in raw]
imag_counts = [round(v.imag / y_factor) for v in raw]
x_factor = 0.0001
x_counts = [round(x / x_factor) for x in x_file]


def x_count_text(x):
    return '%d' % round(x / x_factor)


heights = []
for ppm in shifts:
    k = min(range(n), key=lambda j: abs(axis[j] - ppm * SF))
    heights.append(round(phased[k].real, 1))

structure = [
    '##TITLE= ethanol',
    '##JCAMP-CS= 3.7',
    '##BLOCK_ID= 1',
    '##MOLFORM= C 2 H 6 O',
    '##NAMES= ethanol',
    '##ATOMLIST= $$ atom, element, implicit hydrogens',
    '1 C 3',
    '2 C 2',
    '3 O 1',
    '##BONDLIST= $$ atom, atom, bond type',
    '1 2 S',
    '2 3 S',
    '##END=']
assignments_text = ['(3.69, %s, <2>)' % number(heights[0], 1),
                    '(2.61, %s, <3>)' % number(heights[1], 1),
                    '(1.22, %s, <1>)' % number(heights[2], 1)]
assignments = [
    '##TITLE= ethanol, 1H assignments',
    '##JCAMP-DX= 5.01',
    '##DATA TYPE= NMR PEAK ASSIGNMENTS',
    '##BLOCK_ID= 2',
    '##CROSS REFERENCE= STRUCTURE: BLOCK_ID= 1',
    '##.OBSERVE FREQUENCY= 500.13',
    '##.OBSERVE NUCLEUS= ^1H',
    '##XUNITS= PPM',
    '##YUNITS= ARBITRARY UNITS',
    '##NPOINTS= 3',
    '##PEAK ASSIGNMENTS= (XYA)'] + assignments_text + ['##END=']
peak_table = [
    '##TITLE= ethanol, 1H peaks',
    '##JCAMP-DX= 5.01',
    '##DATA TYPE= NMR PEAK TABLE',
    '##BLOCK_ID= 3',
    '##CROSS REFERENCE= NMR SPECTRUM: BLOCK_ID= 4',
    '##.OBSERVE FREQUENCY= 500.13',
    '##.OBSERVE NUCLEUS= ^1H',
    '##XUNITS= PPM',
    '##YUNITS= ARBITRARY UNITS',
    '##XFACTOR= 1',
    '##YFACTOR= 1',
    '##NPOINTS= 3',
    '##PEAK TABLE= (XY..XY)',
    '3.69, %s; 2.61, %s' % (number(heights[0], 1), number(heights[1], 1)),
    '1.22, %s' % number(heights[2], 1),
    '##END=']
first_ppm = x_file[0] / SF
spectrum_block = [
    '##TITLE= ethanol, 1H',
    '##JCAMP-DX= 6.00',
    '##DATA TYPE= NMR SPECTRUM',
    '##DATA CLASS= NTUPLES',
    '##BLOCK_ID= 4',
    '##CROSS REFERENCE= STRUCTURE: BLOCK_ID= 1 PEAK TABLE: BLOCK_ID= 3',
    '##ORIGIN= written for the tests',
    '##OWNER= public domain',
    '##.OBSERVE FREQUENCY= 500.13',
    '##.OBSERVE NUCLEUS= ^1H',
    '##.SHIFT REFERENCE= (INTERNAL, TMS, 1, %s)' % number(first_ppm, 12),
    '##.PHASE0= 35',
    '##.PHASE1= 60',
    '##$OFFSET= %s' % number(first_ppm, 6),
    '##NTUPLES= NMR SPECTRUM',
    '##VAR_NAME= FREQUENCY, SPECTRUM/REAL, SPECTRUM/IMAG, PAGE NUMBER',
    '##SYMBOL= X, R, I, N',
    '##VAR_TYPE= INDEPENDENT, DEPENDENT, DEPENDENT, PAGE',
    '##VAR_FORM= AFFN, ASDF, ASDF, AFFN',
    '##VAR_DIM= %d, %d, %d, 2' % (n, n, n),
    '##UNITS= HZ, ARBITRARY UNITS, ARBITRARY UNITS,',
    '##FIRST= %s, %s, %s, 1' % (number(x_file[0]), number(real_counts[0] * y_factor, 12),
                                number(imag_counts[0] * y_factor, 12)),
    '##LAST= %s, %s, %s, 2' % (number(x_file[-1]), number(real_counts[-1] * y_factor, 12),
                               number(imag_counts[-1] * y_factor, 12)),
    '##FACTOR= %s, %s, %s, 1' % (number(x_factor), repr(y_factor), repr(y_factor))]
for page, symbol, counts in ((1, 'R', real_counts), (2, 'I', imag_counts)):
    spectrum_block += ['##PAGE= N=%d' % page, '##NPOINTS= %d' % n,
                       '##DATA TABLE= (X++(%s..%s)), XYDATA' % (symbol, symbol)]
    spectrum_block += difdup_lines(x_file, counts, x_count_text)
spectrum_block += ['##END NTUPLES= NMR SPECTRUM', '##END=']
write('compound.jdx', ['##TITLE= ethanol', '##JCAMP-DX= 5.01', '##DATA TYPE= LINK',
                       '##BLOCKS= 4'] + structure + assignments + peak_table +
      spectrum_block + ['##END='])
truths['compound'] = {
    'sf_mhz': SF, 'f_hz': axis, 'ppm': [f / SF for f in axis],
    'absorption': [v.real for v in phased], 'dispersion': [v.imag for v in phased],
    # The transform of the FID as the file holds it, before its phases,
    # ascending, of the sign of a forward FID: the writer's, turned.
    'raw_real': [r * y_factor for r in real_counts[::-1]],
    'raw_imag': [-i * y_factor for i in imag_counts[::-1]],
    'y_factor': y_factor, 'shifts_ppm': shifts, 'heights': heights,
    'assignments': assignments_text, 'phase0_deg': phase0, 'phase1_deg': phase1,
    'block_ids': ['1', '2', '3', '4']}

# A real spectrum at 500.13 MHz from 8.975 to -0.42 ppm (x in Hz), two
# lines; a private offset that says 15.51 ppm for the first point.
n = 256
first_ppm, last_ppm = 8.975, -0.42
first_hz, last_hz = first_ppm * SF, last_ppm * SF
step_hz = (last_hz - first_hz) / (n - 1)
x_hz = [first_hz + k * step_hz for k in range(n)]
line_ppm = [7.26, 1.56]
values = []
for x in x_hz:
    total = 0.0
    for ppm, height, half_hz in zip(line_ppm, (800.0, 300.0), (9.0, 12.0)):
        d = (x - ppm * SF) / half_hz
        total += height / (1 + d * d)
    values.append(total)
counts = [round(v * 1000) for v in values]
hz_factor = 0.001


def xydata_spectrum(units, first, last, factor, extra, owner='public domain'):
    step = (last - first) / (n - 1)
    xs = [first + k * step for k in range(n)]
    return (['##TITLE= two lines at 500 MHz', '##JCAMP-DX= 4.24',
             '##DATA TYPE= NMR SPECTRUM', '##ORIGIN= written for the tests',
             '##OWNER= ' + owner, '##.OBSERVE FREQUENCY= 500.13', '##.OBSERVE NUCLEUS= ^1H'] +
            extra +
            ['##XUNITS= ' + units, '##YUNITS= ARBITRARY UNITS',
             '##XFACTOR= %s' % number(factor), '##YFACTOR= 0.001',
             '##FIRSTX= %s' % number(first), '##LASTX= %s' % number(last),
             '##DELTAX= %s' % number(step), '##NPOINTS= %d' % n,
             '##FIRSTY= %s' % number(counts[0] * 0.001),
             '##XYDATA= (X++(Y..Y))'] +
            difdup_lines(xs, counts, lambda x: '%d' % round(x / factor)) + ['##END='])


write('hz_offset.jdx', xydata_spectrum('HZ', first_hz, last_hz, hz_factor, ['##$OFFSET= 15.51']))
for name, units in (('units_hz', 'HZ'), ('units_hz_lower', 'Hz'), ('units_x_hz', 'x (HZ)')):
    write(name + '.jdx', xydata_spectrum(units, first_hz, last_hz, hz_factor, []))
write('units_ppm.jdx', xydata_spectrum('PPM', first_ppm, last_ppm, 0.000001, []))
# The Hz axis written from 0 at the first point, the ppm given by the
# shift reference: point 1 is at 8.975 ppm.
write('units_shift_reference.jdx',
      xydata_spectrum('HZ', 0.0, last_hz - first_hz, hz_factor,
                      ['##.SHIFT REFERENCE= (INTERNAL, TMS, 1, 8.975)']))
with open(os.path.join(FOLDER, 'latin1_owner.jdx'), 'wb') as handle:
    text = '\n'.join(xydata_spectrum('HZ', first_hz, last_hz, hz_factor, [],
                                     owner='Ren\u00e9 M\u00fcller, Universit\u00e4t')) + '\n'
    handle.write(text.encode('latin-1'))
truths['units'] = {'sf_mhz': SF, 'ppm': [x / SF for x in x_hz], 'values': values,
                   'line_ppm': line_ppm, 'offset_ppm': 15.51}

# Four points on one line.
write('one_line.jdx', ['##TITLE= four points on one line', '##JCAMP-DX= 4.24',
                       '##DATA TYPE= NMR SPECTRUM', '##.OBSERVE FREQUENCY= 100',
                       '##XUNITS= HZ', '##YUNITS= ARBITRARY UNITS', '##FIRSTX= 0',
                       '##LASTX= 3', '##NPOINTS= 4', '##FIRSTY= 1',
                       '##XYDATA= (X++(Y..Y))', '0 1 2 3 4', '##END='])
truths['one_line'] = {'f_hz': [0, 1, 2, 3], 'values': [1, 2, 3, 4]}

# An infrared spectrum: not NMR.
ir_x = [4000 - 50 * k for k in range(64)]
ir_y = [round(90 - 60 * math.exp(-((x - 2900) / 60) ** 2)) for x in ir_x]
ir_lines = []
for k in range(0, 64, 8):
    ir_lines.append('%d ' % ir_x[k] + ' '.join('%d' % y for y in ir_y[k:k + 8]))
write('infrared.jdx', ['##TITLE= polystyrene film', '##JCAMP-DX= 4.24',
                       '##DATA TYPE= INFRARED SPECTRUM', '##XUNITS= 1/CM',
                       '##YUNITS= TRANSMITTANCE', '##XFACTOR= 1', '##YFACTOR= 1',
                       '##FIRSTX= 4000', '##LASTX= 850', '##DELTAX= -50',
                       '##NPOINTS= 64', '##FIRSTY= %d' % ir_y[0],
                       '##XYDATA= (X++(Y..Y))'] + ir_lines + ['##END='])

# A binary FID: 32-bit integers, little-endian.
with open(os.path.join(FOLDER, 'binary.jdx'), 'wb') as handle:
    for k in range(64):
        value = int(1000 * math.cos(k / 3.0) * math.exp(-k / 20.0))
        handle.write((value & 0xFFFFFFFF).to_bytes(4, 'little'))

with open(os.path.join(FOLDER, 'truths.json'), 'w') as handle:
    json.dump(truths, handle, indent=1)
    handle.write('\n')
