function text = text_field(x, name)
%TEXT_FIELD A field of a struct that holds text, or '' when it is missing or not text.
%   text = velkora.record.text_field(x, name)
%
%   For the texts of a record (started, driver, note, toolbox), which a
%   measurement made before they existed, or read from another program's
%   file, may lack: '' stands for unknown.
%
%   Example:
%     velkora.record.text_field(struct('note', 'sample 3'), 'note')   % 'sample 3'
%     velkora.record.text_field(struct('note', 42), 'note')           % ''

  text = '';
  if isfield(x, name) && ischar(x.(name))
    text = x.(name);
  end
end
