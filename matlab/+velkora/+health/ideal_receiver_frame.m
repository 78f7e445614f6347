function u = ideal_receiver_frame(fid, scans, dc_counts, gain, phase_deg)
%IDEAL_RECEIVER_FRAME A FID as an ideal receiver would have read it: the DC offset and the imbalance undone.
%   u = velkora.health.ideal_receiver_frame(fid, scans, dc_counts, gain, phase_deg)
%
%   fid        first + i*second, the sum of scans scans
%   dc_counts  1-by-2, the DC offset per scan of each channel
%   gain, phase_deg  the second channel's gain and phase error against
%              the first
%
%   The receiver reads first = Re u, second = g Im(e^(i phi) u), then adds
%   the offset of every scan; so Re u = first and
%   Im u = (second / g - sin(phi) first) / cos(phi). Noise that was
%   circular before the mixers is circular again, of the first channel's
%   standard deviation in both parts.

  first = real(fid) - scans * dc_counts(1);
  second = imag(fid) - scans * dc_counts(2);
  u = first + 1i * (second / gain - sind(phase_deg) * first) / cosd(phase_deg);
end
