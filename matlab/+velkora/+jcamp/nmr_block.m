function block = nmr_block(blocks, choice)
%NMR_BLOCK The block of an NMR spectrum or FID among a file's blocks.
%   block = velkora.jcamp.nmr_block(blocks, choice)
%
%   blocks  of velkora.jcamp.blocks
%   choice  [] for the first block that holds an NMR spectrum or FID (its
%           ##DATA TYPE= names NMR, and not a peak table or peak
%           assignments; or it has none and gives ##.OBSERVE FREQUENCY=);
%           a text for the block of that ##BLOCK_ID=; a number n for the
%           n-th block (the n-th a LINK block holds, or the file's one)
%
%   Refuses with velkora:badParameter a choice the file does not hold,
%   and with velkora:cannotRead a file or a block that holds no NMR
%   spectrum or FID, naming what it holds ('INFRARED SPECTRUM is not
%   NMR').

  first = blocks(1);
  inner = blocks([blocks.order] > 0);
  if isempty(inner)
    inner = first;
  end
  if isempty(choice)
    at = find(holds_nmr(inner), 1);
    if isempty(at)
      velkora.jcamp.fail(first, first.records(end).line, what_it_holds(inner));
    end
    block = inner(at);
    return;
  end
  if ischar(choice)
    at = find(strcmp(strtrim({inner.block_id}), strtrim(choice)), 1);
    if isempty(at)
      error('velkora:badParameter', '%s: %s holds no block of ##BLOCK_ID= %s (it holds %s)', ...
            first.caller, first.file, choice, ids_of(inner));
    end
  else
    at = choice;
    if at > numel(inner)
      error('velkora:badParameter', '%s: %s holds %d blocks, not %d', first.caller, first.file, ...
            numel(inner), at);
    end
  end
  block = inner(at);
  if ~holds_nmr(block)
    velkora.jcamp.fail(block, block.records(1).line, what_it_holds(block));
  end
end

function yes = holds_nmr(blocks)
  % Of each block: a data table, and a type naming NMR but no peaks (or
  % no type and an observe frequency).
  types = upper(strtrim({blocks.data_type}));
  untyped = cellfun('isempty', types);
  nmr = ~cellfun('isempty', strfind(types, 'NMR')) & cellfun('isempty', strfind(types, 'PEAK'));
  yes = [blocks.has_data] & ((untyped & [blocks.has_frequency]) | (~untyped & nmr));
end

function why = what_it_holds(blocks)
  types = upper(strtrim({blocks.data_type}));
  types(cellfun('isempty', types) & [blocks.is_structure]) = {'a structure (JCAMP-CS)'};
  types(cellfun('isempty', types)) = {'no ##DATA TYPE='};
  types = unique(types, 'stable');
  if numel(types) == 1 && ~isempty(strfind(types{1}, 'NMR'))
    why = sprintf('%s is no NMR spectrum or FID', types{1});
  elseif numel(types) == 1
    why = sprintf('%s is not NMR', types{1});
  elseif numel(types) <= 5
    why = sprintf('%s: no NMR spectrum or FID', strjoin(types, ', '));
  else
    why = sprintf('%s and %d more kinds: no NMR spectrum or FID', strjoin(types(1:5), ', '), ...
                  numel(types) - 5);
  end
end

function text = ids_of(blocks)
  ids = strtrim({blocks.block_id});
  ids = ids(~cellfun('isempty', ids));
  if isempty(ids)
    text = 'none';
  elseif numel(ids) <= 10
    text = strjoin(ids, ', ');
  else
    text = sprintf('%s and %d more', strjoin(ids(1:10), ', '), numel(ids) - 10);
  end
end
