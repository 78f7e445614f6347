function table = line_table(run_rows)
%LINE_TABLE The strongest line of every run of an array as one table: a struct array.
%   table = velkora.array.line_table(run_rows)
%
%   run_rows   a cell array, one entry per run, of velkora.array.strongest_line's
%          results: a row of velkora_lines' table, an empty table, or []
%   table  a column struct array with velkora_lines' fields, one element
%          per run; a run without a line has NaN in every field

  names = {};
  for k = 1:numel(run_rows)
    if isstruct(run_rows{k})
      names = fieldnames(run_rows{k})';
      break;
    end
  end
  if isempty(names)
    % No run could be processed: velkora_lines' fields as it gives them.
    names = {'offset_hz', 'ppm', 'height', 'fwhm_hz', 't2star_ms', 'integral', 'snr', ...
             'amplitude', 'phase_deg', 'offset_sd_hz', 'fwhm_sd_hz', 'amplitude_sd', ...
             'integral_sd'};
  end
  none = cell2struct(num2cell(NaN(numel(names), 1)), names, 1);
  table = repmat(none, numel(run_rows), 1);
  for k = 1:numel(run_rows)
    if isstruct(run_rows{k}) && ~isempty(run_rows{k})
      for j = 1:numel(names)
        table(k).(names{j}) = run_rows{k}.(names{j});
      end
    end
  end
end
