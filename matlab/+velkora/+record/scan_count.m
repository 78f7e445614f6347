function count = scan_count(x)
%SCAN_COUNT How many scans a measurement or a spectrum sums: every run's.
%   count = velkora.record.scan_count(x)
%
%   x.scans (velkora_measure's total of every run of a cycle); else, for
%   data that does not carry it, params.num_scans times x.cycle (1 when
%   x has no cycle); NaN when neither says.

  count = NaN;
  if isfield(x, 'scans') && velkora.check.is_finite_scalar(x.scans)
    count = double(x.scans);
  elseif isfield(x, 'params') && isfield(x.params, 'num_scans') && ...
         velkora.check.is_finite_scalar(x.params.num_scans)
    runs = 1;
    if isfield(x, 'cycle') && velkora.check.is_finite_scalar(x.cycle)
      runs = double(x.cycle);
    end
    count = runs * double(x.params.num_scans);
  end
end
