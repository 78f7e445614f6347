function m = measurement(block, data, seconds)
%MEASUREMENT An FID block as a measurement of velkora_measure.
%   m = velkora.jcamp.measurement(block, data, seconds)
%
%   data of velkora.jcamp.nmr_data, its x in a unit of time that is
%   seconds s long. Fields as velkora_measure gives them: params, report
%   (''), sw_khz (1 over the spacing of x), acq_time_ms, status, scans,
%   t (from 0), fid (real + i*imaginary page), f_hz, spectrum, saturated,
%   then the record (velkora.jcamp.own_record), and a sequence's table of
%   events (##$EVENTS=) as events. From velkora_write_jcamp's
%   file everything comes back; from another program's, params holds
%   num_points, SF, SW and pulse_time and trans_time 0 (unknown).

  sf_mhz = velkora.jcamp.observe_frequency(block);
  ours = velkora.jcamp.is_ours(block);
  t_s = data.x * seconds;
  fid = data.values(:, 1);
  if size(data.values, 2) > 1
    fid = complex(fid, data.values(:, 2));
  end
  n = numel(fid);
  if n < 2
    velkora.jcamp.fail(block, data.line, 'an FID of one point has no spectral width');
  end
  if ~(all(diff(t_s) > 0))
    velkora.jcamp.fail(block, data.line, 'the times of an FID must rise');
  end
  sw_khz = 1 / (1000 * (t_s(end) - t_s(1)) / (n - 1));
  params = struct('num_points', n, 'SF', sf_mhz, 'SW', sw_khz, 'pulse_time', 0, 'trans_time', 0);
  if ours
    sw_khz = velkora.jcamp.own_number(block, '$SWKHZ', sw_khz);
    params = velkora.jcamp.own_params(block, params, n);
    if params.num_points ~= n
      at = velkora.jcamp.record_of(block, '$NUMPOINTS');
      velkora.jcamp.fail(block, block.records(at(1)).line, sprintf(['##$NUM_POINTS= %d, but the ' ...
                         'FID holds %d points'], params.num_points, n));
    end
  end
  sw_hz = 1000 * sw_khz;
  m = struct();
  m.params = params;
  % A sequence's table of events, as velkora_write_jcamp wrote it.
  at = velkora.jcamp.record_of(block, '$EVENTS');
  if ours && ~isempty(at)
    [m.events, why] = velkora.jcamp.events_of(velkora.jcamp.text(block, '$EVENTS'));
    if ~isempty(why)
      velkora.jcamp.fail(block, block.records(at(1)).line, why);
    end
  end
  m.report = '';
  m.sw_khz = sw_khz;
  m.acq_time_ms = n / sw_khz;
  m.status = velkora.jcamp.own_number(block, '$STATUS', []);
  m.scans = velkora.jcamp.own_number(block, '$TOTALSCANS', []);
  m.t = (0:n - 1)' / sw_hz;
  m.fid = fid;
  m.f_hz = ((0:n - 1)' - floor(n / 2)) * (sw_hz / n);
  m.spectrum = fftshift(fft(fid));
  m.saturated = isequal(velkora.jcamp.own_number(block, '$SATURATED', 0), 1);
  m = velkora.jcamp.own_record(m, block, ours);
end
