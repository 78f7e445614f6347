function label = legend_entry(x)
%LEGEND_ENTRY One line naming a measurement or a processed spectrum: SF, scans, start, note.
%   label = velkora.draw.legend_entry(x)
%
%   x is a measurement of velkora_measure (SF from params.SF) or a
%   processed spectrum (SF from sf_mhz), checked by the caller. The scans
%   are every run's (velkora.record.scan_count); the start time x.started;
%   the note x.note, what was measured; each part is left out when x
%   does not carry it.

  parts = {};
  if isfield(x, 'sf_mhz')
    parts{end + 1} = sprintf('SF %.6f MHz', x.sf_mhz);
  elseif isfield(x, 'params') && isfield(x.params, 'SF')
    parts{end + 1} = sprintf('SF %.6f MHz', x.params.SF);
  end
  scans = velkora.record.scan_count(x);
  if scans == 1
    parts{end + 1} = '1 scan';
  elseif ~isnan(scans)
    parts{end + 1} = sprintf('%d scans', scans);
  end
  if isfield(x, 'started') && ~isempty(x.started)
    parts{end + 1} = x.started;
  end
  if isfield(x, 'note') && ischar(x.note) && size(x.note, 1) == 1
    parts{end + 1} = x.note;
  end
  label = strjoin(parts, ', ');
end
