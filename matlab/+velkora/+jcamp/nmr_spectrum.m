function s = nmr_spectrum(block, data, unit)
%NMR_SPECTRUM A spectrum block as a spectrum of velkora_process.
%   s = velkora.jcamp.nmr_spectrum(block, data, unit)
%
%   data of velkora.jcamp.nmr_data, its x in unit 'HZ' or 'PPM'
%   (velkora.jcamp.axis_unit). Fields as velkora_process gives them, in
%   its order: f_hz (ascending), ppm, spectrum (real page + i*imaginary
%   page, each value beside its own frequency), phase0_deg, phase1_deg,
%   lb_hz, sf_mhz, noise_rms ([] unless the file gives it), params, then
%   the record (velkora.jcamp.own_record).
%
%   The axis comes from the standard labels alone: the x of FIRSTX and
%   LASTX (an NTUPLES page's FIRST and LAST), in Hz divided by
%   ##.OBSERVE FREQUENCY= or in ppm, moved by ##.SHIFT REFERENCE= (its
%   point, counted from 1 in the file's order, at its shift) when the file
%   gives one. A private label never moves it: another program's
%   ##$OFFSET= (the first point's ppm) that disagrees by more than a point
%   is named in a warning velkora:inconsistentFile.
%
%   Another program's real and imaginary pages are phased as the file
%   stores them (velkora.jcamp.stored_phase), and come back with the
%   imaginary part of velkora_process's sign.

  sf_mhz = velkora.jcamp.observe_frequency(block);
  ours = velkora.jcamp.is_ours(block);
  n = numel(data.x);
  if n > 1 && ~(all(diff(data.x) > 0) || all(diff(data.x) < 0))
    velkora.jcamp.fail(block, data.line, 'the x values are not in order');
  end
  if strcmp(unit, 'HZ')
    x_hz = data.x;
    ppm = data.x / sf_mhz;
  else
    x_hz = data.x * sf_mhz;
    ppm = data.x;
  end
  if ~ours
    ppm = shift_referenced(block, ppm, data.labels);
    labels = data.labels;
    if ~isempty(velkora.jcamp.record_of(block, '.SHIFTREFERENCE'))
      labels = [labels ', ##.SHIFT REFERENCE='];
    end
    warn_unless_offset_agrees(block, ppm, labels);
  end
  values = data.values(:, 1);
  if size(data.values, 2) > 1
    values = complex(values, data.values(:, 2));
  end
  phase0_deg = 0;
  phase1_deg = 0;
  descending = n > 1 && ppm(1) > ppm(end);
  if descending
    x_hz = flipud(x_hz);
    ppm = flipud(ppm);
  end
  params = struct('num_points', n, 'SF', sf_mhz);
  s = struct();
  if ours
    ppm_of_sf = velkora.jcamp.own_number(block, '$PPMOFSF', 0);
    s.f_hz = x_hz - ppm_of_sf * sf_mhz;
    s.ppm = x_hz / sf_mhz;
    params = velkora.jcamp.own_params(block, params, n);
    phase0_deg = velkora.jcamp.own_number(block, '$PHASE0DEG', 0);
    phase1_deg = velkora.jcamp.own_number(block, '$PHASE1DEG', 0);
    if descending
      values = flipud(values);
    end
  else
    s.f_hz = ppm * sf_mhz;
    s.ppm = ppm;
    if ~isreal(values)
      [values, phase0_deg, phase1_deg] = velkora.jcamp.stored_phase(block, values, descending, s.f_hz);
    elseif descending
      values = flipud(values);
    end
  end
  s.spectrum = values;
  s.phase0_deg = phase0_deg;
  s.phase1_deg = phase1_deg;
  s.lb_hz = velkora.jcamp.own_number(block, '$LBHZ', 0);
  s.sf_mhz = sf_mhz;
  s.noise_rms = [];
  if ours
    s.noise_rms = velkora.jcamp.own_number(block, '$NOISERMS', []);
  end
  s.params = params;
  s = velkora.jcamp.own_record(s, block, ours);
end

function ppm = shift_referenced(block, ppm, labels)
  % ##.SHIFT REFERENCE= (INTERNAL, TMS, point, shift): that point, counted
  % from 1 in the file's order, is at that shift. Where it moves the axis
  % of the other labels by more than a point, one of them is wrong: it is
  % used, and both are named.
  at = velkora.jcamp.record_of(block, '.SHIFTREFERENCE');
  if isempty(at)
    return;
  end
  record = block.records(at(1));
  parts = strtrim(strsplit(regexprep(velkora.jcamp.text(block, '.SHIFTREFERENCE'), '[()]', ''), ','));
  point = NaN;
  shift = NaN;
  if numel(parts) >= 4
    point = str2double(parts{3});
    shift = str2double(parts{4});
  end
  if ~(isreal(point) && isreal(shift) && point >= 1 && point <= numel(ppm) && ...
       point == round(point) && isfinite(shift))
    velkora.jcamp.fail(block, record.line, sprintf(['##.SHIFT REFERENCE= %s is not (type, ' ...
                       'compound, point from 1 to %d, shift)'], record.value, numel(ppm)));
  end
  move = shift - ppm(point);
  if numel(ppm) > 1 && abs(move) > abs(ppm(2) - ppm(1)) * (1 + 1e-9)
    warning('velkora:inconsistentFile', ['%s: %s: ##.SHIFT REFERENCE= puts point %d at %.10g ' ...
            'ppm, where %s and ##.OBSERVE FREQUENCY= put it at %.10g ppm; the shift reference ' ...
            'is used'], block.caller, block.file, point, shift, labels, ppm(point));
  end
  ppm = ppm + move;
end

function warn_unless_offset_agrees(block, ppm, labels)
  % Another program's ##$OFFSET= is its first point's ppm.
  offset = velkora.jcamp.number(block, '$OFFSET', false, []);
  if isempty(offset) || numel(ppm) < 2
    return;
  end
  if abs(offset - ppm(1)) > abs(ppm(2) - ppm(1)) * (1 + 1e-9)
    warning('velkora:inconsistentFile', ['%s: %s: the private ##$OFFSET= %.10g ppm for the ' ...
            'first point disagrees with %.10g ppm from %s and ##.OBSERVE FREQUENCY=; the axis ' ...
            'is taken from those'], block.caller, block.file, offset, ppm(1), labels);
  end
end
