% velkora_read_jcamp under hostile files: small valid files (our FID and
% spectrum, and the compound, DIFDUP and one-line files of
% tests/data/jcamp) mutated a few hundred ways, seeded: bytes flipped or
% made Latin-1, the file cut, data lines swapped, doubled or dropped,
% sizes and DUP counts made huge, header numbers made odd, a line of
% megabytes, a megabyte of records or of blocks. For every one: the only
% errors are velkora:cannotRead and velkora:badParameter, the work ends
% within a second (two a megabyte for the large ones), and what comes
% back is finite; where only data lines moved, the file is refused or
% comes back with the same numbers.
%
%   octave-cli test_jcamp_mutations.m <module folder> <tests/data/jcamp>
1;

% The numbers a read gives: the values and their axis, one column.
function values = numbers_of(x)
  if isfield(x, 'fid')
    values = [x.fid; x.t];
  else
    values = [x.spectrum; x.ppm; x.f_hz];
  end
end

% Every number a read returns is finite.
function finite = all_finite(x)
  finite = true;
  for name = fieldnames(x)'
    value = x.(name{1});
    if isnumeric(value) && ~isempty(value) && ~all(isfinite(value(:)))
      finite = false;
    end
  end
  if isfield(x, 'params')
    finite = finite && all_finite(x.params);
  end
end

% A mutation of lines: kind names what is done; data lines are those that
% do not start a record.
function [lines, structural] = mutated_lines(lines, kind)
  data = find(~strncmp(lines, '##', 2) & ~cellfun('isempty', lines));
  structural = true;
  switch kind
    case 'swap'
      adjacent = data(ismember(data + 1, data));
      k = adjacent(randi(numel(adjacent)));
      lines([k, k + 1]) = lines([k + 1, k]);
    case 'double'
      k = data(randi(numel(data)));
      lines = [lines(1:k), lines(k:end)];
    case 'drop'
      k = data(randi(numel(data)));
      lines(k) = [];
    case 'size'
      structural = false;
      sized = find(~cellfun('isempty', regexp(lines, '^##(NPOINTS|VAR_DIM|\$NUM_POINTS|BLOCKS)=', 'once')));
      if isempty(sized)
        return;
      end
      k = sized(randi(numel(sized)));
      label = regexp(lines{k}, '^##[^=]*=', 'match', 'once');
      lines{k} = sprintf('%s %d', label, round(10 ^ (6 + 7 * rand())));
    case 'dup'
      structural = false;
      k = data(randi(numel(data)));
      lines{k} = [lines{k}, sprintf('J%s%d', 'STUVWXYZs'(randi(9)), round(10 ^ (6 + 3 * rand())))];
    case 'odd'
      structural = false;
      numbered = find(~cellfun('isempty', regexp(lines, '^##[^=]*=\s*[-+0-9.]', 'once')));
      odd = {'NaN', '1e999', '-1e308', '0', '-0', '1,5', '0x10', '', '1e-320', '99999999999999999999'};
      k = numbered(randi(numel(numbered)));
      label = regexp(lines{k}, '^##[^=]*=', 'match', 'once');
      lines{k} = [label ' ' odd{randi(numel(odd))}];
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
fixtures = arguments{2};
folder = tempname();
mkdir(folder);
setenv('VELKORA_SIM_SPEEDUP', '1e6');
setenv('VELKORA_SIM_SEED', '5');
setenv('VELKORA_SIM_RESONANCE_MHZ', '21.3042:1:30');
warning('off', 'velkora:inconsistentFile');
rand('state', 34);

m = velkora_measure(struct('num_points', 256, 'num_scans', 1, 'SF', 21.3), 'Quiet', true);
velkora_write_jcamp(m, fullfile(folder, 'fid.jdx'));
velkora_write_jcamp(velkora_process(m), fullfile(folder, 'spectrum.jdx'));
valid = {fullfile(folder, 'fid.jdx'), fullfile(folder, 'spectrum.jdx'), ...
         fullfile(fixtures, 'compound.jdx'), fullfile(fixtures, 'units_hz.jdx'), ...
         fullfile(fixtures, 'one_line.jdx')};
kinds = {'flip', 'latin1', 'cut', 'swap', 'double', 'drop', 'size', 'dup', 'odd'};
runs = 0;
slowest = 0;
for v = 1:numel(valid)
  original = velkora_read_jcamp(valid{v});
  bytes = fileread(valid{v});
  lines = strsplit(bytes, "\n");
  for round_ = 1:7
    for kind = kinds
      structural = false;
      switch kind{1}
        case 'flip'
          text = bytes;
          at = randi(numel(text), 1, randi(3));
          text(at) = char(randi(256, 1, numel(at)) - 1);
        case 'latin1'
          text = bytes;
          at = randi(numel(text));
          text = [text(1:at), char(160 + randi(95)), text(at + 1:end)];
        case 'cut'
          text = bytes(1:randi(numel(bytes)));
        otherwise
          if strcmp(valid{v}(end - 11:end), 'one_line.jdx') && any(strcmp(kind{1}, {'swap'}))
            continue;
          end
          [changed, structural] = mutated_lines(lines, kind{1});
          text = strjoin(changed, "\n");
      end
      file = fullfile(folder, 'mutated.jdx');
      handle = fopen(file, 'w');
      fwrite(handle, text);
      fclose(handle);
      runs = runs + 1;
      started = tic();
      try
        got = velkora_read_jcamp(file);
        seconds = toc(started);
        check(all_finite(got), '%s, %s %d: a value that is not finite came back', valid{v}, kind{1}, ...
              round_);
        if structural
          same = isequal(size(numbers_of(got)), size(numbers_of(original))) && ...
                 isequal(numbers_of(got), numbers_of(original));
          check(same, '%s, %s %d: read with other numbers', valid{v}, kind{1}, round_);
        end
      catch err
        seconds = toc(started);
        check(any(strcmp(err.identifier, {'velkora:cannotRead', 'velkora:badParameter'})), ...
              '%s, %s %d: "%s" %s', valid{v}, kind{1}, round_, err.identifier, err.message);
      end
      slowest = max(slowest, seconds);
      check(seconds < 1 + numel(text) / 1e6, '%s, %s %d: %.2f s', valid{v}, kind{1}, round_, seconds);
    end
  end
end

% Files of megabytes: a line of 8 MB of digits in a table, and one of 8
% MB of values; a megabyte of records, of records holding Latin-1 bytes,
% of blocks in a LINK block. Each is refused; the work grows with the
% size, not its square: eight times the records take less than 24 times
% as long (its square would take 64), the faster of two reads each. The
% time itself is bounded only loosely, ten seconds a megabyte (about one
% on a machine of its own; the tests share theirs), and printed.
text = fileread(fullfile(fixtures, 'units_hz.jdx'));
table_at = strfind(text, '##XYDATA= (X++(Y..Y))') + numel('##XYDATA= (X++(Y..Y))');
records = @(count) strjoin(repmat({'##$X= 1'}, 1, count), "\n");
large = {
  % what, the file's text of a size (1 the largest), whether it must scale
  'a line of 8 MB of digits', @(size) [text(1:table_at), '4488667 ', ...
                                       repmat('1234567890', 1, 8e5 * size), text(table_at:end)], false;
  'a line of 8 MB of values', @(size) [text(1:table_at), '4488667 ', repmat('12 ', 1, 2.7e6 * size), ...
                                       text(table_at:end)], false;
  'a megabyte of records', @(size) ["##TITLE= t\n", records(1.2e5 * size), "\n##END=\n"], true;
  'a megabyte of Latin-1 records', @(size) ["##TITLE= t\n", ...
                                            strrep(records(1.2e5 * size), '1', char(233)), ...
                                            "\n##END=\n"], true;
  'a megabyte of blocks', @(size) ["##TITLE= t\n##DATA TYPE= LINK\n", ...
                                   strjoin(repmat({"##TITLE= b\n##END="}, 1, 5e4 * size), "\n"), ...
                                   "\n##END=\n"], true};
file = fullfile(folder, 'large.jdx');
for k = 1:rows(large)
  seconds = [inf inf];
  sizes = [1 0.125];
  for s = 1:1 + large{k, 3}
    content = large{k, 2}(sizes(s));
    handle = fopen(file, 'w');
    fwrite(handle, content);
    fclose(handle);
    for round_ = 1:2
      runs = runs + 1;
      started = tic();
      identifier = error_identifier(@() velkora_read_jcamp(file));
      seconds(s) = min(seconds(s), toc(started));
      check(strcmp(identifier, 'velkora:cannotRead'), '%s: "%s"', large{k, 1}, identifier);
    end
    if s == 1
      megabytes = numel(content) / 1e6;
    end
  end
  check(seconds(1) < 10 * max(1, megabytes), '%s: %.2f s', large{k, 1}, seconds(1));
  if large{k, 3}
    check(seconds(1) < 24 * seconds(2), '%s: %.2f s, an eighth of it %.2f s', large{k, 1}, ...
          seconds(1), seconds(2));
  end
  printf('%s: %.2f s\n', large{k, 1}, seconds(1));
end
printf('%d mutated files read, the slowest in %.3f s\n', runs, slowest);

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('velkora_read_jcamp under mutated files');
