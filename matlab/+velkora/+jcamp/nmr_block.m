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
    candidates = inner(arrayfun(@holds_nmr, inner));
    if isempty(candidates)
      velkora.jcamp.fail(first, first.records(end).line, what_it_holds(inner));
    end
    block = candidates(1);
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

function yes = holds_nmr(block)
  type = upper(strtrim(block.data_type));
  has_data = ~isempty([velkora.jcamp.record_of(block, 'XYDATA'), ...
                       velkora.jcamp.record_of(block, 'XYPOINTS'), ...
                       velkora.jcamp.record_of(block, 'PEAKTABLE'), ...
                       velkora.jcamp.record_of(block, 'NTUPLES')]);
  if isempty(type)
    yes = has_data && ~isempty(velkora.jcamp.record_of(block, '.OBSERVEFREQUENCY'));
    return;
  end
  yes = has_data && ~isempty(strfind(type, 'NMR')) && isempty(strfind(type, 'PEAK'));
end

function why = what_it_holds(blocks)
  types = {};
  for k = 1:numel(blocks)
    type = upper(strtrim(blocks(k).data_type));
    if isempty(type) && ~isempty(velkora.jcamp.record_of(blocks(k), 'JCAMPCS'))
      type = 'a structure (JCAMP-CS)';
    elseif isempty(type)
      type = 'no ##DATA TYPE=';
    end
    types{end + 1} = type; %#ok<AGROW>
  end
  types = unique(types, 'stable');
  if numel(types) == 1 && ~isempty(strfind(types{1}, 'NMR'))
    why = sprintf('%s is no NMR spectrum or FID', types{1});
  elseif numel(types) == 1
    why = sprintf('%s is not NMR', types{1});
  else
    why = sprintf('%s: no NMR spectrum or FID', strjoin(types, ', '));
  end
end

function text = ids_of(blocks)
  ids = strtrim({blocks.block_id});
  ids = ids(~cellfun('isempty', ids));
  if isempty(ids)
    text = 'none';
  else
    text = strjoin(ids, ', ');
  end
end
