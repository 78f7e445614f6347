function h = velkora_plot(x, varargin)
%VELKORA_PLOT Draw a measurement, a spectrum, an overlay, an array or a result: every line and the noise.
%   h = velkora_plot(m)
%   h = velkora_plot(m, file)
%   h = velkora_plot(s)
%   h = velkora_plot({m1, m2, ...})
%   h = velkora_plot({s1, s2, ...}, 'PerScan', true)
%   h = velkora_plot(a)
%   h = velkora_plot(r)
%
%   Returns the figure drawn. Each panel's axes carry a tag, so that a
%   script finds them: findobj(h, 'Tag', 'spectrum'). Once drawn, the
%   current axes are the main picture's ('spectrum'; 'nutation', 'T1',
%   'inversion_recovery' or 'echo' for a result), so that xlim(...),
%   title(...) or hold on go there.
%
%   m, a measurement of velkora_measure (signals in thousands of counts):
%     'fid'             the FID (sum of the scans): both channels drawn over
%                       their magnitude, from 0 until the signal meets the
%                       noise (its envelope, a DC offset taken away, falls
%                       to twice the noise per channel); its scale set by
%                       the signal, not by a few points that stand out
%                       alone (a ringing probe's); at least 3 turns of the
%                       strongest line when
%                       it turns at least once meanwhile; a line on
%                       resonance is shown for its decay alone. Grey: the
%                       noise, +-2 rms per channel. Time in ms.
%     'fid_whole'       the magnitude over the whole window, the span marked
%     'spectrum'        the magnitude spectrum, divided by num_points (a
%                       steady signal of amplitude A peaks at A), around
%                       every line of SNR 10 or more however weak against
%                       the tallest, with a margin. Offset from SF in kHz.
%                       Grey: 0 to 2 rms noise, the height of a line of SNR 1.
%     'spectrum_whole'  the whole spectral width, the zoom marked
%     'baseline'        the whole width again, the real part within +-6 rms:
%                       the noise itself, on both sides of zero
%   with, below the whole views, SF, points, scans (of every run of a
%   cycle), the start time and the
%   driver (when m carries started and driver) and the strongest line's
%   offset, height, phase and SNR, from the model of the FID (lines,
%   the DC offset as a constant and the ring-down apart: DC and ring-down
%   are never the line). The SNR is a line's height in the magnitude
%   spectrum over twice the rms noise of the spectrum's real part (the
%   fit's noise per sample times sqrt(num_points)).
%
%   s, a processed spectrum (a struct with fields f_hz, ppm, spectrum,
%   sf_mhz, noise_rms; it is told by its ppm field): its absorption
%   spectrum (real part) against ppm, decreasing to the right, with the
%   offset from SF in Hz on a second axis above ('spectrum_hz', which
%   follows the ppm axis when it is zoomed or its limits set); zoom,
%   whole view and baseline as above, the noise band +-2 noise_rms, a
%   line's SNR its absorption height over 2*noise_rms; the strongest
%   line's ppm, offset, height and SNR are those of velkora_lines (from
%   the fit, not a bin), or the highest point's when it finds no line.
%
%   A cell array of measurements, or of processed spectra, is overlaid on
%   one absolute axis: the frequency SF + offset in MHz for measurements,
%   ppm for processed spectra, so that the same line measured at two SF
%   falls on one place. Panels 'spectrum' (every line of SNR 10 or more of
%   any of them, a legend with each one's SF, number of scans, start
%   time and note), 'spectrum_whole' and 'baseline'. With 'PerScan' true each one
%   is divided by its number of scans (of every run of a cycle), so that
%   measurements of different scan counts stand on one scale.
%
%   a, an array of velkora_array: its spectra stacked ('spectrum', each
%   labelled with its value, the first at the bottom) beside its strongest
%   line's amplitude ('amplitude') and offset ('offset') against the
%   value, each with +-1 standard error.
%
%   r, a result of velkora_nutation or velkora_t1: the measured points
%   with their standard errors, the fitted curve, and the result with its
%   standard error in the title (panel 'nutation': the signal against the
%   pulse time, the 90 degree pulse marked; panel 'T1': the recovered
%   fraction against the recovery time).
%
%   r, a result of velkora_inversion_recovery: z at the read pulse against
%   tau with +-1 standard error, the fitted recovery from z0, the null
%   line, T1 and the inversion's efficiency with their standard errors in
%   the title (panel 'inversion_recovery').
%
%   r, a result of velkora_echo: the echoes' tops against the echo time
%   with +-1 standard error, the fitted A*exp(-TE/T2) and T2 with its
%   standard error in the title (panel 'echo'); below, the magnitude of
%   every run's window against the time from the echo's top ('echoes').
%
%   velkora_plot(x) draws into the current figure, replacing what it held,
%   and makes it the size the picture is laid out for, 1300 by 900 pixels
%   (less when the screen is smaller), so that no label is cut off.
%   velkora_plot(x, file) draws into a figure of its own, not shown,
%   writes it to file and closes it, unless
%   h is asked for: then the figure is left open (and hidden) for the
%   caller to look into and close. In Octave without a display this prints
%   nothing: the figure is drawn through gnuplot, the one graphics toolkit
%   that needs no display, with its warning that the toolkit is
%   discouraged turned off meanwhile. The file's extension sets the
%   format, in any case: .png (1300 by 900 pixels), .pdf or .svg (13 by
%   9 inches).
%
%   Errors: velkora:badParameter when x is none of these (a measurement's
%   t, fid, f_hz and spectrum columns of one length, finite; sw_khz above
%   0; params a struct, with a finite SF to overlay; scans a number or [];
%   started and driver text; a cell array of one kind, not empty; an
%   array's or a result's fields as velkora_array, velkora_nutation,
%   velkora_t1, velkora_inversion_recovery and velkora_echo give them), file is not one row of text or has another
%   extension than .png, .pdf or .svg, or 'PerScan' is not true or false,
%   or is given for anything but an overlay, or an element does not say
%   its scans. Nothing is drawn then. velkora:cannotWrite
%   when the file cannot be written, naming why (its folder does not
%   exist, it is a folder or a read-only file, the disk is full).
%
%   The file is written whole or not at all: the picture goes into a
%   file beside it first, renamed over it once complete, so that a
%   failure or Ctrl-C leaves an old file as it was. The name is taken
%   literally, whatever it holds ($, quotes, brackets, * and ?, a
%   leading ~), in MATLAB as in Octave. A file replaced keeps its
%   permissions (a private file stays private), and its owner and group
%   where the system has them and lets you set them; a new file gets the
%   permissions your umask gives. Writing to a symbolic link replaces the
%   file it names, whole, and the link stays.
%
%   Example:
%     m = velkora_measure();
%     velkora_plot(m)
%     velkora_plot(m, 'measurement.png')
%     m2 = velkora_measure(struct('SF', 21.301));
%     velkora_plot({m, m2})                  % the line at one place
%     xlim([21.304 21.306])                  % the main panel, zoomed
%     velkora_plot({m, m2}, 'overlay.pdf')
%     velkora_plot(velkora_array(struct('num_scans', 1), 'pulse_time', 2:2:30))
%
%   See also velkora_measure, velkora_array, velkora_nutation, velkora_t1,
%   velkora_inversion_recovery, velkora_echo, velkora_live.

  caller = 'velkora_plot';
  if nargin < 1
    error('velkora:badParameter', 'velkora_plot: give a measurement of velkora_measure');
  end
  [file, per_scan] = plot_arguments(varargin, caller);
  writing = ~isempty(file);
  kind = result_kind(x);
  if ~isempty(kind)
    x = kind.check(x, caller);
    if per_scan
      error('velkora:badParameter', '%s: PerScan scales an overlay of measurements or spectra', ...
            caller);
    end
  else
    items = plot_items(x);
    if per_scan
      items = per_scan_items(x, items, caller);
    end
  end
  if writing
    format = velkora.draw.picture_format(file, caller);
    velkora.file.writable_target(file, caller);
    figure_handle = velkora.draw.invisible_figure();
  else
    figure_handle = gcf;
    clf(figure_handle);
    velkora.draw.fit_figure(figure_handle);
  end
  try
    main = 'spectrum';
    if ~isempty(kind)
      kind.draw(figure_handle, x);
      main = kind.main;
    elseif iscell(x)
      velkora.draw.overlay(figure_handle, items, per_scan);
    elseif isfield(x, 'ppm')
      velkora.draw.processed(figure_handle, x);
    else
      velkora.draw.measurement(figure_handle, x);
    end
    % xlim, title or hold on after the call go to the main picture.
    set(figure_handle, 'CurrentAxes', findobj(figure_handle, 'Tag', main, 'Type', 'axes'));
    if writing
      velkora.file.write_whole_file(file, velkora.draw.picture_bytes(figure_handle, format, ...
                                                                     caller), caller);
    end
  catch failure
    if writing
      close(figure_handle);
    end
    rethrow(failure);
  end
  if writing && nargout == 0
    close(figure_handle);
  end
  if nargout > 0
    h = figure_handle;
  end
end

function [file, per_scan] = plot_arguments(args, caller)
  % A file first unless the first is the option's name; then name-value
  % options.
  file = '';
  if ~isempty(args) && ~(ischar(args{1}) && strcmpi(args{1}, 'PerScan'))
    file = velkora.check.file_name(args{1}, caller, 'measurement.png');
    args = args(2:end);
  end
  if mod(numel(args), 2) ~= 0
    error('velkora:badParameter', ['%s takes what to draw, a file name and the option ' ...
          '''PerScan'' with its value, no more: velkora_plot(x, file, ''PerScan'', true)'], caller);
  end
  options = velkora.check.options(args, struct('PerScan', false), caller);
  per_scan = velkora.check.flag(options.PerScan, 'PerScan', caller);
end

function kind = result_kind(x)
  % The kind of result x is (result_kinds), or [].
  kind = [];
  if ~(isstruct(x) && isscalar(x))
    return;
  end
  kinds = result_kinds();
  for k = 1:numel(kinds)
    if all(isfield(x, kinds(k).fields))
      kind = kinds(k);
      return;
    end
  end
end

function items = per_scan_items(x, items, caller)
  % Each measurement or spectrum divided by its scans: an overlay of
  % different scan counts on one scale.
  if ~iscell(x)
    error('velkora:badParameter', '%s: PerScan scales an overlay of measurements or spectra', ...
          caller);
  end
  for k = 1:numel(items)
    scans = velkora.record.scan_count(items{k});
    if ~(scans > 0)
      error('velkora:badParameter', ['%s: element %d does not say how many scans it sums: ' ...
            'it cannot be drawn per scan'], caller, k);
    end
    items{k}.spectrum = double(items{k}.spectrum) / scans;
    if isfield(items{k}, 'ppm')
      items{k}.noise_rms = items{k}.noise_rms / scans;
    else
      items{k}.fid = double(items{k}.fid) / scans;
    end
  end
end

function items = plot_items(x)
  % The measurements or processed spectra to draw, checked, as a cell array.
  if ~iscell(x)
    items = {checked_item(x, '')};
    return;
  end
  if isempty(x)
    error('velkora:badParameter', 'velkora_plot: the cell array to overlay is empty');
  end
  items = x(:)';
  for k = 1:numel(items)
    items{k} = checked_item(items{k}, sprintf(' (element %d)', k));
    if ~isfield(items{k}, 'ppm') && ~isfield(items{k}.params, 'SF')
      error('velkora:badParameter', 'velkora_plot: measurement %d has no params.SF to overlay', k);
    end
  end
  processed = cellfun(@(item) isfield(item, 'ppm'), items);
  if any(processed) && ~all(processed)
    error('velkora:badParameter', ['velkora_plot: overlay measurements, or processed ' ...
          'spectra, not both: their axes differ (MHz, ppm)']);
  end
end

function item = checked_item(item, which)
  caller = ['velkora_plot' which];
  if isstruct(item) && isscalar(item) && isfield(item, 'ppm')
    item = velkora.check.processed_spectrum(item, caller);
    return;
  end
  item = velkora.check.measurement(item, caller);
  if ~(all(isfinite(item.fid)) && all(isfinite(item.spectrum)) && all(isfinite(item.t)) && ...
       all(isfinite(item.f_hz)))
    error('velkora:badParameter', '%s: the measurement''s t, fid, f_hz and spectrum must be finite', ...
          caller);
  end
  % scans may be [] (unknown, as in a file of another program).
  numbers = {'scans', item; 'SF', item.params};
  for k = 1:size(numbers, 1)
    [name, holder] = numbers{k, :};
    if isfield(holder, name) && ~(strcmp(name, 'scans') && isempty(holder.(name))) && ...
       ~velkora.check.is_finite_scalar(holder.(name))
      error('velkora:badParameter', '%s: the measurement''s %s must be a finite number', ...
            caller, name);
    end
  end
  for name = {'started', 'driver'}
    if isfield(item, name{1}) && ~velkora.check.is_text_row(item.(name{1}))
      error('velkora:badParameter', '%s: the measurement''s %s must be text', caller, name{1});
    end
  end
end

function kinds = result_kinds()
  % The results drawn besides measurements and spectra, one element per
  % kind, told by their fields:
  %   kind    its name
  %   fields  the fields that tell it: a scalar struct holding all of them
  %           is of this kind (the first kind that matches counts)
  %   check   check(x, caller) returns x checked, or raises
  %           velkora:badParameter, before anything is drawn
  %   draw    draw(figure_handle, x) draws it into a cleared figure
  %   main    the tag of its main axes, made current once drawn
  % A new kind of result is drawn by adding its row here.
  kinds = struct( ...
    'kind', {'array', 'nutation', 'T1', 'inversion recovery', 'echo'}, ...
    'fields', {{'name', 'values', 'm', 't_s', 'line'}, ...
               {'pulse_time_us', 'signal', 'signal_sd', 'pulse90_us', 'pulse90_sd_us', ...
                'fit_amplitude', 'offset_hz'}, ...
               {'recovery_time_s', 'recovered', 'recovered_sd', 'T1_s', 'T1_sd_s'}, ...
               {'tau_s', 'magnetisation', 'magnetisation_sd', 'T1_s', 'T1_sd_s', 'efficiency', ...
                'efficiency_sd', 'z0'}, ...
               {'te_s', 'top', 'top_sd', 'T2_s', 'T2_sd_s', 'fit_amplitude'}}, ...
    'check', {@(x, caller) velkora.check.array(x, caller), ...
              @(x, caller) velkora.check.series_result(x, 'pulse_time_us', 'signal', 'signal_sd', ...
                                                      {'pulse90_us', 'pulse90_sd_us', ...
                                                       'fit_amplitude', 'offset_hz'}, caller), ...
              @(x, caller) velkora.check.series_result(x, 'recovery_time_s', 'recovered', ...
                                                      'recovered_sd', {'T1_s', 'T1_sd_s'}, caller), ...
              @(x, caller) velkora.check.series_result(x, 'tau_s', 'magnetisation', ...
                                                      'magnetisation_sd', {'T1_s', 'T1_sd_s', ...
                                                      'efficiency', 'efficiency_sd', 'z0'}, caller), ...
              @(x, caller) velkora.check.series_result(x, 'te_s', 'top', 'top_sd', ...
                                                      {'T2_s', 'T2_sd_s', 'fit_amplitude'}, caller)}, ...
    'draw', {@(figure_handle, x) velkora.draw.array(figure_handle, x), ...
             @(figure_handle, x) velkora.draw.nutation_result(figure_handle, x, ...
                                                             fitted_nutation(x)), ...
             @(figure_handle, x) velkora.draw.t1_result(figure_handle, x), ...
             @(figure_handle, x) velkora.draw.inversion_result(figure_handle, x), ...
             @(figure_handle, x) velkora.draw.echo_result(figure_handle, x)}, ...
    'main', {'spectrum', 'nutation', 'T1', 'inversion_recovery', 'echo'});
end

function curve = fitted_nutation(r)
  % The fitted curve of a nutation result, curve(t_us): over the B1
  % spread the series shows, about the quarter turn of the mean B1 (a
  % result without them, as of a uniform B1, about pulse90_us).
  mean_us = r.pulse90_us;
  if isfield(r, 'pulse90_mean_us') && isfinite(r.pulse90_mean_us)
    mean_us = r.pulse90_mean_us;
  end
  spread = 0;
  if isfield(r, 'b1_spread') && isfinite(r.b1_spread)
    spread = r.b1_spread;
  end
  curve = @(t_us) r.fit_amplitude * real(velkora.series.spread_nutation_signal(t_us, mean_us, ...
                                                                              r.offset_hz, spread));
end
