function measurement(figure_handle, m)
%MEASUREMENT Draw one measurement of velkora_measure into a cleared figure.
%   velkora.draw.measurement(figure_handle, m)
%
%   m is checked by the caller. Panels, each found by its tag:
%     'fid'             both channels of the FID over its magnitude, during
%                       the signal's decay, with the noise band
%                       +-2 rms per channel
%     'fid_whole'       the magnitude over the whole window, the span marked
%     'spectrum'        the magnitude spectrum (divided by num_points) around
%                       every line of SNR 10 or more, with the noise band
%                       0 to 2 rms (below it, SNR 1)
%     'spectrum_whole'  the whole spectral width, the zoom marked
%     'baseline'        the whole width again, the real part within +-6 rms:
%                       the noise itself, on both sides of zero, with the
%                       band +-2 rms
%   and, below the whole views, what was measured and the strongest line.
%   Signals are in thousands of counts.

  v = velkora.draw.measurement_view(m);
  [time_ms, fid, offset_khz, magnitude, line, noise] = deal(v.time_ms, v.fid, v.offset_khz, ...
                                                            v.magnitude, v.line, v.noise);
  [span_ms, window_ms, whole_khz, zoom_khz, top] = deal(v.span_ms, v.window_ms, v.whole_khz, ...
                                                       v.zoom_khz, v.top);
  colours = struct('real', [0 0.45 0.74], 'imaginary', [0.85 0.33 0.1], ...
                   'magnitude', [0.55 0.55 0.55]);

  ax = velkora.draw.panel(figure_handle, [0.07 0.66 0.62 0.28], 'fid');
  velkora.draw.noise_band(ax, [0 span_ms], -2 * v.channel_noise, 2 * v.channel_noise);
  drawn = [plot(ax, time_ms, abs(fid), 'Color', colours.magnitude, 'LineWidth', 2), ...
           plot(ax, time_ms, real(fid), 'Color', colours.real), ...
           plot(ax, time_ms, imag(fid), 'Color', colours.imaginary)];
  set(ax, 'XLim', [0 span_ms], 'YLim', [-1.1 1.4] * top);
  legend(drawn, {'magnitude', 'real (first channel)', 'imaginary (second)'}, ...
         'Location', 'northeast');
  xlabel(ax, 'time (ms)');
  ylabel(ax, 'signal (10^3 counts)');
  if ~v.found
    shown = 'the whole window: nothing stands above the noise';
  elseif span_ms < window_ms(2)
    shown = sprintf('first %.4g ms, until the signal meets the noise', span_ms);
  else
    shown = 'the whole window: the signal lasts';
  end
  title(ax, sprintf('FID: sum of %s, %s', scans_text(m), shown));

  ax = velkora.draw.panel(figure_handle, [0.76 0.66 0.21 0.28], 'fid_whole');
  plot(ax, time_ms, abs(fid), 'Color', colours.magnitude);
  plot(ax, [span_ms span_ms], [0 top], 'k--');
  set(ax, 'XLim', window_ms, 'YLim', [0 1.05 * top]);
  xlabel(ax, 'time (ms)');
  title(ax, sprintf('magnitude, whole %.4g ms', window_ms(2)));

  ax = velkora.draw.panel(figure_handle, [0.07 0.30 0.62 0.28], 'spectrum');
  velkora.draw.noise_band(ax, zoom_khz, 0, 2 * noise);
  plot(ax, offset_khz, magnitude, 'Color', colours.real);
  set(ax, 'XLim', zoom_khz, 'YLim', [0 1.08 * v.peak]);
  xlabel(ax, 'offset from SF (kHz)');
  ylabel(ax, 'magnitude (10^3 counts)');
  title(ax, ['spectrum: ' line_text(line)]);

  ax = velkora.draw.panel(figure_handle, [0.76 0.30 0.21 0.28], 'spectrum_whole');
  plot(ax, offset_khz, magnitude, 'Color', colours.real);
  spectrum_top = max([magnitude; 1e-3]);
  plot(ax, zoom_khz([1 1 2 2]), [0 spectrum_top spectrum_top 0], 'k--');
  set(ax, 'XLim', whole_khz, 'YLim', [0 1.05 * spectrum_top]);
  xlabel(ax, 'offset from SF (kHz)');
  title(ax, sprintf('whole %.6g kHz', m.sw_khz));

  % The real part: its noise lies on both sides of zero, as the magnitude's
  % cannot; noise is the rms of the real part.
  ax = velkora.draw.panel(figure_handle, [0.07 0.06 0.62 0.15], 'baseline');
  velkora.draw.noise_band(ax, whole_khz, -2 * noise, 2 * noise);
  plot(ax, offset_khz, v.real_part, 'Color', colours.real);
  set(ax, 'XLim', whole_khz);
  if noise > 0
    set(ax, 'YLim', [-6 6] * noise);
  end
  xlabel(ax, 'offset from SF (kHz)');
  title(ax, sprintf(['baseline over the whole width, real part: noise rms %.3g (10^3 counts); ' ...
                     'grey within +-2 rms'], noise));

  velkora.draw.text_rows(figure_handle, [0.76 0.04 0.21 0.17], measurement_text(m, line));
end

function text = scans_text(m)
  scans = velkora.record.scan_count(m);
  text = 'the scans';
  if scans == 1
    text = '1 scan';
  elseif ~isnan(scans)
    text = sprintf('%d scans', scans);
  end
end

function text = measurement_text(m, line)
  texts = {};
  if isfield(m.params, 'SF')
    texts{end + 1} = sprintf('SF %.6f MHz, %.6g kHz wide', m.params.SF, m.sw_khz);
  end
  texts{end + 1} = sprintf('%d points, %s', numel(m.fid), scans_text(m));
  if isfield(m, 'started') && ~isempty(m.started)
    texts{end + 1} = ['started ' m.started];
  end
  if isfield(m, 'driver') && ~isempty(m.driver)
    texts{end + 1} = ['driver ' m.driver];
  end
  if line.snr >= 10
    texts{end + 1} = sprintf('strongest line %+.2f Hz', line.offset_hz);
  else
    texts{end + 1} = sprintf('highest point %+.2f Hz (no line)', line.offset_hz);
  end
  texts{end + 1} = sprintf('height %.4g, phase %.1f deg', line.height, line.phase_deg);
  texts{end + 1} = sprintf('SNR %.4g (noise rms %.4g)', line.snr, line.noise_rms / numel(m.fid));
  texts{end + 1} = 'in counts, the spectrum divided by num_points';
  text = texts;
end

function text = line_text(line)
  if line.height == 0
    text = 'nothing at all: every point is zero';
  elseif isnan(line.snr)
    text = sprintf('too few points to tell the noise; highest point %+.2f Hz', line.offset_hz);
  elseif line.snr < 10
    text = sprintf('no line of SNR 10 or more: noise alone (highest point SNR %.3g)', line.snr);
  else
    text = sprintf('every line of SNR 10 or more; strongest %+.2f Hz, SNR %.4g', ...
                   line.offset_hz, line.snr);
  end
end
