// The simulated board: what the driver calls have written, kept for the
// life of the process so that every command loaded into one host sees the
// same board, as they would see the one card in the instrument.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "line_response.h"
#include "program.h"
#include "receiver_faults.h"
#include "sample.h"

namespace velkora_sim {

// One started program, with everything it acquires frozen at kx_start:
// what it returns later depends on this record and the time alone.
struct Run {
    std::vector<Instruction> program;
    Schedule schedule;
    double started_s = 0.0;
    std::optional<double> stopped_s;  // set by kx_stop
    double speedup = 1.0;
    double clock_ppm = 0.0;  // the program's durations are stretched by it
    std::optional<double> pause_s;  // VELKORA_SIM_PAUSE_S: each pause, in the board's seconds

    Sample sample;
    ReceiverFaults receiver;
    double board_time_s = 0.0;  // the board's time at kx_start, from the first run on
    double drift_hz = 0.0;      // how far VELKORA_SIM_DRIFT_HZ_PER_MIN has moved every line
    double tx_frequency_mhz = 0.0;
    double tx_phase_degrees = 0.0;
    double amplitude = 0.0;
    std::vector<float> shape;       // the shape memory; empty when never loaded
    double sample_rate_hz = 0.0;    // 0 when the receiver has no decimation
    std::vector<LineResponse> lines;  // from the above, once all are set
    std::optional<LineResponse> ring_down;  // the probe's, when VELKORA_SIM_RINGDOWN is set
    std::vector<Magnetisation> start;  // each line's (each part's) at kx_start
    std::int32_t num_points = 0;
    std::uint64_t noise_key = 0;  // the run's own: from the seed and its number, or the clock
};

// The sample's magnetisation when the last run ended, line by line, and
// that moment on the host's clock. The sample is physics: a board reset
// does not touch it.
struct SampleMemory {
    std::vector<Magnetisation> lines;  // each part of each line, as the run's responses
    std::size_t parts_per_line = 1;    // more than 1 with a spread of B1
    std::vector<Magnetisation> line_means;  // each line's, its parts weighed
    double ended_s = 0.0;
    bool ran_to_end = false;    // not stopped nor replaced before its program's end
    double board_time_s = 0.0;  // the board's time then
};

// Values that tests steer; unset fields fall back to the environment read
// at kx_init, then to the library's defaults.
struct Controls {
    std::optional<std::string> version;
    bool null_version = false;
    std::optional<std::int32_t> decimation;
    std::optional<std::int32_t> first_address;
    std::optional<double> clock_seconds;  // a clock that stands still until set
};

struct Board {
    // Library
    bool open = false;
    bool debug = false;

    // Settings taken from the environment at the last kx_init
    std::optional<std::string> env_version;
    std::optional<std::int32_t> env_decimation;
    std::optional<std::int32_t> env_first_address;
    std::optional<std::int32_t> env_status;
    std::optional<std::int32_t> env_scan_count;
    bool env_data_pattern = false;
    double env_speedup = 1.0;
    double env_clock_ppm = 0.0;  // how much longer than programmed every duration lasts
    std::optional<double> env_pause_s;  // the pause between runs, when not the host's
    Sample env_sample;
    std::optional<std::uint64_t> env_seed;
    ReceiverFaults env_receiver;
    std::string version_with_refusals;  // the default version and what kx_init refused
    // The refusals already written on standard error: each once per process.
    std::set<std::string> refusals_said;

    // Transmitter and receiver set-up
    bool defaults_set = false;
    double core_clock_mhz = 0.0;
    std::int32_t overflow_reset = 0;
    std::int32_t scan_count_reset = 0;
    std::vector<float> shape_memory;  // empty until kx_dds_load
    std::int32_t shape_selector = 0;
    float amplitude = 0.0f;
    std::int32_t amplitude_register = 0;
    std::map<std::int32_t, std::vector<double>> banks;  // frequency and phase banks
    std::optional<std::int32_t> open_bank;
    double filter_sw_mhz = 0.0;
    std::int32_t filter_scans = 0;
    std::int32_t filter_options = 0;
    std::int32_t decimation = 0;
    std::int32_t num_points = 0;

    // Pulse program
    std::vector<Instruction> program;
    std::int32_t first_program_address = 0;
    std::int32_t next_address = 0;

    // The program running or last run; none after power-up and set-up.
    std::optional<Run> run;
    bool halted = false;          // kx_stop with no run to stop
    std::string refused_because;  // why the last kx_start did not start
    std::uint64_t runs_started = 0;  // since the library was loaded: keys the seeded noise
    std::optional<SampleMemory> sample_memory;  // none: at equilibrium since loading

    // Where the last kx_get_data wrote, so tests can see that it wrote
    // into the caller's arrays.
    const std::int32_t *last_first_buffer = nullptr;
    const std::int32_t *last_second_buffer = nullptr;
};

// The one board of this process.
Board &board();

// Forgets everything, controls included: a board fresh from power-up.
void reset_board();

Controls &controls();

}  // namespace velkora_sim
