function s = with_record(s, m)
%WITH_RECORD A struct with the record of a measurement added: scans, cycle, wait_s, note, toolbox.
%   s = velkora.record.with_record(s, m)
%
%   Copies the fields of velkora_measure that say how a measurement was
%   made (scans: the total of every run; cycle; wait_s; note; toolbox:
%   the version of these functions) from m into s. A field m lacks, as in
%   a measurement made before they existed, becomes [] (numbers) or ''
%   (texts): unknown.

  for name = {'scans', 'cycle', 'wait_s'}
    s.(name{1}) = [];
    if isfield(m, name{1})
      s.(name{1}) = m.(name{1});
    end
  end
  for name = {'note', 'toolbox'}
    s.(name{1}) = '';
    if isfield(m, name{1}) && ischar(m.(name{1}))
      s.(name{1}) = m.(name{1});
    end
  end
end
