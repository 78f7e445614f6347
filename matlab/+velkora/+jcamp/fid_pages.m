function text = fid_pages(m)
%FID_PAGES The NTUPLES of a measurement: the real and imaginary pages of its FID against seconds.
%   text = velkora.jcamp.fid_pages(m)

  n = numel(m.fid);
  dwell_s = 1 / (1000 * m.sw_khz);
  values = {real(m.fid), imag(m.fid)};
  largest = max([abs(values{1}); abs(values{2})]);
  factor = 1;
  % Counts are written as they are; anything else, or counts too large to
  % write as whole numbers of 15 digits, scaled as a spectrum is.
  if ~(all(values{1} == round(values{1})) && all(values{2} == round(values{2})) && ...
       largest < 1e15)
    factor = velkora.jcamp.scale_factor(largest);
  end
  text = velkora.jcamp.ntuples_text('NMR FID', {'TIME', 'FID/REAL', 'FID/IMAG'}, 'SECONDS', 0, ...
                                    dwell_s, (n - 1) * dwell_s, values, [factor factor], ...
                                    (0:n - 1)', '%d');
end
