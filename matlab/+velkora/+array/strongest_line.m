function row = strongest_line(m)
%STRONGEST_LINE The tallest line of one run as a row of velkora_lines' table, or none.
%   row = velkora.array.strongest_line(m)
%
%   m    a measurement of velkora_measure
%   row  the first (tallest) line velkora_lines reads from velkora_process's
%        model of the FID, every line the fit keeps counting whatever its
%        SNR; velkora_lines' empty table when the fit keeps none; [] when
%        the run cannot be processed (an SF of 0, say)
%
%   velkora.array.line_table puts the rows of an array together.

  try
    s = velkora_process(m);
  catch err
    if ~strcmp(err.identifier, 'velkora:badParameter')
      rethrow(err);
    end
    row = [];
    return;
  end
  % The fit keeps lines 6 standard errors strong: noise gives none, and
  % a weak run of an array (a 180 degree pulse) keeps what it holds.
  L = velkora_lines(s, 'MinSNR', realmin);
  row = L(1:min(1, numel(L)));
end
