function version = toolbox_version()
%TOOLBOX_VERSION The version of the velkora functions, as the release names it.
%   version = velkora.record.toolbox_version()
%
%   A text such as '1.0.0': the project's version, which the release zips
%   carry in their names. A measurement records it (m.toolbox), and so
%   does every JCAMP-DX file written of it.

  version = '1.0.0';
end
