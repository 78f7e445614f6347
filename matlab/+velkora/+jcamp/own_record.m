function x = own_record(x, block, ours)
%OWN_RECORD The record of a measurement (started, driver, scans, ...) as the file holds it.
%   x = velkora.jcamp.own_record(x, block, ours)
%
%   started from ##LONGDATE ('yyyy/mm/dd HH:MM:SS' becomes
%   'yyyy-mm-ddTHH:MM:SS'); the rest from velkora_write_jcamp's private
%   labels when ours, else empty.

  started = velkora.jcamp.text(block, 'LONGDATE');
  parts = regexp(started, '^(\d{4})/(\d\d)/(\d\d)[ T](\d\d:\d\d:\d\d)$', 'tokens', 'once');
  if ~isempty(parts)
    started = sprintf('%s-%s-%sT%s', parts{:});
  end
  x.started = started;
  x.driver = '';
  x.scans = [];
  x.cycle = [];
  x.wait_s = [];
  x.note = '';
  x.toolbox = '';
  if ours
    x.driver = velkora.jcamp.text(block, '$DRIVER');
    x.scans = velkora.jcamp.own_number(block, '$TOTALSCANS', []);
    x.cycle = velkora.jcamp.own_number(block, '$CYCLE', []);
    x.wait_s = velkora.jcamp.own_number(block, '$WAITS', []);
    x.note = velkora.jcamp.text(block, '$NOTE');
    x.toolbox = velkora.jcamp.text(block, '$TOOLBOX');
  end
end
