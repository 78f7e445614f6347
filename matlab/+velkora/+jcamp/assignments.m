function entries = assignments(blocks)
%ASSIGNMENTS The peak assignments a file holds beside its spectrum, as written.
%   entries = velkora.jcamp.assignments(blocks)
%
%   From the first ##PEAK ASSIGNMENTS= of the file's blocks ((XYA),
%   (XYMA), (XYWA), ...): each entry, from its '(' to its ')' (which may
%   go on over lines, joined with a blank), as a cell column of texts,
%   blanks at its ends not kept, bytes above 127 kept. A 0-by-1 cell when
%   the file holds none.

  entries = cell(0, 1);
  for k = 1:numel(blocks)
    at = velkora.jcamp.record_of(blocks(k), 'PEAKASSIGNMENTS');
    if isempty(at)
      continue;
    end
    lines = velkora.jcamp.lines_of(blocks(k), blocks(k).records(at(1)));
    text = strjoin(strtrim(lines), ' ');
    entries = strtrim(regexp(text, '\([^()]*\)', 'match'))';
    if isempty(entries)
      entries = cell(0, 1);
    end
    return;
  end
end
