function h = velkora_plot(x, file, varargin)
%VELKORA_PLOT Draw a measurement, a processed spectrum, or several overlaid: every line and the noise.
%   h = velkora_plot(m)
%   h = velkora_plot(m, file)
%   h = velkora_plot(s)
%   h = velkora_plot({m1, m2, ...})
%   h = velkora_plot({s1, s2, ...})
%
%   Returns the figure drawn. Each panel's axes carry a tag, so that a
%   script finds them: findobj(h, 'Tag', 'spectrum').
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
%   offset from SF in Hz on a second axis above ('spectrum_hz'); zoom,
%   whole view and baseline as above, the noise band +-2 noise_rms, a
%   line's SNR its absorption height over 2*noise_rms; the strongest
%   line's ppm, offset, height and SNR are those of velkora_lines (from
%   the fit, not a bin), or the highest point's when it finds no line.
%
%   A cell array of measurements, or of processed spectra, is overlaid on
%   one absolute axis: the frequency SF + offset in MHz for measurements,
%   ppm for processed spectra, so that the same line measured at two SF
%   falls on one place. Panels 'spectrum' (every line of SNR 10 or more of
%   any of them, a legend with each one's SF, number of scans and start
%   time), 'spectrum_whole' and 'baseline'.
%
%   velkora_plot(x) draws into the current figure, replacing what it held.
%   velkora_plot(x, file) draws into a figure of its own, not shown,
%   writes it to file as a PNG of 1300 by 900 pixels and closes it, unless
%   h is asked for: then the figure is left open (and hidden) for the
%   caller to look into and close. In Octave without a display this prints
%   nothing: the figure is drawn through gnuplot, the one graphics toolkit
%   that needs no display, with its warning that the toolkit is
%   discouraged turned off meanwhile.
%
%   Errors: velkora:badParameter when x is none of these (a measurement's
%   t, fid, f_hz and spectrum columns of one length, finite; sw_khz above
%   0; params a struct, with a finite SF to overlay; scans a number or [];
%   started and driver text; a cell array of one kind, not empty), or file
%   is not one row of text. Nothing is drawn then. velkora:cannotWrite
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
%     velkora_plot({m, m2}, 'overlay.png')   % the line at one place
%
%   See also velkora_measure, velkora_live.

  if nargin < 1
    error('velkora:badParameter', 'velkora_plot: give a measurement of velkora_measure');
  end
  if nargin > 2
    error('velkora:badParameter', ['velkora_plot takes a measurement or spectrum (or a cell ' ...
          'array of them) and a file name, no more: velkora_plot(m, file)']);
  end
  items = plot_items(x);
  writing = nargin > 1;
  if writing
    file = velkora.check.file_name(file, 'velkora_plot', 'measurement.png');
    velkora.file.writable_target(file, 'velkora_plot');
    figure_handle = velkora.draw.invisible_figure();
  else
    figure_handle = gcf;
    clf(figure_handle);
  end
  try
    if iscell(x)
      velkora.draw.overlay(figure_handle, items);
    elseif isfield(x, 'ppm')
      velkora.draw.processed(figure_handle, x);
    else
      velkora.draw.measurement(figure_handle, x);
    end
    if writing
      velkora.file.write_whole_file(file, velkora.draw.png_bytes(figure_handle, 'velkora_plot'), ...
                                    'velkora_plot');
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
    item = velkora.check.spectrum(item, caller);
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
