// A velkora64.dll that is neither the board's driver nor the simulated
// board: every function the commands import, doing nothing, and a version
// of its own. Placed where Windows looks for a module's libraries (System32,
// the PATH), it shows which velkora64.dll a module has loaded.
#include "velkora.h"

extern "C" {

int32_t kx_init(void) { return 0; }
int32_t kx_close(void) { return 0; }
const char *kx_get_version(void) { return "decoy driver 0.1"; }
int32_t kx_set_defaults(void) { return 0; }
int32_t kx_core_clock(double) { return 0; }
int32_t kx_overflow(int32_t, int32_t) { return 0; }
int32_t kx_scan_count(int32_t) { return 0; }
int32_t kx_dds_load(const float *, int32_t) { return 0; }
int32_t kx_set_amp(float, int32_t) { return 0; }
int32_t kx_start_programming(int32_t) { return 0; }
int32_t kx_stop_programming(void) { return 0; }
int32_t kx_set_freq(double) { return 0; }
int32_t kx_set_phase(double) { return 0; }
// A decimation the experiment accepts, so that ExciteAcquire reports.
int32_t kx_setup_filters(double, int32_t, int32_t) { return 1500; }
int32_t kx_set_num_points(int32_t) { return 0; }
int32_t kx_inst_vorn_shape(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                           int32_t, int32_t, int32_t, int32_t, double)
{
    return 0;
}
int32_t kx_start(void) { return 0; }
int32_t kx_stop(void) { return 0; }
int32_t kx_read_status(void) { return 2; }
int32_t kx_get_data(int32_t, int32_t *, int32_t *) { return 0; }
int32_t kx_set_debug(int32_t) { return 0; }

}  // extern "C"
