% The .m files of matlab/ are MATLAB files that Octave runs too: each one
% parses with Octave's warning for its own language extensions turned into
% an error, and uses none of the constructs or functions that only Octave
% has (Octave 7 warns about only some of them: '#' comments, double-quoted
% strings, endif and chained indexing pass silently). Every function has a
% MATLAB help text whose H1 line names it, and every shipped one is listed
% in Contents.m. The checker is first shown to catch each kind of fault in
% small files of its own.
%
%   octave-cli test_matlab_files.m <matlab folder>
1;

function names = octave_only_names()
  names = {'printf', 'puts', 'fputs', 'fdisp', 'fflush', 'stdout', 'stderr', 'stdin', ...
           'file_in_loadpath', 'file_in_path', 'dir_in_loadpath', 'argv', 'program_name', ...
           'program_invocation_name', 'rows', 'columns', 'numfields', 'endfunction', 'endif', ...
           'endwhile', 'endfor', 'endparfor', 'endswitch', 'end_try_catch', ...
           'end_unwind_protect', 'unwind_protect', 'unwind_protect_cleanup', 'do', 'until', ...
           'endclassdef', 'endmethods', 'endproperties', 'endevents', 'endenumeration', ...
           'make_absolute_filename', 'canonicalize_file_name', 'is_absolute_filename', ...
           'is_rooted_relative_filename', 'tilde_expand', 'unsetenv', 'putenv', 'index', ...
           'rindex', 'substr', 'postpad', 'prepad', 'lookup', 'nthargout', 'print_usage', ...
           'isargout', 'merge', 'ifelse', 'usleep', 'sleep', 'yes_or_no', 'kbhit', 'toascii', ...
           'isdigit', 'cstrcat', 'ostrsplit', 'vec', 'nproc', 'is_function_handle', 'finite', ...
           'available_graphics_toolkits', 'graphics_toolkit', 'OCTAVE_VERSION', ...
           'octave_config_info', 'compare_versions', 'pkg', 'source', 'mkoctfile', 'getpid', ...
           'time', 'ctime', 'asctime', 'popen', 'pclose', 'fork', 'exec', 'waitpid', 'javaObject', ...
           'EXEC_PATH', 'IMAGE_PATH', 'sizemax', 'fskipl'};
end

% The code of one line with its strings emptied and its comment removed,
% and what it holds that only Octave reads.
function [code, found] = strip_line(line)
  code = '';
  found = {};
  k = 1;
  while k <= numel(line)
    c = line(k);
    if c == '%'
      return;
    elseif c == '#'
      found{end + 1} = '# comment';
      return;
    elseif k + 2 <= numel(line) && strcmp(line(k:k + 2), '...')
      return;  % the rest of a continued line is a comment
    elseif c == '"'
      found{end + 1} = 'double-quoted string';
      closing = find(line(k + 1:end) == '"', 1);
      if isempty(closing)
        return;
      end
      code = [code '""'];
      k = k + closing + 1;
    elseif c == '''' && ~(~isempty(code) && any(code(end) == ['a':'z' 'A':'Z' '0':'9' '_)]}.''']))
      % A quote after a name, a closing bracket, a dot or a transpose
      % transposes; anywhere else it opens a text, in which '' is a quote.
      k = k + 1;
      while k <= numel(line)
        if line(k) == '''' && k < numel(line) && line(k + 1) == ''''
          k = k + 2;
        elseif line(k) == ''''
          break;
        else
          k = k + 1;
        end
      end
      code = [code ''''''];
      k = k + 1;
    else
      code = [code c];
      k = k + 1;
    end
  end
end

function problems = octave_only_constructs(path)
  problems = {};
  lines = strsplit(fileread(path), "\n");
  in_block_comment = false;
  names = octave_only_names();
  operators = {'!', '**', '++', '--', '+=', '-=', '*=', '/=', '^=', ')(', ']('};
  for n = 1:numel(lines)
    line = lines{n};
    bare = strtrim(line);
    if strcmp(bare, '%{')
      in_block_comment = true;
    elseif strcmp(bare, '%}')
      in_block_comment = false;
    end
    if in_block_comment || strcmp(bare, '%}')
      continue;
    end
    [code, found] = strip_line(line);
    % Names that are not fields (after a dot).
    used = regexp(code, '(?<![\w.])[A-Za-z_]\w*', 'match');
    found = [found, used(ismember(used, names))];
    found = [found, used(strncmp(used, '__', 2))];
    % An anonymous function's body may follow its arguments directly.
    code = regexprep(code, '@\([^)]*\)', '@ ');
    for k = 1:numel(operators)
      if ~isempty(strfind(code, operators{k}))
        found{end + 1} = ['operator ' operators{k}];
      end
    end
    for k = 1:numel(found)
      problems{end + 1} = sprintf('%s:%d: %s', path, n, found{k});
    end
  end
end

function problems = parse_problems(path)
  problems = {};
  % Syntax Octave has deprecated is its own too.
  ids = {'Octave:language-extension', 'Octave:deprecated-syntax'};
  states = cellfun(@(id) warning('query', id), ids);
  for k = 1:numel(ids)
    warning('error', ids{k});
  end
  try
    __parse_file__(path);
  catch err
    problems{end + 1} = sprintf('%s: %s', path, err.message);
  end
  % Octave's own files use its extensions: leave the warnings as they were.
  for k = 1:numel(ids)
    warning(states(k).state, ids{k});
  end
end

function problems = matlab_problems(path)
  problems = [parse_problems(path), octave_only_constructs(path)];
end

function file = write_function(folder, name, body)
  file = fullfile(folder, [name '.m']);
  fid = fopen(file, 'w');
  fprintf(fid, 'function %s()\n%s\nend\n', name, body);
  fclose(fid);
end

failures = {};
% A folder of this run's own: two copies of the suite may run at once.
scratch = tempname();
mkdir(scratch);

%% The checker catches each construct, and leaves MATLAB's own alone.
faulty = {'x = 1; if x != 2, x = 0; end', 'x = 1; x += 1;', 'x = 1; x++;', 'x = !true;', ...
          'x = 1; # a comment', 'x = "text";', 'if true, x = 1; endif', 'x = [1 2](1);', ...
          'x = 2 ** 3;', 'printf(''%d\n'', 1);', 'fflush(stdout);', ...
          'x = file_in_loadpath(''a.m'');', 'x = rows(ones(2));', 'x = argv();', ...
          'unwind_protect, x = 1; unwind_protect_cleanup, x = 2; end_unwind_protect', ...
          'x = __octave_config_info__();', 'f = @(x) x; y = f(1)(1);'};
for k = 1:numel(faulty)
  file = write_function(scratch, sprintf('faulty_%d', k), faulty{k});
  if isempty(matlab_problems(file))
    failures{end + 1} = ['not caught: ' faulty{k}];
  end
  delete(file);
end
clean = strjoin({'a = [1 2]; b = a''; c = {a}; d = c{1}.'';', ...
                 's = ''it''''s # no comment, "no string", printf'';  % printf(stdout) here', ...
                 'e = struct(''rows'', 1); f = e.rows; g = [a'' b''];', ...
                 '%{', 'printf("a block comment")', '%}', ...
                 'h = c{1}(2); m = @(x)(x + 1); isOctave = exist(''OCTAVE_VERSION'', ''builtin'') ~= 0;', ...
                 'k = ~isempty(a) && a(end) ~= 2; fprintf(''%s\n'', s); disp([f g h k d isOctave]);'}, ...
               "\n");
file = write_function(scratch, 'clean_matlab', clean);
problems = matlab_problems(file);
if ~isempty(problems)
  failures{end + 1} = sprintf('MATLAB code taken for Octave''s:\n  %s', strjoin(problems, "\n  "));
end
delete(file);
rmdir(scratch);

%% Every file of the MATLAB folder; the internals in its package folders,
%% the struct method, and build_mex with its own helpers, run in MATLAB too
%% but are not listed in Contents.m.
arguments = argv();
folder = arguments{1};
tools = arguments{2};
rooms = glob(fullfile(folder, '+velkora', '+*'))';
for unlisted = [{fullfile(folder, '+velkora')}, rooms, {fullfile(folder, '@struct'), tools, ...
                                                        fullfile(tools, 'private')}]
  listing = dir(fullfile(unlisted{1}, '*.m'));
  for k = 1:numel(listing)
    failures = [failures, matlab_problems(fullfile(unlisted{1}, listing(k).name))];
  end
end
listing = dir(fullfile(folder, '*.m'));
files = sort({listing.name});
contents = fileread(fullfile(folder, 'Contents.m'));
for k = 1:numel(files)
  path = fullfile(folder, files{k});
  failures = [failures, matlab_problems(path)];
  [~, name] = fileparts(files{k});
  if strcmp(name, 'Contents')
    continue;
  end
  text = fileread(path);
  % The help files of the commands hold only help.
  h1 = regexp(text, '^(?:function[^\n]*\n)?%(\S+) \S', 'tokens', 'once');
  if isempty(h1) || ~strcmp(h1{1}, upper(name))
    failures{end + 1} = sprintf('%s: no help whose first line starts with %%%s', path, upper(name));
  end
  if isempty(regexp(contents, ['\n%   ' name ' +- '], 'once'))
    failures{end + 1} = sprintf('%s is not listed in Contents.m', name);
  end
end

% The struct method ships beside the functions: its help names it too.
for method = glob(fullfile(folder, '@struct', '*.m'))'
  [~, name] = fileparts(method{1});
  h1 = regexp(fileread(method{1}), '^function[^\n]*\n%(\S+) \S', 'tokens', 'once');
  if isempty(h1) || ~strcmp(h1{1}, upper(name))
    failures{end + 1} = sprintf('%s: no help whose first line starts with %%%s', method{1}, upper(name));
  end
end

%% The rooms depend one way (docs/toolbox.md): a room calls only the rooms
%% listed for it here. And no package function is called from a file that
%% has a local function of its name, which Octave would call instead.
may_call = struct('model', {{}}, 'jcamp', {{}}, 'check', {{}}, 'file', {{}}, ...
                  'record', {{'check'}}, 'board', {{'check', 'spectrum', 'record'}}, ...
                  'spectrum', {{'model', 'check'}}, 'health', {{'board', 'spectrum'}}, ...
                  'series', {{'board', 'model'}}, 'draw', {{'spectrum', 'file', 'record', 'check'}}, ...
                  'show', {{'draw'}});
for k = 1:numel(rooms)
  [~, room] = fileparts(rooms{k});
  room = room(2:end);
  if ~isfield(may_call, room)
    failures{end + 1} = sprintf('the room +%s has no place among the arrows', room);
    continue;
  end
  listing = dir(fullfile(rooms{k}, '*.m'));
  for j = 1:numel(listing)
    code = regexprep(fileread(fullfile(rooms{k}, listing(j).name)), '(?m)^\s*%[^\n]*', '');
    called = regexp(code, 'velkora\.(\w+)\.\w', 'tokens');
    called = unique(cellfun(@(x) x{1}, called, 'UniformOutput', false));
    for c = 1:numel(called)
      if ~strcmp(called{c}, room) && ~any(strcmp(called{c}, may_call.(room)))
        failures{end + 1} = sprintf('+%s/%s calls the room %s', room, listing(j).name, called{c});
      end
    end
  end
end
callers = [glob(fullfile(folder, '*.m')); glob(fullfile(folder, '+velkora', '+*', '*.m'))];
for k = 1:numel(callers)
  text = fileread(callers{k});
  [~, own] = fileparts(callers{k});
  locals = [{own}, regexp(text, '(?m)^\s*function\s+(?:\[[^\]]*\]\s*=\s*|\w+\s*=\s*)?(\w+)', ...
                             'tokens')];
  locals = cellfun(@(x) char(x), locals, 'UniformOutput', false);
  code = regexprep(text, '(?m)^\s*%[^\n]*', '');
  for c = regexp(code, 'velkora\.\w+\.(\w+)', 'tokens')
    if any(strcmp(c{1}{1}, locals))
      failures{end + 1} = sprintf('%s calls a package function of its own local name %s', ...
                                  callers{k}, c{1}{1});
    end
  end
end

% The version a measurement records is the project's, which the release
% zips are named by.
project = regexp(fileread(fullfile(fileparts(folder), 'CMakeLists.txt')), ...
                 'project\([^)]*VERSION\s+(\S+)', 'tokens', 'once');
recorded = regexp(fileread(fullfile(folder, '+velkora', '+record', 'toolbox_version.m')), ...
                  'version = ''([^'']*)''', 'tokens', 'once');
if isempty(project) || isempty(recorded) || ~strcmp(project{1}, recorded{1})
  failures{end + 1} = 'velkora.record.toolbox_version does not give the version of CMakeLists.txt';
end

if isempty(failures)
  printf('all %d MATLAB files are MATLAB''s\n', numel(files));
else
  printf('%s\n', failures{:});
  exit(1);
end
