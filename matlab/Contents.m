% Velkora board commands: drive the velkora RF transmit/receive board.
%
%   ExciteAcquire - program an excitation-and-acquisition experiment and start it
%   RunSequence   - program a pulse sequence from a table of events and start it
%   BoardState    - read the board's status word and completed scan count
%   FetchSamples  - read the two acquired data channels (16384 samples each)
%   HaltBoard     - stop the board
%   DriverTrace   - switch the driver library's debug mode on or off
%   velkora_check - check once, after installing, that the commands and velkora64 are found
%
%   A measurement: ExciteAcquire starts it, BoardState follows it until the
%   scan count reaches the number of scans, FetchSamples reads the data.
%
% Measurements in a few lines, over the five commands:
%   velkora_measure        - run one experiment to its end: FID, spectrum, axes, exact width
%   velkora_find_resonance - the strongest line's offset from SF, and the SF that centres it
%   velkora_nutation       - signal against pulse time, and the fitted 90 degree pulse
%   velkora_t1             - T1 by saturation recovery with the one-pulse experiment
%   velkora_noise          - the receiver's noise, from a run at amplitude 0
%   velkora_health         - check the receiver, the probe's ring-down and the scan clock, sample out
%   velkora_array          - one measurement per value of one input, or repeats, with each run's line
%   velkora_sum            - an array's runs added as one measurement, each aligned on its line if asked
%   velkora_plot           - draw a measurement, a spectrum, an overlay, an array or a result, or write a file
%   velkora_live           - repeat a measurement and redraw it after each run: the setup mode
%   velkora_process        - a measurement as a phased absorption spectrum on a ppm axis
%   velkora_lines          - a spectrum's lines from a model of the FID, each with its standard error
%   velkora_write_jcamp    - write a measurement or a spectrum as a JCAMP-DX file
%   velkora_write_lines    - write a table of lines, or an array's, as a CSV file
%
% JCAMP-DX files back into MATLAB:
%   velkora_read_jcamp     - read an NMR FID or spectrum file (ours or another program's)
