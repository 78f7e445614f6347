function varargout = text_fields(x, varargin)
%TEXT_FIELDS Fields of a struct that hold text, each '' when it is missing or not text.
%   [text, ...] = velkora.record.text_fields(x, name, ...)
%
%   For the texts of a record (started, driver, note, toolbox), which a
%   measurement made before they existed, or read from another program's
%   file, may lack: '' stands for unknown. Several names in one call: a
%   package call costs more than the reading.
%
%   Example:
%     [note, driver] = velkora.record.text_fields(struct('note', 'sample 3'), 'note', 'driver')
%     % note is 'sample 3', driver ''

  varargout = repmat({''}, 1, numel(varargin));
  for k = 1:numel(varargin)
    if isfield(x, varargin{k}) && ischar(x.(varargin{k}))
      varargout{k} = x.(varargin{k});
    end
  end
end
