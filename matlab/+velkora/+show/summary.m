function text = summary(x, name)
%SUMMARY What display prints for a toolbox result: a few lines, never its arrays; '' for anything else.
%   text = velkora.show.summary(x, name)
%
%   For x of a kind that velkora.show.kind tells:
%     name =
%
%       <the kind's lines: what it is, its settings, its figures>
%       fields: <its field names, so that one knows what to type>
%
%   without the heading when name is no identifier (display prints an
%   expression's value so). For anything else, ''. A field of a form the
%   toolbox never gives may raise an error: display then shows x as it
%   shows any struct.
%
%   Example:
%     fprintf('%s', velkora.show.summary(velkora_measure(), 'm'))

  kind = velkora.show.kind(x);
  if isempty(kind)
    text = '';
    return;
  end
  switch kind
    case 'measurement'
      lines = velkora.show.measurement(x);
    case 'spectrum'
      lines = velkora.show.nmr_spectrum(x);
    case 'array'
      lines = velkora.show.array(x);
    case {'resonance', 'noise'}
      lines = velkora.show.measured_figures(x, kind);
    case 'line table'
      lines = velkora.show.line_table(x);
    otherwise
      lines = velkora.show.series_result(x, kind);
  end
  lines = [lines, field_lines(fieldnames(x))];
  heading = '';
  if ischar(name) && isvarname(name)
    heading = sprintf('%s =\n\n', name);
  end
  text = [heading, sprintf('  %s\n', lines{:}), sprintf('\n')];
end

function lines = field_lines(names)
  % 'fields: a, b, ...' broken after a comma before 78 columns, the lines
  % after the first indented under the first name.
  width = 76;
  lines = {['fields: ' names{1}]};
  for k = 2:numel(names)
    lines{end} = [lines{end} ','];
    if numel(lines{end}) + 1 + numel(names{k}) > width
      lines{end + 1} = ['        ' names{k}];
    else
      lines{end} = [lines{end} ' ' names{k}];
    end
  end
end
