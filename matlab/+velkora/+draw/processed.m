function processed(figure_handle, s)
%PROCESSED Draw one processed spectrum as NMR spectra are drawn, into a cleared figure.
%   velkora.draw.processed(figure_handle, s)
%
%   s is a processed spectrum (velkora.check.processed_spectrum). Its absorption
%   spectrum, the real part, against ppm decreasing to the right, with the
%   offsets from SF in Hz on a second axis above. Panels, found by tag:
%     'spectrum'        around every line of SNR 10 or more (the absorption
%                       height over 2*noise_rms), with the band +-2 noise_rms
%     'spectrum_hz'     the Hz axis behind it, which follows its limits
%     'spectrum_whole'  the whole spectrum, the zoom marked
%     'baseline'        the whole spectrum again, within +-6 rms: the noise
%   and a summary of the processing and the strongest line: the tallest
%   of velkora_lines (its place and height from the fit, not a bin), or,
%   when there is no line of SNR 10 or velkora_lines cannot measure s,
%   the highest point.

  absorption = real(double(s.spectrum));
  noise = s.noise_rms;
  whole = sorted_limits(s.ppm, s.sf_mhz);
  zoom = velkora.draw.zoom_limits(s.ppm, abs(absorption) >= 20 * noise & absorption ~= 0, whole);
  strongest = strongest_of(s, absorption, noise);
  colour = [0 0.45 0.74];

  in_zoom = s.ppm >= zoom(1) & s.ppm <= zoom(2);
  position = [0.07 0.30 0.62 0.56];
  ax = velkora.draw.panel(figure_handle, position, 'spectrum');
  velkora.draw.noise_band(ax, zoom, -2 * noise, 2 * noise);
  plot(ax, s.ppm, absorption, 'Color', colour);
  set(ax, 'XDir', 'reverse', 'XLim', zoom, ...
      'YLim', velkora.draw.padded_limits(absorption(in_zoom), [-2 2] * noise));
  xlabel(ax, 'chemical shift (ppm)');
  ylabel(ax, 'absorption (real part)');
  % The Hz axis: the same place, transparent, its limits mapped from ppm.
  hz = axes('Parent', figure_handle, 'Position', position, 'Tag', 'spectrum_hz', ...
            'Color', 'none', 'XAxisLocation', 'top', 'YTick', [], 'XDir', 'reverse', ...
            'Box', 'off');
  % It follows the ppm axis when a user zooms or sets its limits; the
  % ppm axis lies on top, transparent, so that the zoom and pan tools take
  % it, over the Hz axis's background.
  velkora.draw.follow_limits(ax, hz, @(limits) s.f_hz(1) + (limits - s.ppm(1)) * s.sf_mhz);
  set(hz, 'Color', get(ax, 'Color'));
  set(ax, 'Color', 'none');
  others = get(figure_handle, 'Children');
  set(figure_handle, 'Children', [ax; others(others ~= ax)]);
  xlabel(hz, 'offset from SF (Hz)');
  title(hz, sprintf('absorption spectrum: every line of SNR 10 or more; %s %.4f ppm, SNR %.4g', ...
                    strongest.name, strongest.ppm, strongest.snr));

  ax = velkora.draw.panel(figure_handle, [0.76 0.55 0.21 0.31], 'spectrum_whole');
  plot(ax, s.ppm, absorption, 'Color', colour);
  limits = velkora.draw.padded_limits(absorption, [-2 2] * noise);
  plot(ax, zoom([1 1 2 2]), limits([1 2 2 1]), 'k--');
  set(ax, 'XDir', 'reverse', 'XLim', whole, 'YLim', limits);
  xlabel(ax, 'ppm');
  title(ax, 'whole spectrum');

  ax = velkora.draw.panel(figure_handle, [0.07 0.06 0.62 0.15], 'baseline');
  velkora.draw.noise_band(ax, whole, -2 * noise, 2 * noise);
  plot(ax, s.ppm, absorption, 'Color', colour);
  set(ax, 'XDir', 'reverse', 'XLim', whole);
  if noise > 0
    set(ax, 'YLim', [-6 6] * noise);
  end
  xlabel(ax, 'chemical shift (ppm)');
  title(ax, sprintf('baseline over the whole spectrum: noise rms %.4g; grey within +-2 rms', noise));

  velkora.draw.text_rows(figure_handle, [0.76 0.04 0.21 0.40], summary(s, strongest));
end

function strongest = strongest_of(s, absorption, noise)
  % The tallest line velkora_lines finds, its warnings kept for whoever
  % lists the lines; else the highest point of the absorption spectrum:
  % for noise alone, and for a spectrum velkora_lines does not measure
  % (fewer than 8 points, or one it refuses).
  L = [];
  if numel(s.spectrum) >= 8
    warnings = warning('off', 'all');
    restore = onCleanup(@() warning(warnings));
    try
      L = velkora_lines(s);
    catch err
      if ~strcmp(err.identifier, 'velkora:badParameter')
        rethrow(err);
      end
    end
    clear restore;
  end
  if ~isempty(L)
    [~, j] = max([L.height]);
    strongest = struct('name', 'strongest', 'ppm', L(j).ppm, 'offset_hz', L(j).offset_hz, ...
                       'height', L(j).height, 'snr', L(j).snr);
  else
    [height, at] = max(abs(absorption));
    strongest = struct('name', 'highest point', 'ppm', s.ppm(at), 'offset_hz', s.f_hz(at), ...
                       'height', height, 'snr', height / (2 * noise));
  end
end

function limits = sorted_limits(ppm, sf_mhz)
  limits = [min(ppm) max(ppm)];
  if limits(2) <= limits(1)
    limits = limits(1) + [-1 1] / sf_mhz;  % one point: 1 Hz either side
  end
end

function text = summary(s, strongest)
  texts = {velkora.draw.legend_entry(s)};
  if isfield(s, 'driver') && ~isempty(s.driver)
    texts{end + 1} = ['driver ' s.driver];
  end
  if isfield(s, 'phase0_deg') && isfield(s, 'phase1_deg')
    texts{end + 1} = sprintf('phases %.1f and %.1f deg', s.phase0_deg, s.phase1_deg);
  end
  if isfield(s, 'lb_hz')
    texts{end + 1} = sprintf('line broadening %.3g Hz', s.lb_hz);
  end
  if strcmp(strongest.name, 'strongest')
    texts{end + 1} = sprintf('strongest line %.4f ppm (%+.2f Hz)', strongest.ppm, ...
                             strongest.offset_hz);
  else
    texts{end + 1} = sprintf('no line; highest point %.4f ppm (%+.2f Hz)', strongest.ppm, ...
                             strongest.offset_hz);
  end
  texts{end + 1} = sprintf('height %.4g, SNR %.4g', strongest.height, strongest.snr);
  texts{end + 1} = sprintf('noise rms %.4g', s.noise_rms);
  text = texts;
end
